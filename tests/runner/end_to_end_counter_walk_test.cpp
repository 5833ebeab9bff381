// The counter walked as a person walks it, in the real program with its settle time on
// (a press within a second of a change under the pointer or the keyboard does nothing),
// at 1024x700 and 1440x900, light and dark:
// - a first start against a large catalogue in one answer, with a boleta sold while the
//   catalogue is written: the emitter's settings and signing material come first, the
//   boleta is signed, reported and its copy verifies;
// - a double click on the checkout's "Cobrar $…" charges once and stays at the counter;
// - a double click on "Anular venta" leaves its question open;
// - the drawer closed with an empty count: the question opens on "Volver a contar" and
//   Escape puts the keyboard back in the count;
// - two pending facturas (a refused send, then the program killed): the Total's digits
//   whole at 1024x700 with two and with one; two clicks 0.6 s apart on "Reintentar" issue
//   one factura; two clicks 0.6 s apart on "Retirar" open its question once, which opens on
//   "Cancelar"; after each, the scanner sells (the keyboard is in the code field).
//
// A walk looked at by hand, as the benchmarks are run: it runs only when
// MORVIA_E2E_COUNTER_WALK is set (to the catalogue's size, or 1 for 200,000 products),
// and its screenshots are the point of it.

#include "end_to_end_fixture.h"

#include "proto/invoice.pb.h"

#include <cstdio>

#include <signal.h>

// A namespace of its own: the suite's files share translation units, and this walk's
// routes and words are named as other walks name theirs.
namespace morvia::test::counter_walk {
namespace {

const char* const kCreateInvoice = "/invoice.InvoiceService/CreateInvoice";

int walkCatalogueSize() {
  const QByteArray asked = qgetenv("MORVIA_E2E_COUNTER_WALK");
  if (asked.isEmpty()) return 0;
  const int n = asked.toInt();
  return n > 1 ? n : 200000;
}

class CounterWalk : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    personsPace = true;
  }

  // A person reads what opened before pressing on it.
  static void readIt() { QThread::msleep(1300); }

  // The shop's catalogue and `count` more products in one answer, in a file of its own.
  void serveLargeCatalogue(int count) {
    product::ListProductsResponse catalogue;
    catalogue.mutable_products()->Reserve(count + 1);
    auto* bread = catalogue.add_products();
    bread->set_id("p-pan");
    bread->set_org_id("org-1");
    bread->set_sku("SKU-p-pan");
    bread->set_name("Pan amasado");
    bread->set_barcode(kBreadBarcode);
    bread->set_unit_price_cents(189000);
    bread->set_net_price_cents(189000 * 100 / 119);
    bread->set_tax_rate_pct(19);
    bread->set_active(true);
    bread->set_is_pinned(true);
    bread->set_category_id("cat-1");
    bread->mutable_category()->set_name("Panadería");
    bread->set_updated_at("2026-12-14T19:00:00Z");
    for (int i = 0; i < count; ++i) {
      auto* item = catalogue.add_products();
      item->set_id("p-" + std::to_string(i));
      item->set_org_id("org-1");
      item->set_sku("SKU-" + std::to_string(i));
      item->set_name("Producto de almacén " + std::to_string(i));
      char barcode[16];
      std::snprintf(barcode, sizeof barcode, "79%011d", i);
      item->set_barcode(barcode);
      item->set_unit_price_cents(100000 + (i % 5000) * 100);
      item->set_net_price_cents((100000 + (i % 5000) * 100) * 100 / 119);
      item->set_tax_rate_pct(19);
      item->set_active(true);
      item->set_category_id("cat-" + std::to_string(i % 5));
      item->mutable_category()->set_name(i % 2 ? "Despensa" : "Lácteos");
      item->set_updated_at("2026-12-14T19:00:00Z");
    }
    catalogue.set_total(catalogue.products_size());
    catalogue.set_page_size(catalogue.products_size());
    const QString file = dir.filePath(QStringLiteral("catalogue.bin"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const std::string bytes = catalogue.SerializeAsString();
    ASSERT_EQ(out.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    catalogueRoute = QByteArray(kProductsPull) + "\t0\t\t@" + file.toLocal8Bit() + '\n';
  }

  // The shop's routes with the large catalogue, the customers' search and the factura's
  // upload first; `refuseLeases` refuses every folio lease.
  void serve(bool refuseLeases, const google::protobuf::MessageLite* facturaLease = nullptr) {
    customer::ListCustomersResponse found;
    customer::CustomerItem* c = found.add_customers();
    c->set_id("c-andes");
    c->set_org_id("org-1");
    c->set_client_type("company");
    c->set_rut("76.543.212-K");
    c->set_name("Comercial Los Andes SpA");
    c->set_giro("Venta al por mayor de alimentos");
    c->set_street_address("Av. Grecia 1500");
    c->set_commune("Ñuñoa");
    c->set_active(true);
    found.set_total(1);
    invoice::CreateInvoiceResponse stored;
    stored.set_created(true);
    QByteArray text = catalogueRoute + route(kListCustomers, 0, {}, &found) + route(kCreateInvoice, 0, {}, &stored);
    if (refuseLeases) text += route(kLeaseFolios, 8, "No hay folios disponibles.", nullptr);
    if (facturaLease) text += route(kLeaseFolios, 0, {}, facturaLease);
    writeRoutes(text + routes(true));
  }

  // Scans the bread, opens the checkout, gives $5.000 in cash (the cart may hold a bread
  // already): the checkout waits on "Cobrar".
  QImage toCheckout(const QString& tag) {
    scan(QString::fromLatin1(kBreadBarcode));
    shotChanged(tag + QStringLiteral("-scanned"));
    readIt();
    key(QStringLiteral("Return"));
    shotChanged(tag + QStringLiteral("-checkout"));
    readIt();
    key(QStringLiteral("F2"));
    type(QStringLiteral("5000"));
    return shotChanged(tag + QStringLiteral("-tendered"));
  }

  // After "Venta cobrada": "Listo", then the ticket's preview closed; back at the counter.
  void leaveTheSoldSheet(const QString& tag) {
    readIt();
    key(QStringLiteral("Return"));
    shotChanged(tag + QStringLiteral("-ticket"));
    readIt();
    key(QStringLiteral("Escape"));
    shotChanged(tag + QStringLiteral("-next-sale"));
  }

  // A manual factura for Comercial Los Andes, sent and refused (no folios): its row is
  // pending; the program is then killed, as a power cut would, and started again at the
  // counter, where the row waits.
  void pendingFacturaThenKill(int menuDowns, const QString& line, const QString& tag) {
    key(QStringLiteral("F10"));
    shotChanged(tag + QStringLiteral("-menu"));
    for (int i = 0; i < menuDowns; ++i) key(QStringLiteral("Down"));
    shot(tag + QStringLiteral("-menu-choice"), 1500);
    key(QStringLiteral("Return"));
    shotChanged(tag + QStringLiteral("-manual"));
    readIt();
    key(QStringLiteral("Return"));  // the customer field opens the search
    shotChanged(tag + QStringLiteral("-customers"));
    readIt();
    keys({QStringLiteral("Down"), QStringLiteral("Return")});
    shotChanged(tag + QStringLiteral("-customer"));
    readIt();
    type(line);
    keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
    type(QStringLiteral("15000"));
    shot(tag + QStringLiteral("-filled"), 1500);
    key(QStringLiteral("Return"));
    shotChanged(tag + QStringLiteral("-preview"));
    readIt();
    const int pending = databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE status = 'pending'");
    key(QStringLiteral("Return"));  // Enviar
    ASSERT_TRUE(waitUntil(
        [&] {
          return databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE status = 'pending'") == pending + 1;
        },
        20000))
        << tag.toStdString() << ": the refused send left no pending row";
    shotChanged(tag + QStringLiteral("-refused"));
    // The program itself, not the launch script that started it.
    const qint64 program = programPid();
    ASSERT_GT(program, 0) << "the program's process was not found";
    ::kill(static_cast<pid_t>(program), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(20000));
    const int homes = callsTo(kOrganization);
    startProgram();
    resize(1440, 900);
    ASSERT_TRUE(waitUntil([&] { return callsTo(kOrganization) > homes; }, 30000))
        << "the restarted program did not reach the home; calls:\n" << calledPaths();
    const QImage home = shot(tag + QStringLiteral("-restarted-home"));
    readIt();
    key(QStringLiteral("Return"));  // the point of sale
    shotChanged(tag + QStringLiteral("-restarted-pos"), home);
  }

  // "Mi cuenta", then "Claro" or "Oscuro", pressed once the sheet has been read (a press
  // within a second of its opening does nothing).
  void themeAtPace(bool dark) {
    click(QPoint(size.width() - 26, 22));
    shotChanged(QStringLiteral("account-sheet"));
    readIt();
    keys(dark ? QStringList{QStringLiteral("Tab"), QStringLiteral("Tab")} : QStringList{QStringLiteral("Tab")});
    key(QStringLiteral("Return"));
    shotChanged(dark ? QStringLiteral("account-sheet-dark") : QStringLiteral("account-sheet-light"));
    readIt();
    key(QStringLiteral("Escape"));
    shotChanged(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  }

  // Two clicks on `at`, `gapMs` apart, as a hand that presses twice for one intent.
  void twoClicks(QPoint at, int gapMs) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QString::number(gapMs),
             QStringLiteral("1")});
  }

  int facturasIssued() const {
    int n = 0;
    for (const QByteArray& request : requestsTo(kCreateInvoice)) {
      invoice::CreateInvoiceRequest upload;
      if (upload.ParseFromString(request.toStdString()) && upload.dte_code() == 33) ++n;
    }
    return n;
  }

  // A scan goes into the cart: the keyboard is in the code field.
  void expectTheScannerSells(const QString& tag) {
    const char* const inCart =
        "SELECT CAST(TOTAL(i.quantity) AS INTEGER) FROM local_sale_items i JOIN local_sales s ON s.id = i.sale_id "
        "WHERE s.status = 'active'";
    const int before = databaseCount(inCart);
    scan(QString::fromLatin1(kBreadBarcode));
    EXPECT_TRUE(waitUntil([&] { return databaseCount(inCart) == before + 1; }, 10000))
        << tag.toStdString() << ": the scan went nowhere; the keyboard is not in the code field";
    shot(tag + QStringLiteral("-scanned"));
  }

  // The first index of `path` among the calls the server logged, or -1.
  int firstCall(const char* path) const {
    const QList<QByteArray> paths = QByteArray::fromStdString(calledPaths()).split('\n');
    for (int i = 0; i < paths.size(); ++i)
      if (paths[i] == path) return i;
    return -1;
  }

  QByteArray catalogueRoute;
};

TEST_F(CounterWalk, APersonsPressesAtTheCounterFromAFirstStartOnALargeCatalogue) {
  const int count = walkCatalogueSize();
  if (count == 0) GTEST_SKIP() << "a walk looked at by hand: MORVIA_E2E_COUNTER_WALK names the catalogue's size";
  startServer();
  serveLargeCatalogue(count);
  if (HasFatalFailure()) return;
  serve(false);
  startDisplay();
  startProgram();
  if (HasFatalFailure()) return;
  resize(1440, 900);
  signInAndEnrol(QStringLiteral("walk-login"));
  if (HasFatalFailure()) return;

  // A boleta while the catalogue is written.
  const QImage home = shot(QStringLiteral("first-start-home"));
  readIt();
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("first-start-pos"), home);
  toCheckout(QStringLiteral("during-pull"));
  readIt();
  const int storedWhenCharged = databaseCount("SELECT COUNT(*) FROM products");
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateSale) >= 1; }, 60000))
      << "the sale made during the pull was not uploaded; calls:\n" << calledPaths();
  std::printf("[walk] products stored when the boleta was charged: %d of %d\n", storedWhenCharged, count + 1);
  shotChanged(QStringLiteral("during-pull-sold"));
  expectSignedBoleta(189000, 1);
  if (HasFatalFailure()) return;
  EXPECT_LT(storedWhenCharged, count + 1) << "the catalogue was already in: the walk sold after the pull";
  EXPECT_LT(firstCall(kOrgConfigSync), firstCall(kProductsPull)) << calledPaths();
  EXPECT_LT(firstCall(kCertsSync), firstCall(kProductsPull)) << calledPaths();
  leaveTheSoldSheet(QStringLiteral("during-pull"));
  ASSERT_TRUE(waitUntil([&] { return databaseCount("SELECT COUNT(*) FROM products") == count + 1; }, 600000))
      << "the catalogue was not stored";

  // "Cobrar $…" double-clicked at 1024x700: one sale, and the sheet of the sale stays.
  resize(1024, 700);
  // The cart holds one bread in the light, two in the dark (the void question's bread is
  // kept).
  for (const bool dark : {false, true}) {
    const QString total = dark ? QStringLiteral("Cobrar $3.780") : QStringLiteral("Cobrar $1.890");
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    if (dark) themeAtPace(true);
    shot(QStringLiteral("counter-1024x700-") + mode);
    toCheckout(QStringLiteral("double-charge-") + mode);
    readIt();
    const int sales = callsTo(kCreateSale);
    const QRect charge = widgetShowing(total, QStringLiteral("CheckoutDialog"));
    ASSERT_TRUE(charge.isValid()) << "no \"" << total.toStdString() << "\" on the checkout";
    twoClicks(charge.center(), 150);
    ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateSale) > sales; }, 30000)) << "the double click charged nothing";
    shotChanged(QStringLiteral("double-charge-sold-") + mode);
    QThread::msleep(1500);
    EXPECT_EQ(callsTo(kCreateSale), sales + 1) << "a double click charged twice";
    EXPECT_FALSE(widgetShowing(QStringLiteral("Periféricos"), {}, 500).isValid()) << "the second press left the sale";
    shot(QStringLiteral("double-charge-after-") + mode);
    leaveTheSoldSheet(QStringLiteral("double-charge-") + mode);

    // "Anular venta" double-clicked: its question opens and stays.
    scan(QString::fromLatin1(kBreadBarcode));
    shotChanged(QStringLiteral("void-scanned-") + mode);
    readIt();
    const QRect voidSale = widgetShowing(QStringLiteral("Anular venta"));
    ASSERT_TRUE(voidSale.isValid()) << "no \"Anular venta\" with a line in the cart";
    twoClicks(voidSale.center(), 150);
    shotChanged(QStringLiteral("void-double-click-") + mode);
    QThread::msleep(800);
    shot(QStringLiteral("void-question-still-open-") + mode);
    readIt();
    key(QStringLiteral("Escape"));
    shotChanged(QStringLiteral("void-kept-") + mode);
  }
  themeAtPace(false);

  // The drawer opened, then closed with nothing counted: the question opens on "Volver a
  // contar", and Escape puts the keyboard back in the count.
  const auto drawerFromMenu = [&](const QString& name) {
    readIt();
    key(QStringLiteral("F10"));
    shotChanged(name + QStringLiteral("-menu"));
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")});
    shot(name + QStringLiteral("-menu-choice"), 1500);
    key(QStringLiteral("Return"));
    shotChanged(name + QStringLiteral("-page"));
    readIt();
  };
  drawerFromMenu(QStringLiteral("drawer-open"));
  type(QStringLiteral("20000"));
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("drawer-open-amount"));
  readIt();
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("drawer-opened"));
  drawerFromMenu(QStringLiteral("drawer-close"));
  key(QStringLiteral("Return"));  // nothing typed: on to "Cerrar caja"
  shot(QStringLiteral("drawer-close-empty-on-button"), 1500);
  readIt();
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("drawer-close-question"));
  readIt();
  const QRect recount = widgetShowing(QStringLiteral("Volver a contar"));
  EXPECT_TRUE(recount.isValid()) << "no \"Volver a contar\" in the question";
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("drawer-close-back-to-count"));
  readIt();
  type(QStringLiteral("7"));
  shotChanged(QStringLiteral("drawer-close-typed-in-the-count"));
  EXPECT_EQ(databaseCount("SELECT COUNT(*) FROM local_shifts WHERE closed_at IS NOT NULL"), 0)
      << "the drawer was closed";
  key(QStringLiteral("BackSpace"));
  readIt();
  key(QStringLiteral("Escape"));  // back to the counter, the drawer still open
  shotChanged(QStringLiteral("drawer-still-open-counter"));

  // Two facturas left pending: each refused, then the program killed.
  resize(1440, 900);
  serve(true);
  pendingFacturaThenKill(2, QStringLiteral("Despacho a domicilio"), QStringLiteral("pending-1"));
  if (HasFatalFailure()) return;
  pendingFacturaThenKill(2, QStringLiteral("Flete a bodega"), QStringLiteral("pending-2"));
  if (HasFatalFailure()) return;
  ASSERT_EQ(databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE status = 'pending'"), 2);

  // The Total with two pending facturas, in both sizes and themes.
  scan(QString::fromLatin1(kBreadBarcode));
  shotChanged(QStringLiteral("two-pending-1440x900-light"));
  resize(1024, 700);
  shot(QStringLiteral("two-pending-1024x700-light"));
  themeAtPace(true);
  shot(QStringLiteral("two-pending-1024x700-dark"));
  resize(1440, 900);
  shot(QStringLiteral("two-pending-1440x900-dark"));
  themeAtPace(false);

  // Two clicks 0.6 s apart on the first row's "Reintentar", with folios now: one factura.
  sii::LeaseFoliosResponse lease;
  lease.set_lease_id("lease-33-1");
  lease.set_caf_id("caf-33");
  lease.set_dte_code(33);
  lease.set_lease_start(1);
  lease.set_lease_end(100);
  lease.set_caf_b64(taxsign_test::base64(
      taxsign_test::makeCaf({.rut = kShopRut, .tipoDte = 33, .desde = 1, .hasta = 100}).bytes));
  lease.set_environment("production");
  serve(false, &lease);
  const QRect again = widgetShowing(QStringLiteral("Reintentar"), QStringLiteral("WaitingFacturasPanel"));
  ASSERT_TRUE(again.isValid()) << "no \"Reintentar\" on the pending row";
  const QImage beforeRetry = shot(QStringLiteral("retry-before"));
  twoClicks(again.center(), 600);
  ASSERT_TRUE(waitUntil([&] { return facturasIssued() >= 1; }, 30000)) << "nothing issued; calls:\n" << calledPaths();
  shotChanged(QStringLiteral("retry-issued"), beforeRetry);
  QThread::msleep(2000);
  EXPECT_EQ(facturasIssued(), 1) << "two presses for one row issued two facturas";
  EXPECT_EQ(databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE status = 'pending'"), 1);
  expectTheScannerSells(QStringLiteral("after-retry"));
  shot(QStringLiteral("one-pending-1440x900-light"));
  resize(1024, 700);
  shot(QStringLiteral("one-pending-1024x700-light"));
  themeAtPace(true);
  shot(QStringLiteral("one-pending-1024x700-dark"));
  themeAtPace(false);
  resize(1440, 900);
  shot(QStringLiteral("one-pending-1440x900-back"));

  // "Retirar" asks; two clicks 0.6 s apart open the question once and leave the row.
  readIt();
  const QRect drop = widgetShowing(QStringLiteral("Retirar"), QStringLiteral("WaitingFacturasPanel"));
  ASSERT_TRUE(drop.isValid()) << "no \"Retirar\" on the pending row";
  twoClicks(drop.center(), 600);
  shotChanged(QStringLiteral("withdraw-question"));
  QThread::msleep(1000);
  shot(QStringLiteral("withdraw-question-after-the-second-click"));
  EXPECT_EQ(databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE status = 'pending'"), 1)
      << "the second click withdrew the draft";
  readIt();
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("withdraw-kept"));
  expectTheScannerSells(QStringLiteral("after-the-withdrawal-question"));
  // The selling screen's pending buttons take no keyboard (it stays in the code field):
  // Enter Enter on "Retirar" is the manual invoice's, held by its own test.
}

}  // namespace
}  // namespace morvia::test::counter_walk
