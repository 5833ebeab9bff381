// The upload of one completed sale against the test server on loopback: every field of
// the request, and how the server's refusals become the sale's exceptions.
#include "core/grpc/grpc_providers.h"
#include "core/session/session_local_datasource.h"
#include "database/dao/db_fixture.h"
#include "features/pos/data/sale_grpc_datasource.h"
#include "features/pos/domain/sale_exceptions.h"
#include "features/pos/domain/sale_quantity.h"
#include "grpc/grpc_test_server.h"
#include "proto/sale.pb.h"
#include "test_preferences.h"

#include <QtCore/QTimeZone>

namespace morvia {
namespace {

using db::test::failureOf;
using db::test::get;
using test::GrpcTestServer;
using test::ReceivedCall;

// Full gRPC path, in the form /package.Service/Method. The handler, the forced refusals and the
// recorded calls are all looked up by this text, so it must match the service in the proto
// exactly.
const std::string kCreateSale = "/sale.SaleService/CreateSale";

// Runs the real sale datasource with only its surroundings replaced: the channel leads to the test
// server in this process and the session reads test preferences. Each test builds a SaleUpload,
// sends it through datasource() and then checks either what the server recorded or the failure
// that came back.
class SaleUploadRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The overrides go in before a test first reads the datasource, so that it is built on the
    // loopback channel.
    scope.overrideValue(grpcChannelProvider, server.channel());
    scope.overrideValue(sessionLocalDatasourceProvider,
                        std::make_shared<SessionLocalDatasource>([this] { return &preferences; }));
  }
  SaleGrpcDatasource& datasource() { return *scope.read(saleGrpcDatasourceProvider); }

  // A sale header with no lines, payments, customer or cash session; tests add what they need. The
  // tax split adds up, 800 net + 50 exempt + 150 tax = 1000, and all five amounts differ, so two
  // swapped fields would show up in the comparison.
  static SaleUpload upload() {
    SaleUpload u;
    u.localId = QStringLiteral("sale-1");
    u.deviceId = QStringLiteral("d1");
    // 12:00:05 at UTC-3 is 15:00:05 UTC.
    u.soldAt = QDateTime(QDate(2026, 3, 2), QTime(12, 0, 5), QTimeZone(-3 * 3600));
    u.totalCents = 1000;
    u.totalNetCents = 800;
    u.totalExemptCents = 50;
    u.taxCents = 150;
    u.discountCents = 20;
    return u;
  }

  test::TestPreferences preferences;
  GrpcTestServer server;
  // Declared last so that it is destroyed first: its overrides use the server's channel and hold a
  // pointer to preferences through this.
  Scope scope;
};

TEST_F(SaleUploadRequestTest, SendsEveryFieldAndAnswersTheServersId) {
  server.onUnary<sale::CreateSaleRequest, sale::CreateSaleResponse>(
      kCreateSale, [](const sale::CreateSaleRequest&, const ReceivedCall&) {
        sale::CreateSaleResponse r;
        r.set_id("srv-9");
        // The response also carries a shift id, but createSale must answer the sale's id alone.
        r.set_shift_id("ignored");
        return r;
      });
  SaleUpload u = upload();
  // The three lines cover the three shapes a line can take: a product by units, a product by
  // weight and a service by the hour. The weighed and hourly ones set weightQty and leave quantity
  // alone.
  CartItemEntity unit;
  unit.product = ProductEntity{.id = "p1", .name = "Pan", .unitPriceCents = 1500};
  unit.quantity = 3;
  unit.manualDiscountCents = 100;
  unit.manualDiscountReason = QStringLiteral("daño");
  unit.promoDiscountCents = 200;
  CartItemEntity weighed;
  weighed.product = ProductEntity{.id = "p2", .unitPriceCents = 129999, .saleType = "weight", .priceUnit = "kg"};
  weighed.weightQty = 0.755;
  CartItemEntity hourly;
  hourly.service = ServiceEntity{.id = "s1", .unitPriceCents = 500000, .pricingMode = "hourly"};
  hourly.weightQty = 1.5;
  u.items = {unit, weighed, hourly};
  // The amounts 900 and 100 cover the total of 1000. Only the second payment has a reference, so
  // both the absent and the present case are sent.
  u.payments = {{"cash", 900, 100, std::nullopt}, {"card_debit", 100, 0, QString("op-77")}};
  // Each inner entry gives a line's position in items, counted from 0, its share of the discount
  // and its free quantity. The shares 150 and 50 make up the promotion's 200, and position 2 is
  // the hourly line.
  u.promotions = {{"promo1", "2x1", "free_items", 200, {{0, 150, 1}, {2, 50, 0.5}}}};

  EXPECT_EQ(get(datasource().createSale(u)), "srv-9");

  const auto calls = server.callsTo(kCreateSale);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].header("x-api-key")) << "through the one interceptor of every stub";
  const auto r = calls[0].request<sale::CreateSaleRequest>();
  EXPECT_EQ(r.local_id(), "sale-1");
  EXPECT_EQ(r.device_id(), "d1");
  EXPECT_EQ(r.sold_at(), "2026-03-02T15:00:05.000Z");
  EXPECT_EQ(std::make_tuple(r.total_cents(), r.total_net_cents(), r.total_exempt_cents(), r.tax_cents(),
                            r.discount_cents()),
            std::make_tuple(1000, 800, 50, 150, 20));
  EXPECT_EQ(r.customer_id(), "") << "absent customer and cash session travel as empty texts";
  EXPECT_EQ(r.shift_local_id(), "");
  ASSERT_EQ(r.items_size(), 3);
  const auto& i0 = r.items(0);
  // A protobuf getter gives the default for a field that was not set, so 0.0 and the empty texts
  // mean that a line sold by units carries no weight, weight unit or service.
  EXPECT_EQ(std::make_tuple(i0.product_id(), i0.quantity(), i0.unit_price_cents(), i0.manual_discount_cents(),
                            i0.manual_discount_reason(), i0.weight_qty(), i0.weight_unit(), i0.service_id(),
                            i0.promo_discount_cents()),
            std::make_tuple(std::string("p1"), 3, 1500, 100, std::string("daño"), 0.0, std::string(""),
                            std::string(""), 200));
  // The quantity is 1 although the test never set it: the amount sold travels in weight_qty, and
  // the unit is the product's priceUnit.
  EXPECT_EQ(std::make_tuple(r.items(1).product_id(), r.items(1).quantity(), r.items(1).weight_qty(),
                            r.items(1).weight_unit()),
            std::make_tuple(std::string("p2"), 1, 0.755, std::string("kg")));
  // A service line leaves product_id empty and states its unit as "hora", which comes from the
  // hourly pricing and not from a priceUnit.
  EXPECT_EQ(std::make_tuple(r.items(2).product_id(), r.items(2).service_id(), r.items(2).weight_qty(),
                            r.items(2).weight_unit()),
            std::make_tuple(std::string(""), std::string("s1"), 1.5, std::string("hora")));
  ASSERT_EQ(r.payments_size(), 2);
  EXPECT_EQ(std::make_tuple(r.payments(0).method(), r.payments(0).amount_cents(), r.payments(0).reference()),
            std::make_tuple(std::string("cash"), 900, std::string("")));
  EXPECT_EQ(r.payments(1).reference(), "op-77");
  ASSERT_EQ(r.promotions_size(), 1);
  const auto& p = r.promotions(0);
  EXPECT_EQ(std::make_tuple(p.promotion_id(), p.name(), p.reward_type(), p.discount_cents()),
            std::make_tuple(std::string("promo1"), std::string("2x1"), std::string("free_items"), 200));
  ASSERT_EQ(p.items_size(), 2);
  // The second entry is the telling one: it is at position 1 in this list but must keep item_index
  // 2, the line it discounts.
  EXPECT_EQ(std::make_tuple(p.items(1).item_index(), p.items(1).discount_cents(), p.items(1).free_qty()),
            std::make_tuple(2, 50, 0.5));

  // The same header again with both optional ids set, the counterpart of the empty texts checked
  // above.
  SaleUpload withBoth = upload();
  withBoth.customerId = QStringLiteral("cu1");
  withBoth.shiftLocalId = QStringLiteral("cs1");
  get(datasource().createSale(withBoth));
  // The server keeps the first upload too, so the last recorded call is the one to read.
  const auto second = server.callsTo(kCreateSale).back().request<sale::CreateSaleRequest>();
  EXPECT_EQ(second.customer_id(), "cu1");
  EXPECT_EQ(second.shift_local_id(), "cs1");
}

TEST_F(SaleUploadRequestTest, RefusalsBecomeTheSaleExceptions) {
  // kind names the check that must hold for the failure: "unavailable" for isUnreachable,
  // "conflict" for SaleConflictException, and "unknown" for neither of them.
  struct Case {
    grpc::StatusCode code;
    std::string serverText;
    const char* kind;
    QString message;
  };
  // The first four codes have fixed messages and the server's text is dropped. Other codes pass
  // the server's text on, and when it is empty the message falls back to the numeric code, 13 for
  // INTERNAL. A refused session counts as unreachable, just like a timeout.
  const Case cases[] = {
      {grpc::StatusCode::DEADLINE_EXCEEDED, "slow", "unavailable", "No se pudo conectar con el servidor."},
      {grpc::StatusCode::UNAVAILABLE, "down", "unavailable", "No se pudo conectar con el servidor."},
      {grpc::StatusCode::UNAUTHENTICATED, "session", "unavailable", "No se pudo conectar con el servidor."},
      {grpc::StatusCode::ALREADY_EXISTS, "dup", "conflict", "Esta venta ya fue registrada."},
      {grpc::StatusCode::INVALID_ARGUMENT, "Total inválido", "unknown", "Total inválido"},
      {grpc::StatusCode::INTERNAL, "", "unknown", "Error desconocido (13)"},
  };
  for (const auto& c : cases) {
    // Three cases share one message, so the trace adds the status code to tell them apart: 4, 14
    // and 16.
    SCOPED_TRACE(c.message.toStdString() + " / " + std::to_string(static_cast<int>(c.code)));
    server.fail(kCreateSale, c.code, c.serverText);
    const auto failure = failureOf(datasource().createSale(upload()));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is<SaleException>());
    // Both checks run for every case, so a conflict that also counted as unreachable would fail
    // here. The conflict must still pass as a plain SaleException above.
    EXPECT_EQ(SaleException::isUnreachable(*failure), std::string(c.kind) == "unavailable");
    EXPECT_EQ(failure->is<SaleConflictException>(), std::string(c.kind) == "conflict");
    EXPECT_EQ(failure->message(), c.message);
  }
}

TEST_F(SaleUploadRequestTest, AQuantityThatDoesNotFitIsRefusedBeforeAnythingIsSent) {
  SaleUpload u = upload();
  CartItemEntity line;
  line.product = ProductEntity{.id = "p1", .unitPriceCents = 1};
  // One more than the limit, the first quantity past it.
  line.quantity = kMaxSaleLineQuantity + 1;
  u.items = {line};
  const auto failure = failureOf(datasource().createSale(u));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->is<SaleQuantityTooLarge>());
  // The refusal must come from the client: an empty call list shows that the quantity was checked
  // before the request went out.
  EXPECT_TRUE(server.callsTo(kCreateSale).empty());
}

}  // namespace
}  // namespace morvia
