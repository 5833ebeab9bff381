// The real program end to end for purchases: the bakery's owner registers a supplier,
// orders bread and milk from it, receives all the bread and half the milk with the
// supplier's invoice, and finds that invoice among the payables. The server moves on as
// the walk does (the routes file is written again at each step); what it received is
// read back from its calls. The list, the editor and the reception are shot at both
// sizes and in both themes.

#include "end_to_end_fixture.h"

#include "proto/commitment.pb.h"
#include "proto/purchase.pb.h"
#include "proto/stock.pb.h"
#include "proto/supplier.pb.h"

namespace morvia::test {
namespace {

const char* const kCreateSupplier = "/supplier.SupplierService/CreateSupplier";
const char* const kGetPurchase = "/purchase.PurchaseService/GetPurchase";
const char* const kCreatePurchase = "/purchase.PurchaseService/CreatePurchase";
const char* const kUpdatePurchase = "/purchase.PurchaseService/UpdatePurchase";
const char* const kListPayables = "/commitment.CommitmentService/ListPayables";

// The supplier form's name field, in its dialog over a 1440x900 window.
constexpr QPoint kSupplierName(719, 162);
// The order editor in its dialog over a 1440x900 window: the supplier box, the product
// field and the quantity beside it, the bottom bar's primary button ("Continuar",
// "Guardar orden").
constexpr QPoint kSupplierBox(720, 208);
constexpr QPoint kProductField(640, 208);
constexpr QPoint kPendingQuantity(910, 208);
constexpr QPoint kEditorPrimary(1040, 832);
// The first order card at 1440x900: its body and its "Recibir".
constexpr QPoint kFirstCard(500, 272);
constexpr QPoint kCardReceive(1290, 272);
// The reception in its dialog over a 1440x900 window: the location, the invoice's
// number, amount and payment date, the first line's received quantity, "Confirmar
// recepción", and the confirmation's "Confirmar".
constexpr QPoint kLocationBox(715, 195);
constexpr QPoint kInvoiceReference(715, 371);
constexpr QPoint kInvoiceAmount(572, 459);
constexpr QPoint kInvoiceDue(837, 459);
constexpr QPoint kFirstReceived(491, 633);
constexpr QPoint kConfirmReception(909, 819);
constexpr QPoint kConfirmYes(872, 549);

// How far the purchase has gone on the server.
enum class Stage { nothing, supplier, ordered, received };

class PurchasesEndToEnd : public EndToEnd {
 protected:
  // The order of bread (40) and milk (24) as the server holds it at `stage`: after the
  // reception all the bread and 12 of the milk are in, with invoice F-2041.
  static purchase::PurchaseDetail order(Stage stage) {
    const bool received = stage == Stage::received;
    purchase::PurchaseDetail d;
    auto* s = d.mutable_summary();
    s->set_id("po-1");
    s->set_org_id("org-1");
    s->set_store_id("s-1");
    s->set_store_name("Casa Matriz");
    s->set_supplier_id("sup-1");
    s->set_supplier_name("Distribuidora Sur");
    s->set_purchase_number("OC-0001");
    s->set_status(received ? "partial" : "pending");
    s->set_item_count(2);
    s->set_ordered_at("2026-12-15T10:00:00Z");
    s->set_created_by("u-1");
    if (received) {
      s->set_total_cents(4440000);
      s->set_reference("F-2041");
      s->set_invoice_due_date("2027-01-15");
      s->set_invoice_amount_cents(4440000);
    }
    for (const auto& [id, name, qty, got] : {std::tuple{"p-pan", "Pan amasado", 40, 40},
                                             std::tuple{"p-leche", "Leche entera 1 L", 24, 12}}) {
      auto* item = d.add_items();
      item->set_id(std::string("line-") + id);
      item->set_product_id(id);
      item->set_product_name(name);
      item->set_product_sku(std::string("SKU-") + id);
      item->set_qty_ordered(qty);
      item->set_qty_received(received ? got : 0);
    }
    return d;
  }

  void serve(Stage stage) {
    supplier::SupplierItem sur;
    sur.set_id("sup-1");
    sur.set_org_id("org-1");
    sur.set_name("Distribuidora Sur");
    sur.set_tax_id("76543210-3");
    sur.set_email("ventas@dsur.cl");
    sur.set_active(true);
    supplier::ListSuppliersResponse suppliers;
    if (stage != Stage::nothing) *suppliers.add_suppliers() = sur;
    suppliers.set_total(suppliers.suppliers_size());
    supplier::SupplierResponse created;
    *created.mutable_supplier() = sur;

    const purchase::PurchaseDetail detail = order(stage);
    purchase::ListPurchasesResponse purchases;
    if (stage == Stage::ordered || stage == Stage::received) *purchases.add_purchases() = detail.summary();
    purchases.set_total(purchases.purchases_size());
    purchase::PurchaseDetailResponse loaded;
    *loaded.mutable_purchase() = detail;
    purchase::PurchaseResponse saved;
    *saved.mutable_purchase() = order(stage == Stage::received ? Stage::received : Stage::ordered);

    stock::ListLocationsResponse locations;
    auto* warehouse = locations.add_locations();
    warehouse->set_id("loc-bod");
    warehouse->set_store_id("s-1");
    warehouse->set_name("Bodega");
    warehouse->set_code("BOD");
    warehouse->set_type("warehouse");
    warehouse->set_active(true);

    commitment::ListPayablesResponse payables;
    if (stage == Stage::received) {
      auto* p = payables.add_payables();
      p->set_purchase_id("po-1");
      p->set_purchase_number("OC-0001");
      p->set_supplier_id("sup-1");
      p->set_supplier_name("Distribuidora Sur");
      p->set_reference("F-2041");
      p->set_due_date("2027-01-15");
      p->set_amount_cents(4440000);
      payables.set_total(1);
      payables.set_total_cents(4440000);
    }

    extraRoutes = route(kListSuppliers, 0, {}, &suppliers) + route(kCreateSupplier, 0, {}, &created) +
                  route(kListPurchases, 0, {}, &purchases) + route(kGetPurchase, 0, {}, &loaded) +
                  route(kCreatePurchase, 0, {}, &saved) + route(kUpdatePurchase, 0, {}, &saved) +
                  route(kLocations, 0, {}, &locations) + route(kListPayables, 0, {}, &payables);
    writeRoutes(routes(true));
  }

  // Shoots the screen as it is at 1024x700 and back at 1440x900.
  void bothSizes(const QString& name) {
    resize(1024, 700);
    shot(name + QStringLiteral("-1024x700"));
    resize(1440, 900);
    shot(name + QStringLiteral("-1440x900"));
  }
};

TEST_F(PurchasesEndToEnd, ASupplierAnOrderOfTwoProductsAPartialReceptionWithItsInvoiceAndThePayable) {
  startServer();
  serve(Stage::nothing);
  QImage home;
  openHome(home);
  if (HasFatalFailure()) return;

  // The purchases module opens on its orders: none yet. Then its suppliers: none either.
  click(homeCard(QStringLiteral("Compras")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListPurchases) >= 1; }, 20000)) << "the orders were not asked for";
  shotChanged(QStringLiteral("orders-empty-1440x900"), home);
  click(menuRow(QStringLiteral("Proveedores")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListSuppliers) >= 1; }, 20000)) << "the suppliers were not asked for";
  shotChanged(QStringLiteral("suppliers-empty-1440x900"));

  // "Nuevo proveedor": its name, RUT and e-mail, then "Crear proveedor".
  // The fields follow in order from the name, and "Crear proveedor" after the phone and
  // the address.
  click(kNewInBar);
  shotChanged(QStringLiteral("supplier-form"));
  click(kSupplierName);
  type(QStringLiteral("Distribuidora Sur"));
  key(QStringLiteral("Tab"));
  type(QStringLiteral("76.543.210-3"));
  keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
  type(QStringLiteral("ventas@dsur.cl"));
  shot(QStringLiteral("supplier-form-filled"), 1500);
  serve(Stage::supplier);
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateSupplier) == 1; }, 20000)) << "the supplier was not created";
  supplier::CreateSupplierRequest supplierSent;
  ASSERT_TRUE(supplierSent.ParseFromString(requestsTo(kCreateSupplier).back().toStdString()));
  EXPECT_EQ(supplierSent.name(), "Distribuidora Sur");
  EXPECT_EQ(supplierSent.tax_id(), "76.543.210-3") << "as typed";
  EXPECT_EQ(supplierSent.email(), "ventas@dsur.cl");
  const QImage suppliers = shotChanged(QStringLiteral("suppliers-one-1440x900"));

  // Back on the orders, "Nueva orden": the supplier, then bread and milk from the
  // product search, then the summary and "Guardar orden".
  click(menuRow(QStringLiteral("Órdenes")));
  shotChanged(QStringLiteral("orders-again"), suppliers);
  click(kNewInBar);
  shotChanged(QStringLiteral("editor-order-step-1440x900"));
  click(kSupplierBox);
  shot(QStringLiteral("editor-supplier-popup"), 1500);
  keys({QStringLiteral("Down"), QStringLiteral("Return")});
  shot(QStringLiteral("editor-supplier-chosen"), 1500);
  click(kEditorPrimary);  // "Continuar"
  shotChanged(QStringLiteral("editor-products-empty"));
  for (const auto& [search, qty] : {std::pair{QStringLiteral("pan"), QStringLiteral("40")},
                                    std::pair{QStringLiteral("leche"), QStringLiteral("24")}}) {
    click(kProductField);
    shotChanged(QStringLiteral("product-sheet-") + search);
    type(search);
    shotChanged(QStringLiteral("product-sheet-found-") + search);
    key(QStringLiteral("Return"));  // the highlighted product
    shotChanged(QStringLiteral("product-picked-") + search);
    click(kPendingQuantity);
    key(QStringLiteral("ctrl+a"));
    type(qty);
    key(QStringLiteral("Return"));  // adds the line
    shotChanged(QStringLiteral("product-added-") + search);
  }
  bothSizes(QStringLiteral("editor-products-two"));
  serve(Stage::ordered);
  click(kEditorPrimary);  // "Continuar": the order is created
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreatePurchase) == 1; }, 20000)) << "the order was not created";
  purchase::CreatePurchaseRequest orderSent;
  ASSERT_TRUE(orderSent.ParseFromString(requestsTo(kCreatePurchase).back().toStdString()));
  EXPECT_EQ(orderSent.store_id(), "s-1");
  EXPECT_EQ(orderSent.supplier_id(), "sup-1");
  EXPECT_EQ(orderSent.created_by(), "u-1");
  ASSERT_EQ(orderSent.items_size(), 2);
  EXPECT_EQ(orderSent.items(0).product_id(), "p-pan");
  EXPECT_EQ(orderSent.items(0).qty_ordered(), 40);
  EXPECT_EQ(orderSent.items(1).product_id(), "p-leche");
  EXPECT_EQ(orderSent.items(1).qty_ordered(), 24);
  bothSizes(QStringLiteral("editor-summary"));
  const QImage summary = lastShot;
  click(kEditorPrimary);  // "Guardar orden"
  ASSERT_TRUE(waitUntil([&] { return callsTo(kUpdatePurchase) == 1; }, 20000)) << "the order was not saved";
  const QImage orders = shotChanged(QStringLiteral("orders-one-1440x900"), summary);
  resize(1024, 700);
  shot(QStringLiteral("orders-one-1024x700"));
  resize(1440, 900);

  // The order's card opens its editor, in the light and the dark theme.
  for (const bool dark : {false, true}) {
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    if (dark) {
      theme(true);
      shotChanged(QStringLiteral("orders-one-dark-1440x900"));
      resize(1024, 700);
      shot(QStringLiteral("orders-one-dark-1024x700"));
      resize(1440, 900);
    }
    const int loads = callsTo(kGetPurchase);
    const QImage list = shot(QStringLiteral("orders-before-card-") + mode);
    click(kFirstCard);
    ASSERT_TRUE(waitUntil([&] { return callsTo(kGetPurchase) > loads; }, 20000)) << mode.toStdString() << ": no editor";
    const QImage editor = shotChanged(QStringLiteral("editor-existing-1440x900-") + mode, list);
    EXPECT_GT(difference(list, editor), 0.05) << mode.toStdString() << ": the editor did not open";
    resize(1024, 700);
    shot(QStringLiteral("editor-existing-1024x700-") + mode);
    resize(1440, 900);
    key(QStringLiteral("Escape"));
    shotChanged(QStringLiteral("orders-after-editor-") + mode);
  }
  theme(false);
  shotChanged(QStringLiteral("orders-light-again"));

  // "Recibir" on the card: the warehouse, the supplier's invoice with its amount and
  // payment date, costs for both lines and 12 of the 24 milks.
  click(kCardReceive);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kLocations) >= 1; }, 20000)) << "the locations were not asked for";
  shotChanged(QStringLiteral("reception-1440x900"));
  click(kLocationBox);
  shot(QStringLiteral("reception-location-popup"), 1500);
  keys({QStringLiteral("Down"), QStringLiteral("Return")});
  click(kInvoiceReference);
  type(QStringLiteral("F-2041"));
  click(kInvoiceAmount);
  type(QStringLiteral("44400"));
  click(kInvoiceDue);
  shotChanged(QStringLiteral("reception-due-date-picker"));
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("reception-due-date"));
  // The lines by Tab: received, cost, sale price of the bread, then the milk's.
  click(kFirstReceived);
  key(QStringLiteral("Tab"));
  key(QStringLiteral("ctrl+a"));
  type(QStringLiteral("900"));
  keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
  key(QStringLiteral("ctrl+a"));
  type(QStringLiteral("12"));
  key(QStringLiteral("Tab"));
  key(QStringLiteral("ctrl+a"));
  type(QStringLiteral("700"));
  shot(QStringLiteral("reception-lines-filled"), 1500);
  bothSizes(QStringLiteral("reception-with-invoice"));
  click(kConfirmReception);
  const QImage confirmation = shotChanged(QStringLiteral("reception-confirmation"));
  serve(Stage::received);
  click(kConfirmYes);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kUpdatePurchase) == 2; }, 20000)) << "the reception was not sent";
  purchase::UpdatePurchaseRequest receptionSent;
  ASSERT_TRUE(receptionSent.ParseFromString(requestsTo(kUpdatePurchase).back().toStdString()));
  EXPECT_EQ(receptionSent.id(), "po-1");
  EXPECT_EQ(receptionSent.reference(), "F-2041");
  ASSERT_EQ(receptionSent.items_size(), 2);
  EXPECT_EQ(receptionSent.items(0).qty_received(), 40);
  EXPECT_EQ(receptionSent.items(1).qty_received(), 12);
  EXPECT_EQ(receptionSent.items(0).location_id(), "loc-bod");
  EXPECT_EQ(receptionSent.invoice_amount_cents(), 4440000);
  EXPECT_FALSE(receptionSent.invoice_due_date().empty()) << "a payable needs its payment date";
  const QImage partial = shotChanged(QStringLiteral("orders-partial-1440x900"), confirmation);
  EXPECT_GT(difference(orders, partial), 0.001) << "the card did not turn partial";

  // The invoice among the payables: "Inicio", "Compromisos", "Por pagar".
  click(menuRow(QStringLiteral("Inicio")));
  const QImage homeAgain = shotChanged(QStringLiteral("home-again"), partial);
  click(homeCard(QStringLiteral("Compromisos")));
  shotChanged(QStringLiteral("commitments"), homeAgain);
  click(menuRow(QStringLiteral("Por pagar")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListPayables) >= 1; }, 20000)) << "the payables were not asked for";
  shotChanged(QStringLiteral("payables-1440x900"));
  resize(1024, 700);
  shot(QStringLiteral("payables-1024x700"));
}

}  // namespace
}  // namespace morvia::test
