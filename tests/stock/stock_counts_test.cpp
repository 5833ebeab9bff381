// Stock counts of an enrolled terminal as real widgets against the loopback test server,
// which keeps its counts and lines as a server would: the list and its shortcut, the
// new-count sheet, counting by barcode then SKU into the quantity dialog, the review and
// the apply that leaves the count read-only; and the words of counts and reviews.
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/session/api_clients.h"
#include "core/theme/app_theme.h"
#include <QtWidgets/QApplication>
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/stock/data/stock_grpc_datasource.h"
#include "features/stock/domain/stock_count_rules.h"
#include "features/stock/presentation/pages/stock_count_page.h"
#include "features/stock/presentation/pages/stock_counts_page.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "grpc/grpc_test_server.h"
#include "proto/stock.pb.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "terminal/terminal_scope_fixture.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <atomic>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include <map>
#include <mutex>

namespace morvia::test {
namespace {

// Builds the full gRPC method name that handlers and recorded calls are keyed by: "GetStockCount"
// becomes "/stock.StockService/GetStockCount".
std::string countPath(const std::string& method) { return "/stock.StockService/" + method; }

TEST(StockCountRulesTest, CardsNotesAndQuantities) {
  StockCountEntity count;
  count.createdByName = "Ana";
  // Zero takes the plural; 1 is the single case with the singular word.
  for (const auto& [n, text] : std::vector<std::pair<int, QString>>{{0, "0 productos · Ana"}, {1, "1 producto · Ana"},
                                                                    {2, "2 productos · Ana"}}) {
    count.productCount = n;
    EXPECT_EQ(countCardSubtitle(count), text);
  }
  count.locations = {LocationEntity{.name = "Bodega"}, LocationEntity{.name = "Sala"}};
  EXPECT_EQ(countScopeLabel(count), "Bodega · Sala");
  // The flag wins over the two locations still listed in the count.
  count.scopeAllLocations = true;
  EXPECT_EQ(countScopeLabel(count), "Toda la sucursal");
  count.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
  // Creation time stands until the count is applied; after that the card shows when it was
  // applied.
  EXPECT_EQ(countCardTime(count), count.createdAt);
  count.appliedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
  EXPECT_EQ(countCardTime(count), *count.appliedAt);

  // The arguments are how many are chosen and how many there are. Nothing chosen has to be tested
  // before "all chosen", or 0 of 0 would read as the whole store.
  EXPECT_EQ(scopeNoteFor(0, 0).title, "Elige al menos una ubicación");
  EXPECT_EQ(scopeNoteFor(3, 3).title, "Toda la sucursal");
  EXPECT_EQ(scopeNoteFor(2, 3).title, "Solo las ubicaciones elegidas");
  EXPECT_EQ(scopeNoteFor(0, 3).title, "Elige al menos una ubicación");

  // An empty qty means that the text must be refused.
  struct QtyCase {
    QString text;
    std::optional<int64_t> qty;
  };
  // Zero is a valid count, while an empty text is not. A dot passes in "1.000", read as one
  // thousand, but not in "1.5". The upper limit is 2147483647, the largest 32-bit signed value,
  // and the twenty nines overflow even 64 bits, so the parser has to refuse them and not wrap
  // round.
  for (const auto& c : {QtyCase{"0", 0}, QtyCase{" 12 ", 12}, QtyCase{"", std::nullopt}, QtyCase{"-1", std::nullopt},
                        QtyCase{"1.5", std::nullopt}, QtyCase{"1,5", std::nullopt}, QtyCase{"1.000", 1000},
                        QtyCase{"2147483647", 2147483647},
                        QtyCase{"2147483648", std::nullopt}, QtyCase{"99999999999999999999", std::nullopt}})
    EXPECT_EQ(readCountedQty(c.text), c.qty) << c.text.toStdString();
}

TEST(StockCountRulesTest, ReviewOrderHeadlineAndConfirmation) {
  StockCountReviewEntity review;
  // Fills in just the name and the difference, which is what the ordering and the counts are
  // judged by here.
  auto variance = [](const QString& name, int64_t diff) {
    StockCountVarianceEntity v;
    v.productName = name;
    v.diffQty = diff;
    return v;
  };
  // Ordered by size of difference whatever its sign: 12, 5, 2 gives d, a, b. The zero of "c"
  // leaves it out of the list and makes it the one matching product.
  review.variances = {variance("a", -5), variance("b", 2), variance("c", 0), variance("d", -12)};
  QStringList order;
  for (const auto& v : variancesWithDifference(review)) order << v.productName;
  EXPECT_EQ(order, (QStringList{"d", "a", "b"}));
  EXPECT_EQ(matchingLine(matchingCount(review)), "1 producto cuadra con lo que decía el sistema.");
  // A value of zero cents belongs to the positive side: it gets a plus sign and the words for a
  // surplus.
  review.diffValueCents = 0;
  review.withoutCost = 1;
  auto headline = diffHeadlineOf(review);
  EXPECT_EQ(headline.title, "3 productos con diferencia");
  EXPECT_TRUE(headline.value.startsWith("+"));
  EXPECT_EQ(headline.words, "más mercadería de la que el sistema creía");
  EXPECT_EQ(headline.withoutCost, "1 producto quedó fuera de esta cifra por no tener costo declarado.");
  review.diffValueCents = -30000;
  // The sign is the typographic minus, U+2212, and not the ASCII hyphen, so a search for "-" would
  // not find it.
  EXPECT_TRUE(diffHeadlineOf(review).value.startsWith(QString(QChar(0x2212))));

  review.count.locations = {LocationEntity{.name = "Bodega"}};
  // Three movements for four variances: the matching "c" needs no adjustment. The first sentence
  // depends on the scope, which here is one named location and not the whole store.
  EXPECT_EQ(applyBullets(review),
            (QStringList{"Se ajusta lo contado en 1 ubicación; el resto de la sucursal no se toca.",
                         "Se registran 3 movimientos de ajuste, visibles en la pestaña Movimientos.",
                         "Después de aplicar, el inventario queda cerrado y no se puede deshacer."}));
  StockCountReviewEntity matching;
  matching.count.scopeAllLocations = true;
  matching.variances = {variance("a", 0), variance("b", 0)};
  // A product nobody counted does not spoil the match, but it adds a sentence of its own to the
  // confirmation.
  matching.uncounted = {UncountedProductEntity{}};
  EXPECT_TRUE(diffHeadlineOf(matching).allMatch);
  EXPECT_EQ(diffHeadlineOf(matching).title, "Todo cuadra");
  EXPECT_EQ(matchingLine(2), "2 productos cuadran con lo que decía el sistema.");
  // With the whole store in scope the opening sentence speaks of the counted products, 2 here, and
  // no longer of locations.
  EXPECT_EQ(applyBullets(matching),
            (QStringList{"El stock de los 2 productos contados queda exactamente en lo que contaste.",
                         "No hay ninguna diferencia que registrar.", "1 producto no contado conserva su stock actual.",
                         "Después de aplicar, el inventario queda cerrado y no se puede deshacer."}));
}

// The server's side of counts: one store "st1" with the locations BOD and SAL, and the
// system stock of each product.
class CountServer {
 public:
  // Locations the store has besides BOD and SAL.
  std::atomic<int> moreLocations{0};
  // Registers a handler for each method the pages call. The handlers keep a pointer to this
  // object, and those that touch the count, the lines or the held call take the mutex, because the
  // test reads and changes the same fields. ListLocations needs no lock: its one changing input is
  // atomic.
  explicit CountServer(GrpcTestServer& server) {
    server.handle(countPath("ListLocations"), [this](const std::shared_ptr<ServerCall>& call) {
      stock::ListLocationsResponse answer;
      for (const auto& [id, name, code] : {std::tuple{"l1", "Bodega", "BOD"}, std::tuple{"l2", "Sala", "SAL"}}) {
        auto* l = answer.add_locations();
        l->set_id(id);
        l->set_store_id("st1");
        l->set_name(name);
        l->set_code(code);
        l->set_type("warehouse");
        l->set_active(true);
      }
      // The extra rows are numbered from 0 in their ids and from 1 in their names and codes: x0 is
      // "Góndola 1", G1.
      for (int i = 0; i < moreLocations.load(); ++i) {
        auto* l = answer.add_locations();
        l->set_id("x" + std::to_string(i));
        l->set_store_id("st1");
        l->set_name("Góndola " + std::to_string(i + 1));
        l->set_code("G" + std::to_string(i + 1));
        l->set_type("floor");
        l->set_active(true);
      }
      call->write(answer);
      call->finish();
    });
    server.onUnary<stock::ListStockCountsRequest, stock::ListStockCountsResponse>(
        countPath("ListStockCounts"), [this](const stock::ListStockCountsRequest& r, const ReceivedCall&) {
          std::lock_guard lock(mutex);
          stock::ListStockCountsResponse answer;
          // An empty status in the request means no filter. Before a count exists the answer is an
          // empty list.
          if (count && (r.status().empty() || r.status() == count->status())) *answer.add_counts() = *count;
          return answer;
        });
    server.onUnary<stock::CreateStockCountRequest, stock::StockCountResponse>(
        countPath("CreateStockCount"), [this](const stock::CreateStockCountRequest& r, const ReceivedCall&) {
          std::lock_guard lock(mutex);
          // There is one count at a time: a new one replaces the old. Saved lines are not cleared
          // here.
          count = stock::StockCount();
          count->set_id("c1");
          count->set_store_id(r.store_id());
          count->set_status("open");
          // Two ids mean the whole store as long as moreLocations is 0.
          count->set_scope_all_locations(r.location_ids_size() == 2);
          count->set_created_by_name("Ana");
          // No zone is given, so the page is expected to show this hour as it stands.
          count->set_created_at("2026-03-05T09:00:00");
          for (const auto& id : r.location_ids()) {
            auto* l = count->add_locations();
            l->set_id(id);
            l->set_name(id == "l1" ? "Bodega" : "Sala");
          }
          return answerOf();
        });
    server.onUnary<stock::GetStockCountRequest, stock::StockCountResponse>(
        countPath("GetStockCount"), [this](const stock::GetStockCountRequest&, const ReceivedCall&) {
          std::lock_guard lock(mutex);
          return answerOf();
        });
    server.onUnary<stock::ListStockCountLinesRequest, stock::ListStockCountLinesResponse>(
        countPath("ListStockCountLines"), [this](const stock::ListStockCountLinesRequest&, const ReceivedCall&) {
          std::lock_guard lock(mutex);
          stock::ListStockCountLinesResponse answer;
          for (const auto& [key, line] : lines) *answer.add_lines() = line;
          return answer;
        });
    server.onUnary<stock::SaveStockCountLineRequest, stock::StockCountLineResponse>(
        countPath("SaveStockCountLine"), [this](const stock::SaveStockCountLineRequest& r, const ReceivedCall&) {
          std::lock_guard lock(mutex);
          // Keyed by product and location, so saving the same pair again overwrites its line and
          // adds no second one. The subscript creates a blank line the first time.
          auto& line = lines[r.product_id() + "@" + r.location_id()];
          // The id comes from the product alone, so flour becomes "line-flour", the id a removal
          // has to send back.
          line.set_id("line-" + r.product_id());
          line.set_product_id(r.product_id());
          // Two products are known to this server; whatever is not flour is named as rice.
          line.set_product_name(r.product_id() == "flour" ? "Harina" : "Arroz");
          line.set_product_sku(r.product_id() == "flour" ? "HAR-1" : "ARR-1");
          line.set_location_id(r.location_id());
          line.set_location_name("Bodega");
          line.set_counted_qty(r.counted_qty());
          line.set_counted_at("2026-03-05T09:10:00");
          // Counts lines, which equals products while a single location is being counted. A count
          // must already exist, created or planted by the test, because it is dereferenced here.
          count->set_product_count(static_cast<int>(lines.size()));
          stock::StockCountLineResponse answer;
          *answer.mutable_line() = line;
          return answer;
        });
    server.onUnary<stock::DeleteStockCountLineRequest, stock::DeleteStockCountLineResponse>(
        countPath("DeleteStockCountLine"), [this](const stock::DeleteStockCountLineRequest& r, const ReceivedCall&) {
          std::lock_guard lock(mutex);
          // The request carries the line's id and not the map key, so the entries are searched. An
          // unknown id removes nothing and is still answered as a success.
          std::erase_if(lines, [&](const auto& entry) { return entry.second.id() == r.line_id(); });
          return stock::DeleteStockCountLineResponse();
        });
    server.onUnary<stock::GetStockCountReviewRequest, stock::StockCountReviewResponse>(
        countPath("GetStockCountReview"), [this](const stock::GetStockCountReviewRequest&, const ReceivedCall&) {
          std::lock_guard lock(mutex);
          stock::StockCountReviewResponse answer;
          *answer.mutable_count() = *count;
          for (const auto& [key, line] : lines) {
            auto* v = answer.add_variances();
            v->set_product_id(line.product_id());
            v->set_product_name(line.product_name());
            v->set_counted_qty(line.counted_qty());
            // at() throws for a product without a system stock, so a new product in the tests
            // needs an entry in systemQty.
            v->set_system_qty(systemQty.at(line.product_id()));
            // With the quantities typed in the main test, flour gives 7 - 10 = -3 and rice 4 - 4 =
            // 0.
            v->set_diff_qty(line.counted_qty() - systemQty.at(line.product_id()));
            v->set_has_cost(true);
            v->set_diff_value_cents(v->diff_qty() * 100000);
          }
          // A fixed total that agrees with those lines: -3 times 100000 for the flour and 0 for
          // the rice. Change the quantities and this has to change with them.
          answer.set_diff_value_cents(-300000);
          return answer;
        });
    // Uses the raw handler because onUnary answers when its function returns, and this call must
    // be able to stay open while the test looks at the busy page.
    server.handle(countPath("ApplyStockCount"), [this](const std::shared_ptr<ServerCall>& call) {
      std::lock_guard lock(mutex);
      if (holdApply) {
        // Keeps the call alive without a reply until the test passes it to finishApply.
        heldApply = call;
        return;
      }
      finishApply(call);
    });
  }

  // The caller must hold the mutex: the handler and the test both lock it before calling, and a
  // std::mutex cannot be locked twice by the same thread. The count must exist. It is marked as
  // applied before the answer is built, so the reply and later reads agree.
  void finishApply(const std::shared_ptr<ServerCall>& call) {
    count->set_status("applied");
    count->set_applied_at("2026-03-05T10:00:00");
    count->set_applied_by_name("Ana");
    call->write(answerOf());
    call->finish();
  }
  // Also called with the mutex held. Without a count the answer goes out with its count unset.
  stock::StockCountResponse answerOf() {
    stock::StockCountResponse answer;
    if (count) *answer.mutable_count() = *count;
    return answer;
  }

  std::mutex mutex;
  // Empty until CreateStockCount runs or a test plants a count directly.
  std::optional<stock::StockCount> count;
  std::map<std::string, stock::StockCountLine> lines;
  // What the system believes is in stock: counting 7 of flour leaves it three short, and 4 of rice
  // matches.
  std::map<std::string, int> systemQty{{"flour", 10}, {"rice", 4}};
  // True from the start, so an apply stays unanswered until the test finishes it by hand.
  bool holdApply = true;
  std::shared_ptr<ServerCall> heldApply;
};

// Fills in the columns these tests do not care about, with one fixed price and date, so a case
// states just its codes and whether it is a pack.
db::ProductsCompanion product(const QString& id, const QString& name, const QString& sku, const QString& barcode,
                              bool pack = false) {
  const QDateTime at(QDate(2026, 2, 1), QTime(8, 0));
  return db::ProductsCompanion{.id = id,
                               .orgId = QStringLiteral("o1"),
                               .sku = sku,
                               .name = name,
                               .barcode = barcode,
                               .unitPriceCents = qint64(1000),
                               .isPack = pack,
                               .active = true,
                               .createdAt = at,
                               .updatedAt = at};
}

// An enrolled terminal with a signed-in user, three local products and a router, all joined to the
// in-memory count server through a real gRPC channel.
class StockCountsTest : public TerminalScopeFixture {
 protected:
  void SetUp() override {
    TerminalScopeFixture::SetUp();
    applyAppTheme(AppTheme::light());
    // Done before any page is built, so the pages' providers get the datasource that speaks to
    // this server.
    scope.overrideValue(stockGrpcDatasourceProvider, std::make_shared<StockGrpcDatasource>(
                                                         std::make_shared<ApiClients>(server.channel(), InterceptorList{})));
    signInUser("o1", "u1", "Ana");
    // The store must be "st1", the one that CountServer gives its locations to.
    enrolTerminal("d1", "st1");
    // "ARR-1" is the rice's SKU and the flour's barcode: the barcode wins.
    ASSERT_FALSE(failureOf(database().productsDao().upsertAll(
        {product("flour", "Harina", "HAR-1", "ARR-1"), product("rice", "Arroz", "ARR-1", "780001"),
         product("pack", "Pack once", "PCK-1", "780009", true)})));
    router = std::make_unique<AppRouter>(
        [] {
          // Signed in, enrolled and with no permission redirect, so the routes the pages ask for
          // are not turned into another one.
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/catalog/counts"));
  }
  // Overlays go first, then the windows, and the base fixture last, because the pages hold
  // references to the scope and the router while they live.
  void TearDown() override {
    for (auto* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    windows.clear();
    TerminalScopeFixture::TearDown();
  }

  template <class T>
  static T* waitFor(const char* name) {
    T* found = nullptr;
    waitUntil([&] {
      for (auto* overlay : ModalOverlay::openOverlays())
        if ((found = overlay->findChild<T*>(name)) || (found = qobject_cast<T*>(overlay->content()))) return true;
      return false;
    });
    return found;
  }
  // Finds an overlay by the object name of its content, waiting for it to open. The result is null
  // if the wait runs out, so callers check it before use.
  static QWidget* openOverlay(const char* name) {
    QWidget* found = nullptr;
    waitUntil([&] {
      for (auto* overlay : ModalOverlay::openOverlays())
        if (overlay->content() && overlay->content()->objectName() == name) found = overlay->content();
      return found != nullptr;
    });
    return found;
  }
  // A barcode reader acts as a keyboard: the characters of the code, then Return.
  void scan(StockCountPage* page, const QString& code) {
    QTest::keyClicks(page->codeField(), code);
    QTest::keyClick(page->codeField(), Qt::Key_Return);
  }
  // Its assertion ends just this helper, not the test that called it.
  void typeQty(const QString& qty) {
    auto* form = qobject_cast<CountQtyForm*>(openOverlay("CountQtyForm"));
    ASSERT_TRUE(form);
    // The field may already hold an offered or a refused quantity; selecting it makes the typed
    // text replace it. With an empty text no key is typed, and Return submits the field as it is.
    form->field()->selectAll();
    QTest::keyClicks(form->field(), qty);
    QTest::keyClick(form->field(), Qt::Key_Return);
  }

  // Must come before counts, whose constructor registers its handlers in it.
  GrpcTestServer server;
  CountServer counts{server};
  std::unique_ptr<AppRouter> router;
  // Declared after the router, so the windows and the pages in them are destroyed before it.
  TestWindows windows;
};

TEST_F(StockCountsTest, CountTwoProductsByScanningReviewAndApply) {
  auto* list = new StockCountsPage(scope, *router);
  windows.host(list, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return !server.callsTo(countPath("ListStockCounts")).empty(); }));
  // The call having arrived does not mean its answer was drawn, so pending events are run before
  // the page is read.
  flushEvents();
  EXPECT_EQ(list->primaryLabel(), "Nuevo inventario");

  // The sheet ticks every location; one unticked narrows the scope, none blocks the start.
  list->runPrimary();
  auto* sheet = qobject_cast<NewCountSheet*>(openOverlay("NewCountSheet"));
  ASSERT_TRUE(sheet);
  // The boxes appear once ListLocations has answered, one for each location.
  ASSERT_TRUE(waitUntil([&] { return sheet->boxes().size() == 2; }));
  EXPECT_EQ(sheet->noteTitle(), "Toda la sucursal");
  sheet->boxes()[1]->setChecked(false);
  EXPECT_EQ(sheet->noteTitle(), "Solo las ubicaciones elegidas");
  sheet->boxes()[0]->setChecked(false);
  EXPECT_EQ(sheet->noteTitle(), "Elige al menos una ubicación");
  EXPECT_FALSE(sheet->startButton()->isEnabled());
  // Ticks Bodega again and leaves Sala out, so the count that follows covers the single location
  // l1.
  sheet->boxes()[0]->setChecked(true);
  QTest::keyClicks(sheet->notesField(), "   ");
  QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
  // The new count is recognised by the id the server gave it, at the top of the router's stack.
  // The page itself is built by hand below.
  ASSERT_TRUE(waitUntil([&] { return !router->state().stack.empty() && router->state().stack.back().location == "/catalog/counts/c1"; }));
  const auto created = server.callsTo(countPath("CreateStockCount")).back().request<stock::CreateStockCountRequest>();
  ASSERT_EQ(created.location_ids_size(), 1);
  EXPECT_EQ(created.location_ids(0), "l1");
  // Notes made of blanks alone are sent as empty.
  EXPECT_EQ(created.notes(), "");

  auto* page = new StockCountPage(scope, *router, "c1");
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return page->codeField() != nullptr; }));
  // With nothing counted there is nothing to review.
  EXPECT_FALSE(page->findChild<QPushButton*>("ReviewButton")->isEnabled());
  EXPECT_EQ(page->findChild<QLabel*>("EmptyCountingTitle")->text(), "Nada contado en Bodega");

  scan(page, "PCK-1");  // a pack is not counted
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(page) != nullptr; }));
  EXPECT_EQ(SnackBar::current(page)->text(), "Un pack no tiene stock propio: se cuentan sus componentes.");
  // The refusal comes as a message and must not open the quantity dialog.
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
  scan(page, "nada");
  // Waits for the text, because the message about the pack may still be the current one.
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(page)->text() == "Ningún producto con el código «nada»"; }));

  scan(page, "ARR-1");  // the flour's barcode, though it is also the rice's SKU
  ASSERT_EQ(qobject_cast<CountQtyForm*>(openOverlay("CountQtyForm"))->findChild<QLabel*>("QtyProduct")->text(), "Harina");
  typeQty("");  // empty: the dialog stays
  EXPECT_FALSE(ModalOverlay::openOverlays().isEmpty());
  // "1,5" is no count of units: kept as typed, refused under the field, nothing saved
  // (the comma was once dropped and 15 saved).
  typeQty("1,5");
  {
    auto* form = qobject_cast<CountQtyForm*>(openOverlay("CountQtyForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->field()->text(), "1,5");
    auto* error = form->findChild<QLabel*>("QtyError");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisibleTo(form));
    EXPECT_EQ(error->text(), "Escribe un número entero, sin decimales.");
    EXPECT_TRUE(server.callsTo(countPath("SaveStockCountLine")).empty());
  }
  // The dialog is still open with "1,5" in it, and the helper replaces that text.
  typeQty("7");
  ASSERT_TRUE(waitUntil([&] { return page->findChildren<QWidget*>("CountLine").size() == 1; }));
  scan(page, "780001");
  typeQty("4");
  ASSERT_TRUE(waitUntil([&] { return page->findChildren<QWidget*>("CountLine").size() == 2; }));
  const auto saved = server.callsTo(countPath("SaveStockCountLine"));
  // Two saves in all: neither the empty text nor "1,5" was sent.
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].request<stock::SaveStockCountLineRequest>().product_id(), "flour");
  EXPECT_EQ(saved[0].request<stock::SaveStockCountLineRequest>().location_id(), "l1");
  EXPECT_EQ(saved[0].request<stock::SaveStockCountLineRequest>().counted_qty(), 7);
  // Scanning a counted product again offers its quantity.
  scan(page, "ARR-1");
  EXPECT_EQ(qobject_cast<CountQtyForm*>(openOverlay("CountQtyForm"))->field()->text(), "7");
  // Closes the dialog without saving, so the line keeps its 7.
  for (auto* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
  flushEvents();
  // The picture is for a person to look at; whether it was saved is not checked.
  grabWithOverlays(page->window()).save(QDir::temp().filePath("morvia_stock_count_session.png"));

  // A theme switched while counting draws the view again in the new colours.
  applyAppTheme(AppTheme::dark());
  flushEvents();
  // Read after the switch, so it is the dark theme's colour. The alpha must be the same as the
  // banner's, as the comparison below is on the full ARGB text.
  QColor tint = AppTheme::of(page).colors.tertiary;  // one of two locations
  tint.setAlphaF(0.12);
  QStringList banners;
  // Hidden banners are skipped, so one that was replaced but is still a child of the page does not
  // upset the count.
  for (auto* banner : page->findChildren<QWidget*>("ScopeBanner"))
    if (banner->isVisible()) banners << banner->styleSheet();
  ASSERT_EQ(banners.size(), 1);
  EXPECT_TRUE(banners.first().contains(tint.name(QColor::HexArgb))) << banners.first().toStdString();
  // The rest of the test, with its pictures, goes on in the light theme.
  applyAppTheme(AppTheme::light());
  flushEvents();

  auto* toReview = page->findChild<QPushButton*>("ReviewButton");
  // The 2 is the number of products counted so far, not the number of differences, which is 1.
  EXPECT_EQ(toReview->text(), "Revisar diferencias (2)");
  QTest::mouseClick(toReview, Qt::LeftButton);
  // One tile: flour is off by -3, while rice has no difference and is counted in the matching line
  // instead.
  ASSERT_TRUE(waitUntil([&] { return page->findChildren<QWidget*>("VarianceTile").size() == 1; }));
  EXPECT_EQ(page->findChild<QLabel*>("DiffTitle")->text(), "1 producto con diferencia");
  EXPECT_EQ(page->findChild<QLabel*>("VarianceDiff")->text(), QString(QChar(0x2212)) + "3");
  EXPECT_EQ(page->findChild<QLabel*>("MatchingLine")->text(), "1 producto cuadra con lo que decía el sistema.");
  ASSERT_TRUE(page->applyButton()->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), page->applyButton()) << "the keyboard is on the page's action";
  flushEvents();
  grabWithOverlays(page->window()).save(QDir::temp().filePath("morvia_stock_count_review.png"));

  // Applying is busy from the first click: the server hears one call.
  QTest::mouseClick(page->applyButton(), Qt::LeftButton);
  // The second click lands while the question is opening or open; the single call checked further
  // down shows that it started nothing more.
  QTest::mouseClick(page->applyButton(), Qt::LeftButton);
  auto* confirm = openOverlay("ConfirmApplyCount");
  ASSERT_TRUE(confirm);
  QStringList bullets;
  for (auto* l : confirm->findChildren<QLabel*>("AskLine")) bullets << l->text();
  EXPECT_EQ(bullets.size(), 3);
  // One movement for two counted products, because the rice matches.
  EXPECT_EQ(bullets[1], "· Se registran 1 movimiento de ajuste, visibles en la pestaña Movimientos.");
  QTest::mouseClick(confirm->findChild<QPushButton*>("AskYes"), Qt::LeftButton);
  // Waits for the call to be held on the server before looking at the busy state. The handler sets
  // heldApply under the same mutex.
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard lock(counts.mutex);
    return counts.heldApply != nullptr;
  }));

  EXPECT_FALSE(page->applyButton()->isEnabled());
  // A click while the answer is pending must be ignored; the number of calls is checked once the
  // count is applied.
  QTest::mouseClick(page->applyButton(), Qt::LeftButton);
  {
    // finishApply expects the mutex to be held. It is released before the wait below, because
    // other handlers need it to answer whatever the page asks next.
    std::lock_guard lock(counts.mutex);
    counts.finishApply(counts.heldApply);
  }
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>("AppliedLine") != nullptr; }));
  // "Hoy" is the terminal's clock's day, whatever day the suite runs.
  EXPECT_EQ(page->findChild<QLabel*>("AppliedLine")->text(), "Aplicado Hoy 10:00 por Ana");
  // Four clicks in all, three on the button and one on the confirmation, come to one call.
  EXPECT_EQ(server.callsTo(countPath("ApplyStockCount")).size(), 1u);
  EXPECT_EQ(page->applyButton(), nullptr);  // read-only: no apply
  flushEvents();
  // The pressed button is gone: the keyboard is in the result, which it scrolls (the
  // window's own focus: closing the question leaves no window active offscreen).
  EXPECT_TRUE(qobject_cast<QScrollArea*>(page->window()->focusWidget()) &&
              page->isAncestorOf(page->window()->focusWidget()));
  EXPECT_EQ(SnackBar::current(page)->text(), "Inventario aplicado al stock");

  // Back at the list, the shortcut offers a new count again.
  list->refresh();
  ASSERT_TRUE(waitUntil([&] { return list->findChildren<QWidget*>("CountCard").size() == 1; }));
  // An applied count is no longer open, so there is none to go on with.
  EXPECT_EQ(list->primaryLabel(), "Nuevo inventario");
  EXPECT_EQ(list->findChild<QLabel*>("CountStatus")->text(), "Aplicado");
  flushEvents();
  grabWithOverlays(list->window()).save(QDir::temp().filePath("morvia_stock_counts.png"));
}

// A counted line is work done on the floor: its × asks first, "Cancelar" keeps it and
// sends nothing, and only "Quitar" takes it out of the count.
TEST_F(StockCountsTest, ACountedLineGoesOnlyOnceTheRemovalIsConfirmed) {
  {
    // Plants an open count in Bodega directly, without passing through the sheet, since this test
    // is about its lines.
    std::lock_guard lock(counts.mutex);
    counts.count = stock::StockCount();
    counts.count->set_id("c1");
    counts.count->set_store_id("st1");
    counts.count->set_status("open");
    counts.count->set_created_at("2026-03-05T09:00:00");
    auto* bodega = counts.count->add_locations();
    bodega->set_id("l1");
    bodega->set_name("Bodega");
  }
  auto* page = new StockCountPage(scope, *router, "c1");
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return page->codeField() != nullptr; }));
  scan(page, "ARR-1");
  typeQty("7");
  ASSERT_TRUE(waitUntil([&] { return page->findChildren<QWidget*>("CountLine").size() == 1; }));
  // Here the name is on the overlay itself and not on its content, so openOverlay would not find
  // it.
  const auto question = [] {
    ModalOverlay* found = nullptr;
    waitUntil([&] {
      for (auto* overlay : ModalOverlay::openOverlays())
        if (overlay->objectName() == "RemoveLineConfirm") found = overlay;
      return found != nullptr;
    });
    return found;
  };
  QTest::mouseClick(page->findChild<QToolButton*>("RemoveLine"), Qt::LeftButton);
  ModalOverlay* ask = question();
  ASSERT_TRUE(ask);
  // The question names the product, the place and the quantity, so the user sees what would be
  // lost.
  EXPECT_EQ(ask->findChild<QLabel*>("DialogText")->text(), "¿Quitar Harina en Bodega (7) del conteo?");
  QPushButton* keep = nullptr;
  // The cancel button is looked up by its text, unlike the confirming one, which is found by
  // object name.
  for (auto* b : ask->findChildren<QPushButton*>())
    if (b->text() == "Cancelar") keep = b;
  ASSERT_TRUE(keep);
  QTest::mouseClick(keep, Qt::LeftButton);
  // The dialog has to be gone before the checks, so that a removal sent by mistake on closing
  // would already have begun.
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
  flushEvents();
  EXPECT_TRUE(server.callsTo(countPath("DeleteStockCountLine")).empty());
  EXPECT_EQ(page->findChildren<QWidget*>("CountLine").size(), 1);

  QTest::mouseClick(page->findChild<QToolButton*>("RemoveLine"), Qt::LeftButton);
  ask = question();
  ASSERT_TRUE(ask);
  QTest::mouseClick(ask->findChild<QPushButton*>("RemoveLineConfirmButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->findChildren<QWidget*>("CountLine").isEmpty(); }));
  const auto removed = server.callsTo(countPath("DeleteStockCountLine"));
  // One removal for the two questions: the cancelled one sent nothing.
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].request<stock::DeleteStockCountLineRequest>().count_id(), "c1");
  // The id the server gave the line when it was saved, not the product's own id.
  EXPECT_EQ(removed[0].request<stock::DeleteStockCountLineRequest>().line_id(), "line-flour");
}

// "Nuevo inventario" over a store of fourteen locations: the sheet's list takes the
// room the window has (at 1440x900 it showed three locations under an empty top half),
// and at 1024x700 it still leaves its note and "Empezar a contar" whole.
TEST_F(StockCountsTest, TheNewCountSheetsListUsesTheRoomItHas) {
  // Twelve more besides Bodega and Sala make fourteen.
  counts.moreLocations = 12;
  struct Case {
    int width, height;
    int leastWhole;  // locations shown whole, at the least
  };
  for (const Case& c : {Case{1440, 900, 8}, Case{1024, 700, 3}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto* list = new StockCountsPage(scope, *router);
    windows.host(list, c.width, c.height);
    ASSERT_TRUE(waitUntil([&] { return !server.callsTo(countPath("ListStockCounts")).empty(); }));
    flushEvents();
    list->runPrimary();
    auto* sheet = qobject_cast<NewCountSheet*>(openOverlay("NewCountSheet"));
    ASSERT_TRUE(sheet);
    // Waits for all the rows, since counting whole ones earlier would measure a list still being
    // filled.
    ASSERT_TRUE(waitUntil([&] { return sheet->boxes().size() >= 14; }));
    flushEvents();
    flushEvents();
    int whole = 0;
    for (QCheckBox* box : sheet->boxes()) {
      QWidget* row = box->parentWidget();
      // The visible region equals the full rectangle only when nothing clips or covers the row, so
      // one cut by the edge of the scroll area does not count.
      if (row->isVisible() && row->visibleRegion() == QRegion(row->rect())) ++whole;
    }
    EXPECT_GE(whole, c.leastWhole);
    EXPECT_EQ(sheet->startButton()->visibleRegion(), QRegion(sheet->startButton()->rect())) << "the start button whole";
    grabWithOverlays(list->window()).save(QDir::temp().filePath(QStringLiteral("morvia_new_count_sheet_%1.png").arg(c.width)));
    // The sheet and its window are closed before the next size, or the search for the open sheet
    // could find this one again.
    for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
  }
}

TEST_F(StockCountsTest, ACountCardNamesItsDayFromTheTerminalsClock) {
  {
    std::lock_guard lock(counts.mutex);
    counts.count = stock::StockCount();
    counts.count->set_id("c1");
    counts.count->set_store_id("st1");
    counts.count->set_status("open");
    // The day before the fixture's clock, which stands on 5 March, hence "Ayer" below.
    counts.count->set_created_at("2026-03-04T16:30:00");
  }
  auto* list = new StockCountsPage(scope, *router);
  windows.host(list, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return list->findChild<QLabel*>("CountTime") != nullptr; }));
  EXPECT_EQ(list->findChild<QLabel*>("CountTime")->text(), "Ayer 16:30");
  // A day on, the same count is two days old: the label reads the clock at each render.
  clock->setNow(QDateTime(QDate(2026, 3, 6), QTime(8, 0)));
  list->refresh();
  ASSERT_TRUE(waitUntil([&] {
    // Looked up again at each try, because a refresh may replace the card and its label, and for a
    // moment there may be none.
    auto* time = list->findChild<QLabel*>("CountTime");
    return time && time->text() == QStringLiteral("mié 4 mar 16:30");
  }));
}

TEST_F(StockCountsTest, ATerminalWithoutStoreMakesNoCall) {
  // Undoes the enrolment made in SetUp, which is where the terminal got its store.
  ASSERT_FALSE(failureOf(scope.read(deviceInfoProvider)->clear()));
  auto* list = new StockCountsPage(scope, *router);
  windows.host(list, 1024, 700);
  // There is no call to wait for, so the pending events are run once and the notice must be there.
  flushEvents();
  EXPECT_TRUE(list->findChild<QWidget*>("NoStoreNotice"));
  EXPECT_TRUE(server.callsTo(countPath("ListStockCounts")).empty());
}

}  // namespace
}  // namespace morvia::test
