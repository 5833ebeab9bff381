// The purchase client against the loopback test server: every field of the requests it
// sends, the answers it maps, and the exception of each refusal.
#include "core/session/api_clients.h"
#include "features/purchases/data/purchase_grpc_datasource.h"
#include "features/purchases/domain/purchase_exception.h"
#include "grpc/grpc_test_server.h"
#include "purchase_messages.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// The test server files its replies and its recorded calls under the full gRPC path, so each test
// appends the method name: "/purchase.PurchaseService/" plus "ListPurchases".
const std::string kPurchasePath = "/purchase.PurchaseService/";

// The server is declared before the client because the client's initializer calls
// server.channel(), and members are built in declaration order. They go in reverse order, so the
// client is destroyed while its server still exists.
class PurchaseClientTest : public ::testing::Test {
 protected:
  GrpcTestServer server;
  PurchaseGrpcDatasource client{std::make_shared<ApiClients>(server.channel(), InterceptorList{})};

  // Takes the newest recorded call, so a test that calls a method twice reads the second request.
  // It uses EXPECT because a fatal assertion cannot be used in a function that returns a value;
  // with no call recorded it returns an empty request and the field checks after it fail too.
  template <class Request>
  Request last(const std::string& method) {
    const auto calls = server.callsTo(kPurchasePath + method);
    EXPECT_FALSE(calls.empty()) << method;
    return calls.empty() ? Request() : calls.back().request<Request>();
  }
};

// Sets only the product and a fractional quantity. Received quantity, cost, prices, location and
// weight unit stay unset, so the create test can see how missing values go over the wire.
PurchaseItemInput weighedLine() {
  PurchaseItemInput line;
  line.productId = "p-2";
  line.productName = "Queso";
  line.qtyOrdered = 2.5;
  return line;
}

// Fills the optional figures that the line above leaves out. The cost of 85050 cents is 850.50, so
// a conversion through whole units would show up as 85000.
PurchaseItemInput receivedLine() {
  PurchaseItemInput line;
  line.productId = "p-1";
  line.qtyOrdered = 10;
  line.qtyReceived = 7;
  line.weightUnit = "kg";
  line.costCents = 85050;
  line.suggestedPriceCents = 129000;
  line.listPriceCents = 119000;
  line.locationId = "loc-1";
  return line;
}

// One reply answers both calls of this test: the first checks the default paging with no filters,
// the second that each filter reaches its own request field. The mapping is then checked on the
// result of the first call.
TEST_F(PurchaseClientTest, ListAsksTheFirstPageOfFiftyAndMapsSummaries) {
  purchase::ListPurchasesResponse answer;
  *answer.add_purchases() = purchaseDetail().summary();
  // The second summary starts as a full one and is then blanked field by field, so empty text, an
  // unknown status, a time with an offset and an unreadable due date are all mapped in a single
  // answer.
  auto* bare = answer.add_purchases();
  *bare = purchaseDetail("weird").summary();
  bare->set_expected_at("");
  bare->set_reference("");
  bare->set_notes("Llamar antes");
  bare->set_ordered_at("2026-03-01T09:00:00-03:00");
  bare->set_invoice_due_date("pronto");
  answer.set_total(73);
  server.reply(kPurchasePath + "ListPurchases", answer);

  auto listed = client.listPurchases("", "", "");
  ASSERT_FALSE(failureOf(listed));
  const auto request = last<purchase::ListPurchasesRequest>("ListPurchases");
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.page_size(), 50);
  EXPECT_EQ(request.search(), "");
  EXPECT_EQ(request.status(), "");

  ASSERT_FALSE(failureOf(client.listPurchases("OC-7", "partial", "st-2")));
  const auto filtered = last<purchase::ListPurchasesRequest>("ListPurchases");
  EXPECT_EQ(filtered.search(), "OC-7");
  EXPECT_EQ(filtered.status(), "partial");
  EXPECT_EQ(filtered.store_id(), "st-2");
  EXPECT_EQ(filtered.page_size(), 50);

  const PurchaseListResult result = listed.result();
  EXPECT_EQ(result.total, 73);
  ASSERT_EQ(result.purchases.size(), 2);
  const PurchaseSummaryEntity& full = result.purchases[0];
  EXPECT_EQ(full.purchaseNumber, "OC-0007");
  EXPECT_EQ(full.storeName, "Centro");
  EXPECT_EQ(full.supplierName, "Distribuidora Sur");
  EXPECT_EQ(full.statusLabel(), "Pendiente");
  EXPECT_EQ(full.totalCents, 119000);
  EXPECT_EQ(full.itemCount, 2);
  EXPECT_EQ(full.notes, std::nullopt);
  EXPECT_EQ(full.reference, "F-551");
  EXPECT_EQ(full.invoiceDueDate, QDate(2026, 3, 5));
  EXPECT_EQ(full.invoiceAmountCents, 119000);
  // QDateTime holds milliseconds, so .123456 becomes 123 ms here. The digits that are lost survive
  // only in serverText, which the next check reads.
  EXPECT_EQ(full.orderedAt.at.toUTC(), QDateTime(QDate(2026, 3, 1), QTime(12, 30, 0, 123), Qt::UTC));
  EXPECT_EQ(full.orderedAt.serverText, "2026-03-01T12:30:00.123456Z") << "microseconds kept as the server wrote them";
  ASSERT_TRUE(full.expectedAt);
  EXPECT_EQ(full.expectedAt->at.toUTC(), QDateTime(QDate(2026, 3, 8), QTime(15, 0), Qt::UTC));
  // This instant came as whole seconds, so the parsed value loses nothing, and no server text is
  // kept beside it.
  EXPECT_EQ(full.expectedAt->serverText, "");

  const PurchaseSummaryEntity& other = result.purchases[1];
  EXPECT_EQ(other.status, "weird") << "kept as it came, for the server";
  EXPECT_EQ(other.statusLabel(), "Otro estado") << "shown in Spanish, never raw";
  EXPECT_FALSE(other.expectedAt);
  EXPECT_EQ(other.reference, std::nullopt);
  EXPECT_EQ(other.notes, "Llamar antes");
  EXPECT_EQ(other.invoiceDueDate, std::nullopt) << "an unreadable due date is none, not a failure";
  // 09:00 at offset -03:00 is 12:00 UTC: the offset is applied, not dropped.
  EXPECT_EQ(other.orderedAt.at.toUTC(), QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
}

TEST_F(PurchaseClientTest, GetMapsTheLines) {
  purchase::PurchaseDetailResponse answer;
  *answer.mutable_purchase() = purchaseDetail();
  server.reply(kPurchasePath + "GetPurchase", answer);
  auto got = client.getPurchase("po-1");
  ASSERT_FALSE(failureOf(got));
  EXPECT_EQ(last<purchase::GetPurchaseRequest>("GetPurchase").id(), "po-1");
  const auto items = got.result().items;
  ASSERT_EQ(items.size(), 2);
  // The values stand for id, name, SKU, ordered, received, weight unit, cost, suggested price and
  // list price. The message's empty weight unit maps to nullopt. In the second line the cost and
  // the suggested price of 0 become nullopt, while the list price stays a plain 0.
  EXPECT_EQ(items[0], (PurchaseItemEntity{"p-1", "Harina 1 kg", "HAR-1", 10, 4, std::nullopt, 85050, 129000, 119000}));
  EXPECT_EQ(items[1], (PurchaseItemEntity{"p-2", "Queso", "QUE", 2.5, 0, QString("kg"), std::nullopt, std::nullopt, 0}))
      << "a zero cost or price reads as none";
}

// The three dates have different rules. The order date must be readable, the expected date may be
// empty but not malformed, and a due date that cannot be read is dropped without failing the call.
TEST_F(PurchaseClientTest, DatesThatDoNotReadFailTheCallOrReadAsNone) {
  struct Case {
    const char* what;
    std::string orderedAt;
    std::string expectedAt;
    std::string dueDate;
    // True when the whole call must fail, false when the purchase must still be mapped.
    bool fails;
  };
  const Case cases[] = {
      {"empty order date", "", "", "", true},
      {"malformed order date", "ayer", "", "", true},
      {"malformed expected date", "2026-03-01T00:00:00Z", "mañana", "", true},
      {"due date with a time", "2026-03-01T00:00:00Z", "", "2026-03-05T00:00:00", false},
      {"empty due date", "2026-03-01T00:00:00Z", "", "", false},
      // ISO-8601 too: the start of that day, never a failed list.
      {"expected date without a time", "2026-03-01T00:00:00Z", "2026-03-09", "", false},
      {"impossible expected date", "2026-03-01T00:00:00Z", "2026-02-30", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    purchase::PurchaseDetailResponse answer;
    *answer.mutable_purchase() = purchaseDetail();
    // All three dates are overwritten in each case, also with empty text, since the base purchase
    // already carries valid ones that would hide the case.
    answer.mutable_purchase()->mutable_summary()->set_ordered_at(c.orderedAt);
    answer.mutable_purchase()->mutable_summary()->set_expected_at(c.expectedAt);
    answer.mutable_purchase()->mutable_summary()->set_invoice_due_date(c.dueDate);
    server.reply(kPurchasePath + "GetPurchase", answer);
    auto got = client.getPurchase("po-1");
    const auto failure = failureOf(got);
    EXPECT_EQ(failure.has_value(), c.fails);
    // The server answered normally and the failure arises while its answer is mapped, so it must
    // not carry the exception type used for refusals.
    if (failure) {
      EXPECT_FALSE(failure->is<PurchaseException>()) << "not a refusal of the server";
    }
    // Of the cases that succeed, only the one with "2026-03-05T00:00:00" has a due date: the time
    // part is ignored and the day is kept.
    if (!failure && !c.dueDate.empty()) {
      EXPECT_EQ(got.result().summary.invoiceDueDate, QDate(2026, 3, 5));
    }
    // A date without a time names no zone, so the expected value is midnight in local time. It is
    // compared directly, without the toUTC() used for the instants that carry a zone.
    if (!failure && c.expectedAt == "2026-03-09") {
      ASSERT_TRUE(got.result().summary.expectedAt);
      EXPECT_EQ(got.result().summary.expectedAt->at, QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    }
    if (!failure && c.dueDate.empty()) {
      EXPECT_EQ(got.result().summary.invoiceDueDate, std::nullopt);
    }
  }
}

// The answer's "draft" is what gives the created order its status. The order itself sets neither
// notes, reference nor expected date, and these must arrive as empty text.
TEST_F(PurchaseClientTest, CreateSendsNoStatusAndNoInvoiceFields) {
  server.reply(kPurchasePath + "CreatePurchase", purchaseResponse("draft"));
  NewPurchase order;
  order.storeId = "st-1";
  order.supplierId = "sup-1";
  order.createdBy = "u-9";
  // An instant made with of() has no server text to repeat, so it is written from the QDateTime
  // with three padded digits: 9:05:07 and 42 ms becomes "09:05:07.042Z".
  order.orderedAt = PurchaseInstant::of(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 42), Qt::UTC));
  order.items = {receivedLine(), weighedLine()};
  auto created = client.createPurchase(order);
  ASSERT_FALSE(failureOf(created));
  EXPECT_EQ(created.result().summary.statusLabel(), "Borrador");

  const auto r = last<purchase::CreatePurchaseRequest>("CreatePurchase");
  EXPECT_EQ(r.store_id(), "st-1");
  EXPECT_EQ(r.supplier_id(), "sup-1");
  EXPECT_EQ(r.created_by(), "u-9");
  EXPECT_EQ(r.ordered_at(), "2026-03-01T09:05:07.042Z");
  EXPECT_EQ(r.expected_at(), "");
  EXPECT_EQ(r.notes(), "");
  EXPECT_EQ(r.reference(), "");
  EXPECT_EQ(r.invoice_due_date(), "");
  EXPECT_EQ(r.invoice_amount_cents(), 0);
  EXPECT_EQ(r.invoice_paid_at(), "");
  ASSERT_EQ(r.items_size(), 2);
  const auto& full = r.items(0);
  EXPECT_EQ(full.product_id(), "p-1");
  EXPECT_EQ(full.qty_ordered(), 10);
  EXPECT_EQ(full.qty_received(), 7);
  EXPECT_EQ(full.cost_cents(), 85050);
  EXPECT_EQ(full.suggested_price_cents(), 129000);
  EXPECT_EQ(full.list_price_cents(), 119000);
  EXPECT_EQ(full.location_id(), "loc-1");
  EXPECT_EQ(full.weight_unit(), "kg");
  EXPECT_EQ(full.notes(), "");
  // The line without optional values arrives with zeros and empty strings. That matches the
  // reading direction, where a zero cost or suggested price becomes none.
  const auto& bare = r.items(1);
  EXPECT_EQ(bare.qty_ordered(), 2.5);
  EXPECT_EQ(bare.qty_received(), 0);
  EXPECT_EQ(bare.cost_cents(), 0);
  EXPECT_EQ(bare.suggested_price_cents(), 0);
  EXPECT_EQ(bare.location_id(), "");
  EXPECT_EQ(bare.weight_unit(), "");
}

TEST_F(PurchaseClientTest, UpdateSendsTheWholeOrderAndNeverAPaidDate) {
  // The answer says "partial" while the request says "received", so the check on the saved status
  // proves that the result comes from the server and is not an echo of what was sent.
  server.reply(kPurchasePath + "UpdatePurchase", purchaseResponse("partial"));
  PurchaseUpdate order;
  order.id = "po-1";
  order.storeId = "st-1";
  order.supplierId = "sup-1";
  order.status = "received";
  // An instant that has server text is sent back as that text. Formatting the QDateTime would send
  // .123Z and change the stored time by 456 microseconds.
  order.orderedAt = PurchaseInstant{QDateTime(QDate(2026, 3, 1), QTime(12, 30, 0, 123), Qt::UTC),
                                    "2026-03-01T12:30:00.123456Z"};
  order.expectedAt = PurchaseInstant::of(QDateTime(QDate(2026, 3, 8), QTime(15, 0), Qt::UTC));
  order.notes = "Llamar antes";
  order.items = {receivedLine()};
  order.reference = "F-551";
  order.invoiceDueDate = QDate(2026, 3, 5);
  order.invoiceAmountCents = 119000;
  auto saved = client.updatePurchase(order);
  ASSERT_FALSE(failureOf(saved));
  EXPECT_EQ(saved.result().summary.status, "partial");

  const auto r = last<purchase::UpdatePurchaseRequest>("UpdatePurchase");
  EXPECT_EQ(r.id(), "po-1");
  EXPECT_EQ(r.status(), "received");
  EXPECT_EQ(r.ordered_at(), "2026-03-01T12:30:00.123456Z");
  EXPECT_EQ(r.expected_at(), "2026-03-08T15:00:00.000Z");
  EXPECT_EQ(r.notes(), "Llamar antes");
  EXPECT_EQ(r.reference(), "F-551");
  EXPECT_EQ(r.invoice_due_date(), "2026-03-05");
  EXPECT_EQ(r.invoice_amount_cents(), 119000);
  EXPECT_EQ(r.invoice_paid_at(), "");
  ASSERT_EQ(r.items_size(), 1);
  EXPECT_EQ(r.items(0).location_id(), "loc-1");

  // The second save passes a status the client does not know, which goes out unchanged, and clears
  // three optionals. Each cleared value must be sent as empty text and not keep what the first
  // save carried.
  order.status = "whatever";
  order.expectedAt.reset();
  order.invoiceDueDate.reset();
  order.reference.reset();
  ASSERT_FALSE(failureOf(client.updatePurchase(order)));
  const auto bare = last<purchase::UpdatePurchaseRequest>("UpdatePurchase");
  EXPECT_EQ(bare.status(), "whatever");
  EXPECT_EQ(bare.expected_at(), "");
  EXPECT_EQ(bare.invoice_due_date(), "");
  EXPECT_EQ(bare.reference(), "");
}

// A day marks the invoice as paid and nullopt sends an empty paid_at. The amount stays 0 in the
// request, since the method takes no amount to send.
TEST_F(PurchaseClientTest, MarkInvoicePaidSendsTheDayAndNoAmount) {
  server.reply(kPurchasePath + "MarkInvoicePaid", purchaseResponse("received"));
  ASSERT_FALSE(failureOf(client.markInvoicePaid("po-1", QDate(2026, 3, 5))));
  auto paid = last<purchase::MarkInvoicePaidRequest>("MarkInvoicePaid");
  EXPECT_EQ(paid.id(), "po-1");
  EXPECT_EQ(paid.paid_at(), "2026-03-05");
  EXPECT_EQ(paid.invoice_amount_cents(), 0);
  auto unpaid = client.markInvoicePaid("po-1", std::nullopt);
  ASSERT_FALSE(failureOf(unpaid));
  EXPECT_EQ(last<purchase::MarkInvoicePaidRequest>("MarkInvoicePaid").paid_at(), "");
  EXPECT_EQ(unpaid.result().summary.purchaseNumber, "OC-0007");
  // Years below 1000 are padded to four digits, which keeps the text in the ISO form yyyy-MM-dd.
  EXPECT_EQ(invoiceDateText(QDate(987, 1, 2)), "0987-01-02");
}

TEST_F(PurchaseClientTest, RefusalsBecomePurchaseExceptions) {
  struct Case {
    grpc::StatusCode code;
    std::string serverMessage;
    QString expected;
  };
  // For a timeout, a missing order and an unreachable server the Spanish text is fixed and the
  // server's "slow", "gone" and "down" are dropped. For the other two codes the server's message
  // wins when it has one. Without it, a conflict gets its own text and the rest show the numeric
  // code, 9 for FAILED_PRECONDITION.
  const Case cases[] = {
      {grpc::StatusCode::DEADLINE_EXCEEDED, "slow", "La solicitud tardó demasiado. Intenta de nuevo."},
      {grpc::StatusCode::NOT_FOUND, "gone", "Orden de compra no encontrada."},
      {grpc::StatusCode::ALREADY_EXISTS, "", "Conflicto al guardar."},
      {grpc::StatusCode::ALREADY_EXISTS, "Número repetido", "Número repetido"},
      {grpc::StatusCode::UNAVAILABLE, "down", "No se pudo conectar con el servidor."},
      {grpc::StatusCode::FAILED_PRECONDITION, "", "Error desconocido (9)"},
      {grpc::StatusCode::FAILED_PRECONDITION, "Orden cerrada", "Orden cerrada"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    server.fail(kPurchasePath + "UpdatePurchase", c.code, c.serverMessage);
    const auto failure = failureOf(client.updatePurchase(PurchaseUpdate{}));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is<PurchaseException>());
    EXPECT_EQ(failure->message(), c.expected);
    EXPECT_EQ(failure->code(), static_cast<int>(c.code));
  }
  // Delete and mark-paid go through the same translation. callFailure() lets a caller recognise an
  // unreachable server without comparing message texts.
  server.fail(kPurchasePath + "DeletePurchase", grpc::StatusCode::NOT_FOUND, "");
  EXPECT_EQ(failureMessageOf(client.deletePurchase("po-1")), "Orden de compra no encontrada.");
  server.fail(kPurchasePath + "MarkInvoicePaid", grpc::StatusCode::UNAVAILABLE, "");
  EXPECT_EQ(failureOf(client.markInvoicePaid("po-1", std::nullopt))->callFailure(), CallFailure::Unavailable);
}

}  // namespace
}  // namespace morvia::test
