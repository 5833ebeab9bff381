/*
 * Drives the device enrolment page from outside, through its widgets, while a loopback server
 * answers the store list and the registration. Each test scripts the server first, then opens the
 * page, waits for the state it expects and checks three things: what the page shows, what the
 * server received and which route the page asked for. The fixture signs a session in before the
 * page exists and records navigation in a list, so no router takes part. The last two tests look
 * at presentation: hostile store names in the combo box, and the geometry of the form in both
 * themes.
 */
#include "features/device/presentation/pages/device_setup_page.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/device_setup_notifier.h"
#include "pages_fixture.h"
#include "proto/device.pb.h"
#include "proto/store.pb.h"

#include "core/theme/app_theme.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/field_frame.h"

#include <QtCore/QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include "grpc/test_routes.h"
#include "server_choices_check.h"

namespace morvia::test {
namespace {

using namespace test_routes;

class DeviceSetupPageTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    // The success test puts this same guid in the fingerprint of the server's answer.
    deviceInfo->guid = QStringLiteral("guid-1");
    storeSession(QStringLiteral("org-1"));
  }
  // The page is built on the fixture's scope, so it goes first. Left to the member's destructor,
  // it would be destroyed only after the base TearDown had run.
  void TearDown() override {
    page.reset();
    PagesFixture::TearDown();
  }
  // Scripts two stores, "Tienda s-1" and "Tienda s-2", in that order, so index 1 in the box is
  // s-2. Call it before the request that should receive it.
  void replyStores() {
    store::GetStoresByOrgResponse answer;
    for (const char* id : {"s-1", "s-2"}) {
      auto* item = answer.add_stores();
      item->set_id(id);
      item->set_name(std::string("Tienda ") + id);
      item->set_address("Dirección");
    }
    server.reply(kStores, answer);
  }
  // The callback only appends the route to wentTo; nothing navigates, so the page stays alive and
  // can be inspected after a success.
  void openPage() {
    page = std::make_unique<DeviceSetupPage>(scope, [this](const QString& to) { wentTo << to; });
    page->resize(800, 700);
    page->show();
  }
  void waitForForm() {
    ASSERT_TRUE(waitUntil([&] { return page->shown() == DeviceSetupPage::Shown::form; }));
  }
  // Changing the index from code does not emit activated(), which Qt keeps for a choice made by
  // the user. The signal is emitted by hand so that the page sees a pick and not just a new index.
  void choose(int index) {
    page->storeBox()->setCurrentIndex(index);
    Q_EMIT page->storeBox()->activated(index);
  }

  std::unique_ptr<DeviceSetupPage> page;
  QStringList wentTo;
};

TEST_F(DeviceSetupPageTest, AFailedLoadOffersRetryWhichLoadsAgain) {
  server.fail(kStores, grpc::UNAVAILABLE, "");
  openPage();
  // Checked before waiting, so this is the state the page shows while the answer is still on its
  // way.
  EXPECT_EQ(page->shown(), DeviceSetupPage::Shown::loading);
  ASSERT_TRUE(waitUntil([&] { return page->shown() == DeviceSetupPage::Shown::error; }));
  EXPECT_EQ(page->errorMessage()->text(), "No se pudo conectar con el servidor.");
  ASSERT_NE(SnackBar::current(page.get()), nullptr);
  EXPECT_EQ(SnackBar::current(page.get())->text(), "No se pudo conectar con el servidor.");

  // The failure stays scripted until it is replaced, so the good answer has to be in place before
  // the retry is clicked.
  replyStores();
  QTest::mouseClick(page->retryButton(), Qt::LeftButton);
  waitForForm();
  ASSERT_EQ(page->storeBox()->count(), 2);
  EXPECT_EQ(page->storeBox()->itemText(1), "Tienda s-2");
}

TEST_F(DeviceSetupPageTest, TheFormNeedsANameAndAStore) {
  replyStores();
  openPage();
  waitForForm();
  // A name made only of spaces counts as missing, so both errors appear after one click.
  type(page->nameField(), "   ");
  QTest::mouseClick(page->registerButton(), Qt::LeftButton);
  EXPECT_EQ(page->nameField()->errorText(), "Ingresa un nombre");
  EXPECT_EQ(page->storeError()->text(), "Selecciona una tienda");
  // Pending events run first; otherwise a request that was queued by mistake could go unnoticed by
  // the check below.
  flushEvents();
  EXPECT_TRUE(server.callsTo(kRegister).empty());
}

TEST_F(DeviceSetupPageTest, ARefusedEnrolmentKeepsTheFormAndASuccessGoesHome) {
  replyStores();
  server.fail(kRegister, grpc::ALREADY_EXISTS, "");
  openPage();
  waitForForm();
  type(page->nameField(), "  Caja 1 ");
  choose(1);
  QTest::mouseClick(page->registerButton(), Qt::LeftButton);
  // The notifier's state is the signal that the refusal has arrived; the flush that follows lets
  // the page react before its widgets are read.
  ASSERT_TRUE(waitUntil([&] {
    return scope.read(deviceSetupNotifierProvider)->state().kind == DeviceSetupState::Kind::Failure;
  }));
  flushEvents();
  EXPECT_EQ(page->shown(), DeviceSetupPage::Shown::form);
  ASSERT_NE(SnackBar::current(page.get()), nullptr);
  EXPECT_EQ(SnackBar::current(page.get())->text(), "Este dispositivo ya está registrado.");
  // The field keeps the text exactly as typed, spaces included; trimming shows up only in the
  // request, which carries "Caja 1".
  EXPECT_EQ(page->nameField()->text(), "  Caja 1 ");
  ASSERT_TRUE(page->chosenStore().has_value());
  EXPECT_EQ(page->chosenStore()->id, "s-2");
  EXPECT_EQ(page->storeBox()->currentIndex(), 1);
  EXPECT_TRUE(page->registerButton()->isEnabled());
  EXPECT_TRUE(wentTo.isEmpty());

  device::RegisterDeviceResponse a;
  a.set_id("d-1");
  a.set_store_id("s-2");
  a.set_name("Caja 1");
  a.set_cert_fingerprint("guid-1");
  a.set_active(true);
  a.set_created_at("2026-01-02T03:04:05Z");
  // Replaces the refusal. The second click uses the name and store kept by the form, with nothing
  // typed or chosen again.
  server.reply(kRegister, a);
  QTest::mouseClick(page->registerButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !wentTo.isEmpty(); }));
  EXPECT_EQ(wentTo, QStringList{"/home"});
  // back() is the second attempt; the refused one was recorded before it.
  const auto request = server.callsTo(kRegister).back().request<device::RegisterDeviceRequest>();
  EXPECT_EQ(request.name(), "Caja 1");
  EXPECT_EQ(request.store_id(), "s-2");
  EXPECT_EQ(page->shown(), DeviceSetupPage::Shown::empty);
}

TEST_F(DeviceSetupPageTest, StoreNamesFromTheServerAreOneCappedLineInABoxOfAFewCharacters) {
  // U+202E is the right-to-left override, an invisible character that would reverse the display of
  // the text after it. The expected name comes without it.
  const QString rlo = QString(QChar(0x202E));
  // 11 characters of markup and line break followed by 1,048,576 letters, so it tests literal
  // markup, a line break and the length cap together.
  const QString megabyte = QStringLiteral("<b>Sur</b>\n") + QString(1 << 20, QLatin1Char('W'));
  struct Case {
    QString sent;
    QString shown;  // empty: cut, checked by its length
  } cases[] = {
      {QStringLiteral("Tienda Centro"), QStringLiteral("Tienda Centro")},
      {QStringLiteral("Tienda\nNorte"), QStringLiteral("Tienda Norte")},
      {rlo + QStringLiteral("Tienda Oeste"), QStringLiteral("Tienda Oeste")},
      {megabyte, QString()},
  };
  store::GetStoresByOrgResponse answer;
  for (const Case& c : cases) {
    auto* item = answer.add_stores();
    // The size is read after add_stores(), so the ids start at s-1.
    item->set_id(("s-" + QString::number(answer.stores_size())).toStdString());
    item->set_name(c.sent.toStdString());
  }
  server.reply(kStores, answer);
  openPage();
  waitForForm();
  QComboBox* box = page->storeBox();
  QStringList shown;
  for (const auto& c : cases) shown << c.shown;
  expectServerChoices(box, shown);
  // The box asks for a few characters' room, not for its longest name.
  EXPECT_LT(box->sizeHint().width(), DeviceSetupPage::kMaxWidth);
  EXPECT_LE(page->width(), 800);
}

TEST_F(DeviceSetupPageTest, TheFormKeepsEveryFieldWholeAtBothSizesAndThemes) {
  replyStores();
  // Screenshots go under the directory named by the variable, or the system's temporary one when
  // it is not set. They are kept for people to look at; no check reads them.
  const QString shots = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/shots");
  QDir().mkpath(shots);
  struct Case {
    QSize size;
    bool dark;
  };
  for (const Case& c : {Case{{1024, 700}, false}, Case{{1440, 900}, false}, Case{{1024, 700}, true}, Case{{1440, 900}, true}}) {
    SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(c.size.width()).arg(c.size.height()).arg(c.dark ? "dark" : "light").toStdString());
    applyAppTheme(c.dark ? AppTheme::dark() : AppTheme::light());
    openPage();
    // openPage() shows the page at 800x700, so the size of the case has to be set afterwards.
    page->resize(c.size);
    waitForForm();
    flushEvents();
    ASSERT_TRUE(waitUntil([&] { return page->focusWidget() == page->nameField()->lineEdit(); }))
        << "typing goes to the name, not to "
        << (page->focusWidget() ? page->focusWidget()->metaObject()->className() : "nothing");

    // An empty submit puts the error lines under the fields; nothing may be squeezed.
    QTest::mouseClick(page->registerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->storeError()->isVisible(); }));
    // The result is not asserted: this only gives the layout time to grow for the error line, and
    // the height checks below report a field that stays too short.
    waitUntil([&] { return page->nameField()->height() >= page->nameField()->sizeHint().height(); });
    const QList<QWidget*> parts = {page->nameField(), page->storeBox(), page->storeError(), page->registerButton()};
    for (QWidget* w : parts) {
      SCOPED_TRACE(w->metaObject()->className());
      EXPECT_GE(w->height(), w->sizeHint().height());
    }
    // Only direct children, and only the visible ones, since a hidden child is given no room by
    // the layout.
    for (QWidget* w : page->nameField()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w->isVisible()) {
        EXPECT_GE(w->height(), w->sizeHint().height()) << w->metaObject()->className();
      }
    // The error line stands below the field's outline, not over it.
    auto* frame = page->nameField()->findChild<FieldFrame*>();
    QLabel* error = page->nameField()->errorLabel();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(error->text(), "Ingresa un nombre");
    // QRect::bottom() is the last row inside the rectangle: a frame at 0 with height 48 has bottom
    // 47, and a label right below it has top 48.
    EXPECT_GE(error->geometry().top(), frame->geometry().bottom());
    EXPECT_GE(page->storeError()->geometry().top(), page->storeBox()->geometry().bottom());
    // Up to 480 wide, centred.
    EXPECT_EQ(page->registerButton()->parentWidget()->parentWidget()->width(), DeviceSetupPage::kMaxWidth);
    EXPECT_GE(page->storeBox()->height(), 48);
    page->grab().save(QStringLiteral("%1/device-setup-%2x%3-%4.png")
                          .arg(shots)
                          .arg(c.size.width())
                          .arg(c.size.height())
                          .arg(c.dark ? "dark" : "light"));
    // Each case builds its own page, so the error lines and focus of one do not carry over to the
    // next.
    page.reset();
    flushEvents();
  }
  // The loop ends on the dark theme; light is put back for what runs next in the same process.
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia::test
