// The search window widget over its state: the hint by what the organisation sells,
// spinner, "Sin resultados" and "Sin resultados.", the rows' texts, and picking with the
// keyboard or a click; closing without a pick gives nothing.
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/search_text_field.h"
#include "features/pos/presentation/providers/pos_search_source.h"
#include "features/pos/presentation/widgets/pos_search_modal.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"
#include "pos_widgets_fixture.h"
#include "test_preferences.h"

#include <QtCore/QPromise>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace morvia {
namespace {

using test::flushEvents;
using test::waitUntil;

// Runs the product search window against a fake search that the tests answer by hand. Building the
// window or changing its text leads to a call of deps.search, which records the key and returns a
// pending future; answer() then completes the latest one, and the window turns the hits into rows
// or a message. This lets a test look at the window before, during and after a search. Delayed
// searches run when the test advances the fixture's clock, and picks come back through the picked
// signal or the future of showPosSearchModal.
class PosSearchModalTest : public test::PosWidgetsTest {
 protected:
  // The base SetUp goes first because it prepares what the lines below use, such as the clock and
  // the database. The saved session supplies the organisation id "o1" that later appears in the
  // search keys.
  void SetUp() override {
    PosWidgetsTest::SetUp();
    session = std::make_shared<SessionNotifier>(
        std::make_shared<SessionLocalDatasource>([this] { return &preferences; }));
    session->build();
    AuthSession s;
    s.orgId = "o1";
    s.sessionToken = "tok";
    s.userId = "u1";
    session->save(s);
    selling = std::make_shared<OrgSellingSettingsNotifier>(session, database_);
    // The promise is started but not finished, so the search stays pending until the test
    // completes it. Keys and promises are appended together, so the last promise belongs to the
    // last key until a test clears the promises.
    deps.search = [this](const PosSearchKey& key, QObject*) {
      keys << key;
      auto promise = std::make_shared<QPromise<QList<PosSearchHit>>>();
      promise->start();
      promises << promise;
      return promise->future();
    };
    deps.clock = clock_;
    deps.session = session;
    deps.selling = selling;
  }
  // Needs a pending search, as it takes the last promise. The result reaches the window through
  // the event loop, and the second flush handles work that the first one may have queued.
  void answer(const QList<PosSearchHit>& hits) {
    promises.last()->addResult(hits);
    promises.last()->finish();
    flushEvents();
    flushEvents();
  }
  // Without a path the product has no category at all, which gives the subtitle with just the SKU.
  static PosSearchHit productHit(const char* id, const char* name, std::optional<QString> path = std::nullopt) {
    ProductEntity p = product(id, 129000);
    p.name = name;
    if (path) {
      CategoryEntity category;
      category.id = "c";
      category.path = *path;
      p.category = category;
    }
    return {ProductHit{p}};
  }
  static PosSearchHit serviceHit(const char* id, const char* name, bool hourly) {
    ServiceEntity s = service(id, 1500000, hourly);
    s.name = name;
    return {ServiceHit{s}};
  }

  // Declared before the session, so it is destroyed after it: the session's datasource is given a
  // lambda that returns this object's address.
  test::TestPreferences preferences;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<OrgSellingSettingsNotifier> selling;
  PosSearchModalDeps deps;
  QList<PosSearchKey> keys;
  // QPromise can be moved but not copied, so shared pointers let the list and the search lambda
  // both hold one.
  QList<std::shared_ptr<QPromise<QList<PosSearchHit>>>> promises;
};

TEST_F(PosSearchModalTest, ShowsSpinnerThenRowsWithTheirTextsAndEnterPicksTheOnlyResult) {
  PosSearchModal modal(deps, "  leche ", "st1", window.get());
  modal.resize(600, 500);
  modal.show();
  // The opening text is searched at once, with no advance of the clock.
  ASSERT_EQ(keys.size(), 1);
  // The key holds the trimmed text, while the field keeps the spaces as they were given.
  EXPECT_EQ(keys[0], (PosSearchKey{"o1", "leche", OrgSells::products, "st1"}));
  EXPECT_EQ(modal.field()->text(), "  leche ");
  EXPECT_EQ(modal.hintText(), "Buscar producto…");
  EXPECT_TRUE(modal.isSpinning());
  answer({productHit("a", "Leche Entera", QString("Lácteos / Leches"))});
  EXPECT_FALSE(modal.isSpinning());
  ASSERT_EQ(modal.rows().size(), 1);
  QList<PosSearchHit> picked;
  QObject::connect(&modal, &PosSearchModal::picked, &modal, [&](const PosSearchHit& h) { picked << h; });
  // Enter needs no highlight when there is a single result.
  QTest::keyClick(modal.field(), Qt::Key_Return);
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0].name(), "Leche Entera");
}

TEST_F(PosSearchModalTest, ArrowsHighlightAndEnterPicksTheHighlightedRow) {
  PosSearchModal modal(deps, "co", "st1", window.get());
  modal.resize(600, 500);
  modal.show();
  answer({productHit("a", "Coca Cola"), serviceHit("s", "Corte", true), serviceHit("f", "Costura", false)});
  ASSERT_EQ(modal.rows().size(), 3);
  QList<PosSearchHit> picked;
  QObject::connect(&modal, &PosSearchModal::picked, &modal, [&](const PosSearchHit& h) { picked << h; });
  QTest::keyClick(modal.field(), Qt::Key_Return);  // two or more results, no highlight: nothing
  EXPECT_TRUE(picked.isEmpty());
  // The highlight starts at -1, meaning no row, so two presses of Down reach index 1. Two presses
  // of Up then go through 0 back to -1.
  QTest::keyClick(modal.field(), Qt::Key_Down);
  QTest::keyClick(modal.field(), Qt::Key_Down);
  EXPECT_EQ(modal.highlight(), 1);
  QTest::keyClick(modal.field(), Qt::Key_Up);
  QTest::keyClick(modal.field(), Qt::Key_Up);
  EXPECT_EQ(modal.highlight(), -1);
  QTest::keyClick(modal.field(), Qt::Key_Down);
  QTest::keyClick(modal.field(), Qt::Key_Down);
  // Key_Enter is the keypad key, and it must pick just as Key_Return does.
  QTest::keyClick(modal.field(), Qt::Key_Enter);
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0].name(), "Corte");
}

// Thousands of results make one batch of rows; scrolling near the end of the rows, or
// moving the highlight past them, makes the next ones, and picking follows the results.
TEST_F(PosSearchModalTest, ManyResultsAreShownABatchOfRowsAtATime) {
  PosSearchModal modal(deps, "producto", "st1", window.get());
  modal.resize(600, 500);
  modal.show();
  QList<PosSearchHit> hits;
  // The temporary byte arrays live until the end of the statement, so the pointers stay valid
  // during the call. Numbers are padded to four digits: 7 becomes "Producto 0007".
  for (int i = 0; i < 5000; ++i)
    hits << productHit(QByteArray::number(i).constData(), QStringLiteral("Producto %1").arg(i, 4, 10, QLatin1Char('0'))
                                                              .toUtf8()
                                                              .constData());
  answer(hits);
  ASSERT_EQ(modal.rows().size(), PosSearchModal::kRowBatch);

  QList<PosSearchHit> picked;
  QObject::connect(&modal, &PosSearchModal::picked, &modal, [&](const PosSearchHit& h) { picked << h; });
  // The loop presses Down kRowBatch + 1 times. Starting from -1, that ends on index kRowBatch, the
  // first result beyond the first batch of rows.
  for (int i = 0; i <= PosSearchModal::kRowBatch; ++i) QTest::keyClick(modal.field(), Qt::Key_Down);
  EXPECT_EQ(modal.highlight(), PosSearchModal::kRowBatch);
  EXPECT_GT(modal.rows().size(), PosSearchModal::kRowBatch) << "the highlighted row exists";
  const auto made = modal.rows().size();
  auto* bar = modal.findChild<QScrollArea*>()->verticalScrollBar();
  // The newly made rows must be laid out first, or the scroll bar's maximum would still be that of
  // the shorter list.
  flushEvents();
  bar->setValue(bar->maximum());
  EXPECT_GT(modal.rows().size(), made) << "the end of the list brings the next batch";
  // An upper bound, so that reaching the end does not build rows for all 5000 results.
  EXPECT_LT(modal.rows().size(), 5 * PosSearchModal::kRowBatch);

  // Scrolling added rows but left the highlight where it was, so Enter still picks the result at
  // index kRowBatch.
  QTest::keyClick(modal.field(), Qt::Key_Return);
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0].name(), QStringLiteral("Producto %1").arg(PosSearchModal::kRowBatch, 4, 10, QLatin1Char('0')));
}

TEST_F(PosSearchModalTest, RowSubtitlesAndPricesByKind) {
  PosSearchModal modal(deps, "x", "st1", window.get());
  modal.resize(800, 500);
  modal.show();
  answer({productHit("a", "Leche", QString("Lácteos")), productHit("b", "Pan"), serviceHit("s", "Cancha", true),
          serviceHit("f", "Corte", false)});
  ASSERT_EQ(modal.rows().size(), 4);
  // Gathers the texts of a row's labels, taking the accessible name in place of the shown text
  // where there is one. A label with empty text is skipped even if it has an accessible name.
  auto texts = [](QWidget* row) {
    QStringList out;
    for (QLabel* l : row->findChildren<QLabel*>())
      if (!l->text().isEmpty()) out << (l->accessibleName().isEmpty() ? l->text() : l->accessibleName());
    return out;
  };
  EXPECT_TRUE(texts(modal.rows()[0]).contains("Lácteos · SKU: SKU-a"));
  EXPECT_TRUE(texts(modal.rows()[0]).contains("$1.290"));
  EXPECT_TRUE(texts(modal.rows()[1]).contains("SKU: SKU-b"));
  EXPECT_TRUE(texts(modal.rows()[2]).contains("Servicio · Por hora"));
  // Service prices are in hundredths too: 1500000 shows as "$15.000", with "/h" added for an
  // hourly service.
  EXPECT_TRUE(texts(modal.rows()[2]).contains("$15.000/h"));
  EXPECT_TRUE(texts(modal.rows()[3]).contains("Servicio · Precio fijo"));
  EXPECT_TRUE(texts(modal.rows()[3]).contains("$15.000"));
}

TEST_F(PosSearchModalTest, EmptyAndFailedSearchesHaveTheirOwnTexts) {
  PosSearchModal modal(deps, "zz", "st1", window.get());
  // isVisible() is true only for a widget whose parents are shown as well, so the label check
  // below needs this.
  modal.show();
  answer({});
  EXPECT_EQ(modal.messageLabel()->text(), "Sin resultados");
  EXPECT_TRUE(modal.messageLabel()->isVisible());
  modal.field()->setText("zzz");
  // Changed text is searched after a delay on the fixture's clock, and advancing it by 350 is
  // enough to send the second search.
  clock_->advance(350);
  ASSERT_EQ(keys.size(), 2);
  // The failure travels inside the future as an exception, so the window meets it when the search
  // finishes, by the same route as a result.
  promises.last()->setException(std::make_exception_ptr(Failure(kPosServerSearchFailed)));
  promises.last()->finish();
  flushEvents();
  flushEvents();
  // Never "nothing found": what failed and what to do.
  EXPECT_EQ(modal.messageLabel()->text(),
            "No se pudo buscar en el servidor: no hay conexión o no respondió.\n"
            "El producto puede existir. Presiona Enter para buscar de nuevo.");
  // After a failure Enter repeats the search instead of picking, and does so without waiting for
  // the clock.
  QTest::keyClick(modal.field(), Qt::Key_Return);
  ASSERT_EQ(keys.size(), 3) << "Enter searches again";
  answer({});
  EXPECT_EQ(modal.messageLabel()->text(), "Sin resultados");
}

// Results that leave the window, replaced by a new search or with the window closed,
// are handed to `release` (in the program: freed on the database worker) once nothing
// in the window holds them any more.
TEST_F(PosSearchModalTest, ResultsThatLeaveTheWindowAreHandedOverOnceNothingHoldsThem) {
  struct Released {
    QStringList names;
    bool onlyHolder;
  };
  QList<Released> released;
  // Set before the window is built from deps. The list it fills is declared outside the block
  // below, because the window still calls this while being destroyed.
  deps.release = [&](QList<PosSearchHit> hits) {
    QStringList names;
    for (const auto& h : hits) names << h.name();
    released << Released{names, hits.isDetached()};
  };
  {
    PosSearchModal modal(deps, "co", "st1", window.get());
    modal.show();
    answer({productHit("a", "Coca Cola"), productHit("b", "Cola")});
    promises.clear();  // the test's own hold on the answer
    EXPECT_TRUE(released.isEmpty());
    modal.field()->setText("cox");
    // The old results leave when the new search starts, not when its answer arrives: one release
    // is counted while the window is still spinning.
    clock_->advance(350);
    ASSERT_EQ(keys.size(), 2);
    ASSERT_EQ(released.size(), 1) << "the new search let the old results go";
    EXPECT_EQ(released[0].names, (QStringList{"Coca Cola", "Cola"}));
    EXPECT_TRUE(released[0].onlyHolder);
    EXPECT_TRUE(modal.isSpinning());
    answer({productHit("c", "Cox")});
    promises.clear();
    ASSERT_EQ(modal.rows().size(), 1);
  }
  // The block has ended, so the window's destructor has run and handed over the results it was
  // still showing.
  ASSERT_EQ(released.size(), 2) << "closing the window let its results go";
  EXPECT_EQ(released[1].names, QStringList{"Cox"});
  EXPECT_TRUE(released[1].onlyHolder);
}

TEST_F(PosSearchModalTest, OpenedAsASheetItGivesThePickOrNothing) {
  QFuture<std::optional<PosSearchHit>> first = showPosSearchModal(window.get(), deps, "leche", "st1");
  flushEvents();
  ASSERT_EQ(ModalOverlay::openOverlays().size(), 1);
  auto* sheet = qobject_cast<BottomSheet*>(ModalOverlay::openOverlays().first());
  ASSERT_NE(sheet, nullptr);
  EXPECT_DOUBLE_EQ(sheet->fraction(), 0.85);
  auto* modal = sheet->findChild<PosSearchModal*>();
  ASSERT_NE(modal, nullptr);
  EXPECT_TRUE(modal->field()->hasFocus());
  answer({productHit("a", "Leche")});
  QTest::keyClick(modal->field(), Qt::Key_Return);
  // The future is completed through the event loop after the pick, so the test waits for it
  // instead of reading the result at once.
  ASSERT_TRUE(waitUntil([&] { return first.isFinished(); }));
  ASSERT_TRUE(first.result().has_value());
  EXPECT_EQ(first.result()->name(), "Leche");

  QFuture<std::optional<PosSearchHit>> second = showPosSearchModal(window.get(), deps, "pan", "st1");
  flushEvents();
  // The pointer is looked up again because the earlier window belonged to the first sheet. Taking
  // the first open overlay works because that sheet has left the list.
  modal = ModalOverlay::openOverlays().first()->findChild<PosSearchModal*>();
  // Escape is pressed while the search is still unanswered. The future must finish with an empty
  // optional, so a caller waiting on it is not left hanging.
  QTest::keyClick(modal->field(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return second.isFinished(); }));
  EXPECT_FALSE(second.result().has_value());
}

}  // namespace
}  // namespace morvia
