// The request factories: the fixed values they put on the wire whatever the caller has.
#include "core/grpc/requests/catalog_requests.h"
#include "core/grpc/requests/commitment_requests.h"
#include "core/grpc/requests/customer_requests.h"
#include "core/grpc/requests/notification_requests.h"
#include "core/grpc/requests/purchase_requests.h"
#include "core/grpc/requests/report_requests.h"
#include "core/grpc/requests/service_requests.h"
#include "core/grpc/requests/stock_count_requests.h"
#include "core/grpc/requests/stock_requests.h"
#include "core/grpc/requests/tax_authority_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace morvia;

namespace {

// Checks the request factories without any server or channel. The first test serialises requests
// built from default or minimal arguments and compares the raw bytes, which pins both the value
// and the tag it travels under. The tests after it fill the arguments and read the messages back
// through their accessors, to show that caller values land in the right fields and that the fixed
// ones stay as they are. The tests share no state, so they can run in any order.
TEST(RequestFactories, FixedValuesAreEncodedUnderTheirTags) {
  struct Case {
    // Printed when a row fails, since the bytes alone would not tell which request differs.
    const char* name;
    // Serialised while the table is built, so a row holds plain bytes and requests of different
    // message types fit in one array.
    std::string bytes;
    // Built with an explicit length because the bytes may contain zeros: the double 19.0 starts
    // with six of them, and a plain C string would end at the first.
    std::string expected;
  };
  // Each field starts with a key byte, the tag shifted left by three plus the wire type: 0 for
  // varints, 1 for eight-byte values, 2 for texts. So 0x12 is tag 2 as text and 0x20 is tag 4 as
  // varint. Numbers above 127 take several bytes, low seven bits first: 200 is c8 01, that is 72 +
  // 128. Literals are split after an escape, as in "\x01" "d", because a hex escape would
  // otherwise swallow the letters and digits that follow it.
  const Case cases[] = {
      // tag 2 "*"
      {"ListCategoriesRequest", requests::listCategories().SerializeAsString(), std::string("\x12\x01*", 3)},
      // tag 2 true, tag 3 50; tag 1 never written
      {"ListNotificationsRequest", requests::listNotifications().SerializeAsString(), std::string("\x10\x01\x18\x32", 4)},
      // tags 1 and 2 empty (not written), tag 3 page 1, tag 4 page size 50
      {"ListStockCountsRequest", requests::listStockCounts({}).SerializeAsString(), std::string("\x18\x01\x20\x32", 4)},
      // tag 4 page 1, tag 5 page size 50
      {"ListStockRequest", requests::listStock({}).SerializeAsString(), std::string("\x20\x01\x28\x32", 4)},
      // tag 4 page 1; the page size is the caller's (0 is not written)
      {"ListMovementsRequest", requests::listMovements({}).SerializeAsString(), std::string("\x20\x01", 2)},
      // tag 3 page 1
      {"ListCustomersRequest", requests::listCustomers({}).SerializeAsString(), std::string("\x18\x01", 2)},
      // tag 2 device, tag 4 environment; the code (tag 3) is 0, never written
      {"ListDeviceLeasesRequest",
       requests::listDeviceLeases({.deviceId = QStringLiteral("d"), .environment = QStringLiteral("e")}).SerializeAsString(),
       std::string("\x12\x01" "d" "\x22\x01" "e", 6)},
      // tag 5 "issued"; the time of issue (tag 7) never written
      {"SiiDteItem", requests::siiDteItem({}).SerializeAsString(), std::string("\x2a\x06" "issued", 8)},
      // tag 4 code 39
      {"IssueBoletaOnlineRequest", requests::issueBoletaOnline({}).SerializeAsString(), std::string("\x20\x27", 2)},
      // tag 5 module width 2, tag 6 module height 6
      {"GetBoletaTimbreRequest", requests::getBoletaTimbre({}).SerializeAsString(), std::string("\x28\x02\x30\x06", 4)},
      // tag 4 "80mm"
      {"RenderBoletaPdfRequest", requests::renderBoletaPdf({}).SerializeAsString(), std::string("\x22\x04" "80mm", 6)},
      // tag 2 "production"
      {"ListTerminalLeasesRequest", requests::listTerminalLeases().SerializeAsString(),
       std::string("\x12\x0a" "production", 12)},
      // tag 8 the caller's page (first by default), tag 9 page size 50
      {"ListSalesRequest", requests::listSales({}).SerializeAsString(), std::string("\x40\x01\x48\x32", 4)},
      {"ListSalesRequest page 3", requests::listSales({.page = 3}).SerializeAsString(),
       std::string("\x40\x03\x48\x32", 4)},
      // tag 6 limit 50
      {"ListProductSalesRequest", requests::listProductSales({}).SerializeAsString(), std::string("\x30\x32", 2)},
      // tag 5 limit 50
      {"ListUnsoldProductsRequest", requests::listUnsoldProducts({}).SerializeAsString(), std::string("\x28\x32", 2)},
      // tag 5 limit 50; offset 0 not written
      {"ListCashSessionsRequest", requests::listCashSessions({}).SerializeAsString(), std::string("\x28\x32", 2)},
      // tag 3 page 1, tag 4 page size 80; tags 1 and 5 never written
      {"ListServicesRequest", requests::listServices({}).SerializeAsString(), std::string("\x18\x01\x20\x50", 4)},
      // tag 6 the double 19.0
      {"CreateServiceRequest", requests::createService({}).SerializeAsString(),
       std::string("\x31\x00\x00\x00\x00\x00\x00\x33\x40", 9)},
      // tag 3 the name only: the tax rate (tag 6) is 0 and tags 1 and 12 never appear
      {"CreateProductRequest", requests::createProduct({.name = QStringLiteral("N")}).SerializeAsString(),
       std::string("\x1a\x01" "N", 3)},
      // tag 1 id, tag 8 active; the tax rate 0
      {"UpdateProductRequest", requests::updateProduct({.id = QStringLiteral("p")}).SerializeAsString(),
       std::string("\x0a\x01" "p" "\x40\x01", 5)},
      // tag 5 page 1, tag 6 page size 50
      {"ListPurchasesRequest", requests::listPurchases({}).SerializeAsString(), std::string("\x28\x01\x30\x32", 4)},
      // tag 3 page 1
      {"ListSuppliersRequest", requests::listSuppliers({}).SerializeAsString(), std::string("\x18\x01", 2)},
      // tag 3 page 1, tag 4 page size 200; no search
      {"ListCommitmentsRequest", requests::listCommitments().SerializeAsString(), std::string("\x18\x01\x20\xc8\x01", 5)},
      // tag 5 page 1, tag 6 page size 50; no dates
      {"ListPayablesRequest", requests::listPayables({}).SerializeAsString(), std::string("\x28\x01\x30\x32", 4)},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. Comparing whole
  // strings also catches a field that is written but should not be, which a check of single
  // accessors would miss.
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;
}

// Here the caller's values and the factory's own meet in one message: filters, ids, notes and
// tokens come from the arguments, while page numbers and the platform are filled in without being
// asked for.
TEST(RequestFactories, CallerValuesGoWhereTheyBelong) {
  // Designated initialisers must follow the order in which the argument struct declares its
  // members, so reordering that struct breaks these calls at compile time.
  const auto counts = requests::listStockCounts({.storeId = QStringLiteral("st-1"), .status = QStringLiteral("open")});
  EXPECT_EQ(counts.store_id(), "st-1");
  EXPECT_EQ(counts.status(), "open");
  // Giving filters does not disturb the paging: the values are the same 1 and 50 that the empty
  // arguments produce in the byte table.
  EXPECT_EQ(counts.page(), 1);
  EXPECT_EQ(counts.page_size(), 50);

  // The locations are given as b, a on purpose: sorted input would pass even if the factory sorted
  // the list.
  const auto created = requests::createStockCount({.storeId = QStringLiteral("st-1"),
                                                   .locationIds = {QStringLiteral("b"), QStringLiteral("a")},
                                                   .notes = QStringLiteral("cierre de mes")});
  // The size is asserted, not just expected, because reading an element past the end of a repeated
  // field is not allowed.
  ASSERT_EQ(created.location_ids_size(), 2);
  EXPECT_EQ(created.location_ids(0), "b") << "in the caller's order";
  EXPECT_EQ(created.location_ids(1), "a");
  EXPECT_EQ(created.notes(), "cierre de mes");

  // The page size is the caller's here, 20, unlike the stock counts above where it is fixed; the
  // page is still 1 although the arguments do not name it.
  const auto products = requests::listProducts({.search = QStringLiteral("pan"), .pageSize = 20});
  EXPECT_EQ(products.search(), "pan");
  EXPECT_EQ(products.page(), 1);
  EXPECT_EQ(products.page_size(), 20);

  // Only the token is passed in; the platform text is supplied by the factory.
  const auto push = requests::registerPushToken(QStringLiteral("tok"));
  EXPECT_EQ(push.token(), "tok");
  EXPECT_EQ(push.platform(), "macos");
}

TEST(RequestFactories, ProductFormGoesInFullWithTheTaxRateZero) {
  // Each member differs from the empty, zero or false default, so a field the factory forgets to
  // copy shows up as a failed check. A new form member needs a value here and a line in expectForm
  // to be covered.
  const requests::ProductFormArgs form{.sku = QStringLiteral("SKU-1"),
                                       .name = QStringLiteral("Queso"),
                                       .barcode = QStringLiteral("780"),
                                       .unitPriceCents = 119000,
                                       .categoryId = QStringLiteral("c-1"),
                                       .saleType = QStringLiteral("weight"),
                                       .priceUnit = QStringLiteral("kg"),
                                       .stockUnit = QStringLiteral("g"),
                                       .minSaleQty = 0.25,
                                       .netPriceCents = 100000,
                                       .isTaxExempt = true,
                                       .costCents = 50000,
                                       .isPack = true,
                                       .packItems = {{QStringLiteral("b"), 2}, {QStringLiteral("a"), 0.5}},
                                       .imagePath = QStringLiteral("img/1.png"),
                                       .saleUnit = QStringLiteral("g"),
                                       .scalePlu = QStringLiteral("42"),
                                       .isPinned = true,
                                       .brandId = QStringLiteral("br-1")};
  // The prices in the form differ by 19 percent (100000 net, 119000 with it), yet the expected
  // rate is 0: the factory does not work a rate out from them.
  const auto created = requests::createProduct(form);
  // The form is nested under fields and copied into the flat message next to id and active. Active
  // is set to false explicitly because it is true when left out, as the UpdateProductRequest row
  // of the byte table shows.
  const auto updated = requests::updateProduct({.id = QStringLiteral("p-1"), .active = false, .fields = form});
  EXPECT_EQ(updated.id(), "p-1");
  EXPECT_FALSE(updated.active());
  // Both carry the form the same way.
  auto expectForm = [](const auto& r, const char* which) {
    // Both messages run through the same lines, so a failure's line number would not say which one
    // broke; the trace adds "create" or "update" to the report.
    SCOPED_TRACE(which);
    EXPECT_EQ(r.tax_rate_pct(), 0.0);
    EXPECT_EQ(r.sku(), "SKU-1");
    EXPECT_EQ(r.name(), "Queso");
    EXPECT_EQ(r.barcode(), "780");
    EXPECT_EQ(r.unit_price_cents(), 119000);
    EXPECT_EQ(r.category_id(), "c-1");
    EXPECT_EQ(r.sale_type(), "weight");
    EXPECT_EQ(r.price_unit(), "kg");
    EXPECT_EQ(r.stock_unit(), "g");
    // Exact comparison of doubles works here because 0.25, 0.5 and 2 have exact binary forms; a
    // value such as 0.1 would also match only if it were never rounded on the way.
    EXPECT_EQ(r.min_sale_qty(), 0.25);
    EXPECT_EQ(r.net_price_cents(), 100000);
    EXPECT_TRUE(r.is_tax_exempt());
    EXPECT_EQ(r.cost_cents(), 50000);
    EXPECT_TRUE(r.is_pack());
    // A failed ASSERT leaves only this lambda, so a create request with the wrong number of items
    // skips its remaining checks but the update request is still examined.
    ASSERT_EQ(r.pack_items_size(), 2);
    EXPECT_EQ(r.pack_items(0).product_id(), "b") << "in form order";
    EXPECT_EQ(r.pack_items(0).quantity(), 2.0);
    EXPECT_EQ(r.pack_items(1).product_id(), "a");
    EXPECT_EQ(r.pack_items(1).quantity(), 0.5);
    EXPECT_EQ(r.image_path(), "img/1.png");
    EXPECT_EQ(r.sale_unit(), "g");
    EXPECT_EQ(r.scale_plu(), "42");
    EXPECT_TRUE(r.is_pinned());
    EXPECT_EQ(r.brand_id(), "br-1");
  };
  // The two messages are different types with equally named accessors, which is why the lambda
  // takes its argument as auto.
  expectForm(created, "create");
  expectForm(updated, "update");
}

// A new purchase and an update treat the invoice dates differently: the create call names neither
// and must yield both empty, while the update carries the due date it was given.
TEST(RequestFactories, PurchasesSendTheirInvoiceDatesOnlyWhereTheCallerMayFillThem) {
  // The two lines fill different members, so values leaking from one line into the next would
  // show. They are also listed as p-2, p-1, which reveals any sorting by product.
  const std::vector<requests::PurchaseLineArgs> lines{
      {.productId = QStringLiteral("p-2"), .qtyOrdered = 3, .qtyReceived = 1, .costCents = 900},
      {.productId = QStringLiteral("p-1"), .qtyOrdered = 1.5, .weightUnit = QStringLiteral("kg")}};
  const auto created = requests::createPurchase({.storeId = QStringLiteral("st-1"),
                                                 .supplierId = QStringLiteral("su-1"),
                                                 .createdBy = QStringLiteral("u-1"),
                                                 .orderedAt = QStringLiteral("2026-03-01T12:00:00.000Z"),
                                                 .items = lines,
                                                 .invoiceAmountCents = 5000});
  EXPECT_EQ(created.store_id(), "st-1");
  EXPECT_EQ(created.supplier_id(), "su-1");
  EXPECT_EQ(created.created_by(), "u-1");
  EXPECT_EQ(created.ordered_at(), "2026-03-01T12:00:00.000Z");
  EXPECT_EQ(created.invoice_amount_cents(), 5000);
  // The invoice amount is sent at creation, but the two dates stay empty beside it, so an amount
  // does not bring a made-up date along.
  EXPECT_EQ(created.invoice_due_date(), "");
  EXPECT_EQ(created.invoice_paid_at(), "");
  // Guards the indexed reads below, which need both items to be present.
  ASSERT_EQ(created.items_size(), 2);
  EXPECT_EQ(created.items(0).product_id(), "p-2") << "in the order's order";
  EXPECT_EQ(created.items(0).qty_received(), 1.0);
  EXPECT_EQ(created.items(0).cost_cents(), 900);
  EXPECT_EQ(created.items(1).weight_unit(), "kg");

  // Reuses the same lines to show that an update also carries its items, here even with the status
  // "cancelled".
  const auto updated = requests::updatePurchase({.id = QStringLiteral("po-1"),
                                                 .status = QStringLiteral("cancelled"),
                                                 .items = lines,
                                                 .invoiceDueDate = QStringLiteral("2026-04-01")});
  EXPECT_EQ(updated.id(), "po-1");
  EXPECT_EQ(updated.status(), "cancelled");
  EXPECT_EQ(updated.invoice_due_date(), "2026-04-01");
  // The dates are independent of each other: setting the due date to 2026-04-01 leaves the paid
  // date empty.
  EXPECT_EQ(updated.invoice_paid_at(), "");
  EXPECT_EQ(updated.items_size(), 2);

  // Converts one line on its own, outside any purchase, to check a member that was left out: the
  // notes arrive as an empty text while the quantity 3 arrives as a double.
  const auto line = requests::purchaseLine(lines[0]);
  EXPECT_EQ(line.notes(), "");
  EXPECT_EQ(line.qty_ordered(), 3.0);
}

// Revisits requests from the byte table with the arguments filled in, so that the fixed values
// there are not mistaken for the whole message.
TEST(RequestFactories, CallerValuesOfTheFixedValueRequestsGoUnderTheirFields) {
  // Boleta lines are handed over as finished protobuf messages, not as argument structs, so the
  // caller sets their fields itself.
  sii::OnlineBoletaLine first;
  first.set_name("Pan");
  sii::OnlineBoletaLine second;
  second.set_name("Leche");
  const auto boleta = requests::issueBoletaOnline({.deviceId = QStringLiteral("d-1"),
                                                   .saleLocalId = QStringLiteral("s-1"),
                                                   .environment = QStringLiteral("certification"),
                                                   .lines = {first, second}});
  EXPECT_EQ(boleta.device_id(), "d-1");
  EXPECT_EQ(boleta.sale_local_id(), "s-1");
  EXPECT_EQ(boleta.environment(), "certification");
  // The count must hold before the lines are read by index; their order is the order in which the
  // caller listed them.
  ASSERT_EQ(boleta.lines_size(), 2);
  EXPECT_EQ(boleta.lines(0).name(), "Pan");
  EXPECT_EQ(boleta.lines(1).name(), "Leche");

  // The code is the caller's for this item, whereas issueBoletaOnline writes 39 by itself even for
  // empty arguments.
  const auto dte = requests::siiDteItem({.deviceId = QStringLiteral("d-1"),
                                         .dteCode = 39,
                                         .folio = 120,
                                         .saleLocalId = QStringLiteral("s-1"),
                                         .dteXml = QStringLiteral("<DTE/>"),
                                         .internalCode = 77});
  EXPECT_EQ(dte.dte_code(), 39);
  EXPECT_EQ(dte.folio(), 120);
  EXPECT_EQ(dte.dte_xml(), "<DTE/>");
  EXPECT_EQ(dte.internal_code(), 77);
  // Even an otherwise filled item leaves the time of issue empty, so that is not merely an effect
  // of the empty arguments in the byte table.
  EXPECT_TRUE(dte.issued_at().empty());

  // The columns and the code come from the caller; the module width and height are the fixed 2 and
  // 6 checked in the byte table.
  const auto timbre = requests::getBoletaTimbre({.saleLocalId = QStringLiteral("s-1"), .dteCode = 39, .columns = 48});
  EXPECT_EQ(timbre.columns(), 48);
  EXPECT_EQ(timbre.dte_code(), 39);

  // The store and both dates sit in a nested period in the arguments but end up as direct fields
  // of the message.
  const auto sales = requests::listSales({.period = {.storeId = QStringLiteral("st-1"),
                                                     .from = QStringLiteral("2026-01-01"),
                                                     .to = QStringLiteral("2026-01-31")},
                                          .search = QStringLiteral("pan"),
                                          .paymentMethod = QStringLiteral("cash"),
                                          .onlyDiscounted = true});
  EXPECT_EQ(sales.store_id(), "st-1");
  EXPECT_EQ(sales.from(), "2026-01-01");
  EXPECT_EQ(sales.to(), "2026-01-31");
  EXPECT_EQ(sales.payment_method(), "cash");
  EXPECT_TRUE(sales.only_discounted());

  // The dates "a" and "b" are no dates at all: the factory passes the texts through without
  // parsing them, so the format is up to the caller.
  const auto movements = requests::listMovements({.storeId = QStringLiteral("st-1"),
                                                  .productId = QStringLiteral("p-1"),
                                                  .pageSize = 20,
                                                  .movementType = QStringLiteral("sale"),
                                                  .dateFrom = QStringLiteral("a"),
                                                  .dateTo = QStringLiteral("b")});
  EXPECT_EQ(movements.page(), 1);
  // With 20 given the size is sent; with the default 0 it is left off the wire, as the byte table
  // shows.
  EXPECT_EQ(movements.page_size(), 20);
  EXPECT_EQ(movements.product_id(), "p-1");
  EXPECT_EQ(movements.date_to(), "b");

  // Like a product update, the service's own fields are nested and active must be switched off
  // explicitly.
  const auto service = requests::updateService(
      {.id = QStringLiteral("sv-1"), .active = false, .fields = {.name = QStringLiteral("Corte"), .minDurationHours = 1.5}});
  EXPECT_EQ(service.id(), "sv-1");
  EXPECT_FALSE(service.active());
  // The rate is 19 on an update as it is on creation, unlike products, which send 0.
  EXPECT_EQ(service.tax_rate_pct(), 19.0);
  EXPECT_EQ(service.min_duration_hours(), 1.5);

  const auto customers = requests::listCustomers(
      {.search = QStringLiteral("ana"), .pageSize = 30, .clientType = QStringLiteral("company")});
  EXPECT_EQ(customers.page_size(), 30);
  EXPECT_EQ(customers.client_type(), "company");
  // The status is passed directly here instead of inside an argument struct.
  EXPECT_EQ(requests::listPayables(QStringLiteral("overdue")).status(), "overdue");
}

}  // namespace
