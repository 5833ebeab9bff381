// What the counter stores and uploads of sales whose prices and promotions carry cents:
// the cart built by the sale notifier and its promotion engine, charged into a real
// SQLite file, then uploaded by the sale upload through the real CreateSale to the test
// server on loopback. The upload must add up as the document does.
#include "pos_fixture.h"

#include "core/grpc/grpc_providers.h"
#include "core/session/session_local_datasource.h"
#include "core/utils/money.h"
#include "database/dao/sync_counter.h"
#include "database/daos/promotions_dao.h"
#include "features/pos/data/sale_grpc_datasource.h"
#include "features/sync_engine/data/push/sale_sync_service.h"
#include "grpc/grpc_test_server.h"
#include "grpc/sync_push_endpoints.h"
#include "proto/sale.pb.h"
#include "test_preferences.h"

namespace morvia {
namespace {

using db::test::get;
using db::test::RawFile;

class SaleAmountsUploadTest : public test::PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    makeNotifier();
    scope.overrideValue(grpcChannelProvider, server.channel());
    scope.overrideValue(sessionLocalDatasourceProvider,
                        std::make_shared<SessionLocalDatasource>([this] { return &preferences; }));
  }

  // "$999,50 menos sobre $1.000": a fixed amount on the whole purchase from $1.000 up.
  void wholePurchasePromotion() {
    const QDateTime t(QDate(2025, 1, 1), QTime(8, 0));
    auto& dao = db().promotionsDao();
    get(dao.upsertAll({db::PromotionsCompanion{.id = "fix", .orgId = "o1", .name = "Descuento compra",
                                               .rewardType = "fixed_amount", .rewardAmountCents = 99950,
                                               .rewardPer = "sale", .createdAt = t, .updatedAt = t}}));
    get(dao.replaceChildren(
        "fix", {{.id = "fix-r", .promotionId = "fix", .ruleType = "min_subtotal", .minSubtotalCents = 100000}},
        {{.id = "fix-t", .promotionId = "fix", .matchType = "all"}}));
  }

  // Charges the cart in cash, exactly.
  void charge() {
    const int64_t total = pos().state().totalCents();
    ASSERT_TRUE(get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", total, 0, std::nullopt}})).ok);
  }

  // Uploads every pending sale through the real sale upload.
  void upload() {
    SaleSyncService service(database_, scope.read(saleGrpcDatasourceProvider));
    ASSERT_TRUE(get(service.syncPending()));
  }

  test::TestPreferences preferences;
  test::GrpcTestServer server;
  test::SaleStore store{server};
  Scope scope;
};

// A line as its document states it: the unit price cut to whole pesos times the units,
// less its discounts.
int64_t documentLineCents(const sale::SaleItemInput& line) {
  return wholePesosCents(line.unit_price_cents()) * line.quantity() - line.manual_discount_cents() -
         line.promo_discount_cents();
}

// The request adds up: its lines to its total, its lines' discounts to its discount, its
// promotions to their lines, its tax split to its total; every amount but a unit price
// is whole pesos.
void expectAddsUp(const sale::CreateSaleRequest& sent) {
  SCOPED_TRACE(sent.local_id());
  int64_t lines = 0;
  int64_t discounts = 0;
  int64_t promoDiscounts = 0;
  for (const auto& line : sent.items()) {
    lines += documentLineCents(line);
    discounts += line.manual_discount_cents() + line.promo_discount_cents();
    promoDiscounts += line.promo_discount_cents();
    EXPECT_EQ(line.manual_discount_cents() % 100, 0);
    EXPECT_EQ(line.promo_discount_cents() % 100, 0);
  }
  EXPECT_EQ(lines, sent.total_cents()) << "the lines add up to the total";
  EXPECT_EQ(discounts, sent.discount_cents()) << "the sale's discount is its lines'";
  EXPECT_EQ(sent.total_net_cents() + sent.tax_cents() + sent.total_exempt_cents(), sent.total_cents());
  for (const int64_t amount : {sent.total_cents(), sent.total_net_cents(), sent.tax_cents(),
                               sent.total_exempt_cents(), sent.discount_cents()})
    EXPECT_EQ(amount % 100, 0) << amount;
  int64_t promotions = 0;
  for (const auto& promotion : sent.promotions()) {
    int64_t own = 0;
    for (const auto& item : promotion.items()) own += item.discount_cents();
    EXPECT_EQ(own, promotion.discount_cents()) << promotion.name();
    promotions += promotion.discount_cents();
  }
  EXPECT_EQ(promotions, promoDiscounts) << "the promotions are the lines' promotion discounts";
  int64_t paid = 0;
  for (const auto& payment : sent.payments()) paid += payment.amount_cents();
  EXPECT_EQ(paid, sent.total_cents());
}

TEST_F(SaleAmountsUploadTest, APriceAndAPromotionWithCentsAreStoredAndUploadedInWholePesosThatAddUp) {
  wholePurchasePromotion();
  get(pos().addProduct(product("p890", 89050)));  // $890,50 in the catalogue
  const QString plain = *pos().state().activeSaleId;
  EXPECT_EQ(pos().state().totalCents(), 89000) << "below $1.000: no promotion; the screen charges $890";
  charge();

  get(pos().addProduct(product("p990", 99000)));
  get(pos().addProduct(product("p750", 75000)));
  const QString promoted = *pos().state().activeSaleId;
  ASSERT_EQ(pos().state().promotions.applied.size(), 1);
  EXPECT_EQ(formatCLP(pos().state().promotions.applied[0].discountCents), "$999") << "what the screen shows";
  EXPECT_EQ(pos().state().totalCents(), 74100);
  charge();

  RawFile file(path());
  EXPECT_EQ(file.rows("SELECT promo_discount_cents, line_total_cents FROM local_sale_items WHERE sale_id = '" +
                      promoted + "' ORDER BY line_total_cents"),
            (QStringList{"43100|31900", "56800|42200"}))
      << "each line's discount is the whole pesos the ticket and the document state";
  EXPECT_EQ(file.one("SELECT discount_cents || '|' || total_cents FROM local_sales WHERE id = '" + promoted + "'"),
            "99900|74100");
  EXPECT_EQ(file.one("SELECT discount_cents FROM local_sale_promotions"), "99900");
  EXPECT_EQ(file.one("SELECT SUM(discount_cents) FROM local_sale_promotion_items"), "99900");

  upload();
  ASSERT_EQ(store.storedIds(), (std::vector<std::string>{plain.toStdString(), promoted.toStdString()}));
  const auto first = store.stored(plain.toStdString());
  ASSERT_EQ(first.items_size(), 1);
  EXPECT_EQ(first.items(0).unit_price_cents(), 89050) << "the unit price is the catalogue's, as sold";
  EXPECT_EQ(first.total_cents(), 89000);
  expectAddsUp(first);

  const auto second = store.stored(promoted.toStdString());
  EXPECT_EQ(second.discount_cents(), 99900);
  EXPECT_EQ(second.total_cents(), 74100);
  ASSERT_EQ(second.promotions_size(), 1);
  EXPECT_EQ(second.promotions(0).discount_cents(), 99900);
  expectAddsUp(second);
}

}  // namespace
}  // namespace morvia
