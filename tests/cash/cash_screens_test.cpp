// Renders the cash screens at 1024x700 and 1440x900 in both themes as PNG files under
// $MORVIA_TEST_TMP/cash-screens (looked at by hand); checks that each one was written
// and that the page's content fits the window's width.
#include "cash_fixture.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/modal_overlay.h"
#include "database/app_database.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/presentation/pages/cash_close_page.h"
#include "features/cash/presentation/pages/cash_history_page.h"
#include "features/cash/presentation/pages/cash_open_page.h"
#include "features/cash/presentation/widgets/cash_amount_input.h"
#include "features/cash/presentation/widgets/cash_arqueo_detail.h"
#include "features/cash/presentation/widgets/cash_close_confirm.h"
#include "features/cash/presentation/widgets/cash_movement_sheet.h"
#include "features/cash/presentation/widgets/cash_status_chip.h"
#include "printing_fake.h"
#include "screens/screen_capture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {
namespace {

using test::await;
using test::flushEvents;
using test::waitUntil;

// Prepares a terminal with three closed sessions and one still open, so that the history, counting
// and closing pages have figures to show. The test then repeats two steps: setBlind switches the
// counting mode and shoot takes one picture.
class CashScreensTest : public test::CashFixture {
 protected:
  void SetUp() override {
    CashFixture::SetUp();
    loadAppFonts();
    // The recording fake answers printForSession at once with PrintOutcome::printed, so a ticket
    // asked for here needs no printer.
    scope.overrideValue<CashArqueoPrintService>(cashArqueoPrintServiceProvider,
                                                std::make_shared<test::RecordingArqueoPrinter>());
    // Without MORVIA_TEST_TMP the pictures go under the system's temporary folder. mkpath also
    // creates missing parents and succeeds when the folder is already there; saving a picture
    // would not create it.
    out = QDir(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/cash-screens"));
    QDir().mkpath(out.absolutePath());
    enrol();
    signIn();
    addPaymentKind("cash", "Efectivo", true);
    addPaymentKind("card_debit", "Tarjeta de débito", false);
    // Closed sessions for the history.
    auto actions = scope.read(cashSessionActionsProvider);
    // Three days, 2 to 4 March, each opened at 9:03 and closed at 18:40. Opening cash of 1,000,000
    // plus a cash sale of 2,000,000 makes 3,000,000, and the counts are 2,950,000, 3,000,000 and
    // 3,050,000: one short, one exact and one over. Only the short one carries a note.
    for (int i = 0; i < 3; ++i) {
      clock->setNow(QDateTime(QDate(2026, 3, 2 + i), QTime(9, 3)));
      const auto s = await(actions->open(QString(), 1'000'000));
      addSale(QStringLiteral("h%1").arg(i), s.id, 2'000'000, {"cash:2000000"});
      clock->setNow(QDateTime(QDate(2026, 3, 2 + i), QTime(18, 40)));
      await(actions->close(3'000'000 + (i - 1) * 50'000, i == 0 ? QStringLiteral("faltó sencillo en monedas") : QString(),
                           s.id));
    }
    clock->setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 3)));
    // This session stays open through the first loop of the test. Its drawer should hold 1,000,000
    // + 2,500,000 cash sale + 500,000 deposit - 800,000 withdrawal = 3,200,000; the 1,000,000 paid
    // by card is not in it.
    session = await(actions->open(QStringLiteral("fondo"), 1'000'000));
    addSale("a", session.id, 3'500'000, {"cash:2500000", "card_debit:1000000"});
    await(actions->registerMovement(500'000, QStringLiteral("sencillo del banco"), CashMovementReason::deposit,
                                    session.id));
    await(actions->registerMovement(800'000, QString(), CashMovementReason::withdrawal, session.id));
    // The clock stays here for the rest of the test, so the times on the pictures do not depend on
    // when it runs.
    clock->setNow(QDateTime(QDate(2026, 3, 5), QTime(12, 10)));
  }
  void TearDown() override {
    // Overlays go and their pending events run before the base fixture takes the rest down. The
    // theme is put back last because the test ends on the dark one.
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    flushEvents();
    CashFixture::TearDown();
    applyAppTheme(AppTheme::light());
  }

  // Writes the row with id 1. INSERT OR REPLACE drops the old row first, so any other column of it
  // falls back to its default. The events are flushed before returning, so a page built next
  // starts after the change.
  void setBlind(bool blind) {
    await(database().write({QStringLiteral("parameters")}, [blind](db::SqliteConnection& c) {
      c.exec(QStringLiteral("INSERT OR REPLACE INTO parameters (id, blind_cash_count) VALUES (1, %1)").arg(blind ? 1 : 0));
    }));
    flushEvents();
  }

  // Shows `page` in a window of the size, waits for `ready`, and saves it.
  void shoot(const QString& name, QWidget* page, QSize size, const std::function<bool()>& ready,
             const std::function<void()>& before = {}) {
    // The layout gives `page` to this window, so the page is deleted when shoot returns. Callers
    // must not touch their page pointer afterwards; `ready` and `before` may, because they run in
    // here.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // A bar like the selling screen's, with the status chip at its end.
    auto* bar = new QWidget(&window);
    auto* row = new QHBoxLayout(bar);
    row->addStretch();
    // The callback does nothing, so the chip is only there to be drawn.
    row->addWidget(new CashStatusChip(scope, [](const QString&) {}, bar));
    layout->addWidget(bar);
    layout->addWidget(page, 1);
    window.resize(size);
    window.show();
    // A failed wait leaves only this function: the shot is skipped and the test goes on with the
    // next one.
    ASSERT_TRUE(waitUntil(ready)) << name.toStdString();
    // Runs after `ready` holds, so the widgets it clicks and types into are there.
    if (before) before();
    // The second round lets work queued during the first, such as a new layout, finish before the
    // grab.
    flushEvents();
    flushEvents();
    // The least width the page can take must not exceed the window's, 1024 or 1440. A page without
    // a usable size hint counts as 0 and passes.
    EXPECT_LE(page->sizeHint().width() > 0 ? page->minimumSizeHint().width() : 0, size.width()) << name.toStdString();
    const QString file = out.filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(test::grabWithOverlays(&window).save(file)) << file.toStdString();
    // Dismissed while the window still lives. An overlay left open would also satisfy the next
    // shot's wait for a non-empty list before its own overlay had appeared.
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    flushEvents();
  }

  QDir out;
  // The session left open by SetUp; the test closes it by id before the result shots.
  CashSessionEntity session;
};

// Takes six pictures for each of the four theme and size pairs, then one closing result for each,
// 28 in all. The result comes last because it really closes a session, while the earlier shots
// leave the seeded one open.
TEST_F(CashScreensTest, RenderEveryScreenInBothThemesAndSizes) {
  for (const Brightness b : {Brightness::light, Brightness::dark}) {
    applyAppTheme(AppTheme::of(b));
    const QString mode = b == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      // For example "light-1024x700", which makes the first file open-light-1024x700.png. The tag
      // keeps the rounds from writing over each other.
      const QString tag = QStringLiteral("%1-%2x%3").arg(mode).arg(size.width()).arg(size.height());

      auto* open = new CashOpenPage(scope, [] {});
      shoot("open-" + tag, open, size, [&] { return open->openButton()->isEnabled(); }, [&] {
        // The mode is switched before typing so that the picture shows the count fields filled in,
        // here the second and the seventh.
        open->amountInput()->setMode(CashAmountInput::Mode::denominations);
        QTest::keyClicks(open->amountInput()->countFields()[1], "2");
        QTest::keyClicks(open->amountInput()->countFields()[6], "3");
      });

      // The setting is written before the page is built, and the shot waits for the note that
      // belongs to the blind count.
      setBlind(true);
      auto* blind = new CashClosePage(scope, [] {});
      shoot("close-blind-" + tag, blind, size, [&] { return blind->blindNote() != nullptr; });

      // Turned off again for all the shots that follow. The wait for more than four detail rows
      // keeps the picture from being taken before the figures are in.
      setBlind(false);
      auto* counting = new CashClosePage(scope, [] {});
      shoot("close-open-" + tag, counting, size,
            [&] { return counting->detail() && counting->detail()->rowTexts().size() > 4; });

      auto* sheetHost = new CashClosePage(scope, [] {});
      shoot("movement-sheet-" + tag, sheetHost, size, [&] { return sheetHost->movementButton() != nullptr; }, [&] {
        QTest::mouseClick(sheetHost->movementButton(), Qt::LeftButton);
        waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); });
        // The last overlay in the list is the sheet just opened. It is filled in but not
        // confirmed, so no movement is recorded and the session's figures stay the same for the
        // next rounds.
        auto* sheet = qobject_cast<CashMovementSheet*>(ModalOverlay::openOverlays().back()->content());
        QTest::mouseClick(sheet->reasonChips()[2], Qt::LeftButton);
        QTest::keyClicks(sheet->amountField()->lineEdit(), "3500");
      });

      auto* confirmHost = new CashClosePage(scope, [] {});
      shoot("close-confirm-" + tag, confirmHost, size, [&] { return confirmHost->closeButton() != nullptr; }, [&] {
        // 31500 pesos are 3,150,000 in the cents used by the seeded amounts, 50,000 below the
        // 3,200,000 expected. The click only opens the confirmation, so the session stays open.
        QTest::keyClicks(confirmHost->amountInput()->totalField()->lineEdit(), "31500");
        QTest::mouseClick(confirmHost->closeButton(), Qt::LeftButton);
        waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); });
      });

      auto* history = new CashHistoryPage(scope, [] {});
      shoot("history-" + tag, history, size, [&] { return history->shown() == CashHistoryPage::Shown::list; });
    }
  }
  // The result: each shot closes a session, so each opens its own first.
  auto actions = scope.read(cashSessionActionsProvider);
  // Closes the seeded session, so that the loop can open sessions of its own. The count of 0
  // appears in no picture, since the history is not rendered again.
  await(actions->close(0, QString(), session.id));
  // Numbers the sales r0 to r3, because every round adds one to the same database.
  int n = 0;
  for (const Brightness b : {Brightness::light, Brightness::dark}) {
    applyAppTheme(AppTheme::of(b));
    const QString mode = b == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      const QString tag = QStringLiteral("%1-%2x%3").arg(mode).arg(size.width()).arg(size.height());
      // The same amounts as the seeded session, so the expected cash is again 3,200,000 and typing
      // 31500 gives a closing that is 50,000 short.
      const auto s = await(actions->open(QString(), 1'000'000));
      addSale(QStringLiteral("r%1").arg(n++), s.id, 3'500'000, {"cash:2500000", "card_debit:1000000"});
      await(actions->registerMovement(500'000, QStringLiteral("sencillo"), CashMovementReason::deposit, s.id));
      await(actions->registerMovement(800'000, QString(), CashMovementReason::withdrawal, s.id));
      auto* result = new CashClosePage(scope, [] {});
      shoot("close-result-" + tag, result, size, [&] { return result->closeButton() != nullptr; }, [&] {
        QTest::keyClicks(result->amountInput()->totalField()->lineEdit(), "31500");
        QTest::mouseClick(result->closeButton(), Qt::LeftButton);
        // An ASSERT in this lambda leaves only the lambda: the failure is recorded, but shoot
        // still saves the picture.
        ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
        auto* confirm = qobject_cast<CashCloseConfirm*>(ModalOverlay::openOverlays().back()->content());
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        // The closing finishes some time after the click, so the shot waits for the result phase;
        // otherwise it could show the page still at work.
        ASSERT_TRUE(waitUntil([&] { return result->phase() == CashClosePage::Phase::result; }));
      });
    }
  }
}

}  // namespace
}  // namespace morvia
