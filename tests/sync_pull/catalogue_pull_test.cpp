/*
 * Runs pulls of products, brands, services, customers and promotions against prepared server
 * answers, then checks the outcome, the stored rows and the saved watermark. A test sets an answer
 * on the server, pulls the entity by name and reads the result back with SQL. The watermark left
 * by one pull is what the next one sends, so the order of pulls inside a test matters. Rows and
 * marks are checked separately because a failed pull can leave rows written while its mark stays
 * where it was.
 */
#include "features/device/domain/entity_sync_runner.h"
#include "features/sync_engine/data/sync_pull_bindings.h"
#include "proto/brand.pb.h"
#include "proto/customer.pb.h"
#include "proto/promotion.pb.h"
#include "proto/servicecatalog.pb.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "sync_pull_fixture.h"

namespace morvia::test {
namespace {

using ProductsSync = product::GetProductsSyncRequest;

class CataloguePullTest : public SyncPullFixture {};

TEST_F(CataloguePullTest, FullPullThenIncrementalByWatermarkReplacingPackComponents) {
  // A mark left behind while the table is empty must not stop a full pull.
  prefs->setValue(QStringLiteral("products_last_update_at_org-1"), QStringLiteral("2025-01-01T00:00:00.000Z"));
  product::ListProductsResponse first;
  *first.add_products() = syncProduct("p1", "2025-03-01T10:00:00Z", "org-1", 1);
  // The newer of the two times, with six fraction digits, so the mark checked below also shows
  // that microseconds survive.
  auto pack = syncProduct("pack", "2025-03-02T09:30:00.250123Z", "org-1", 2);
  pack.set_is_pack(true);
  auto* c1 = pack.add_pack_items();
  c1->set_product_id("p1");
  c1->set_quantity(2);
  // Empty strings count as absent: the barcode is stored as null and the sale type falls back to
  // 'unit'.
  pack.set_barcode("");
  pack.set_sale_type("");
  *first.add_products() = pack;
  server.reply(kProductsSyncPath, first);

  EXPECT_EQ(pull(QStringLiteral("products")), SyncOutcome::success(2));
  // The one request so far carried an empty mark, so the 2025-01-01 left in the preferences was
  // not sent.
  EXPECT_EQ(marksSentTo<ProductsSync>(kProductsSyncPath), std::vector<std::string>{""});
  EXPECT_EQ(watermark(QStringLiteral("products")), QStringLiteral("2025-03-02T09:30:00.250123Z"));
  EXPECT_EQ(count(QStringLiteral("products")), 2);
  // The 2 that was sent reads back as "2.0" because the quantity is stored as a floating-point
  // number.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT quantity FROM product_pack_items WHERE pack_product_id = 'pack'")),
            QStringLiteral("2.0"));
  // One query checks three columns: SQLite gives 1 only when all three conditions hold.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT barcode IS NULL AND sale_type = 'unit' AND category_path = "
                                    "'Abarrotes / Harinas' FROM products WHERE id = 'pack'")),
            QStringLiteral("1"));
  // The version rises once per pull and not once per row: two rows were written and it reads 1,
  // then 2 after the second pull.
  EXPECT_EQ(scope.read(productsReplicaVersionProvider)->state(), 1);

  // The next pull asks from the mark; the pack is no longer one and loses its parts,
  // and a deactivated product stays with active false.
  product::ListProductsResponse second;
  auto unpacked = syncProduct("pack", "2025-03-03T08:00:00Z", "org-1", 2);
  *second.add_products() = unpacked;
  // This row has no time, so the new mark can only come from the pack's.
  auto gone = syncProduct("p1", "", "org-1", 1);
  gone.set_active(false);
  *second.add_products() = gone;
  server.reply(kProductsSyncPath, second);

  EXPECT_EQ(pull(QStringLiteral("products")), SyncOutcome::success(2));
  EXPECT_EQ(marksSentTo<ProductsSync>(kProductsSyncPath).back(), "2025-03-02T09:30:00.250123Z");
  EXPECT_EQ(count(QStringLiteral("product_pack_items")), 0);
  EXPECT_EQ(queryOne(QStringLiteral("SELECT active FROM products WHERE id = 'p1'")), QStringLiteral("0"));
  // A time without a fraction is saved with three digits, so 08:00:00Z becomes 08:00:00.000Z,
  // while the six digits of the earlier mark were kept.
  EXPECT_EQ(watermark(QStringLiteral("products")), QStringLiteral("2025-03-03T08:00:00.000Z"));
  EXPECT_EQ(scope.read(productsReplicaVersionProvider)->state(), 2);
}

// A catalogue larger than one chunk of the hand-off between conversion and writing: every
// row lands, the mark is the newest time of the whole answer (here in the first chunk),
// and the packs of the last chunk are replaced after all the products are written.
TEST_F(CataloguePullTest, ALargeAnswerIsWrittenWholeWithTheNewestMarkOfAllItsRows) {
  constexpr int kMany = 4500;
  product::ListProductsResponse answer = syncProducts(kMany);
  // Row 7 holds the newest time, so a mark taken from the last chunk alone would fail the check
  // below.
  answer.mutable_products(7)->set_updated_at("2025-04-01T12:00:00.000001Z");
  // The pack is the last row, p-4499, and its component p-0 is the first, which puts them in
  // different chunks.
  auto* pack = answer.mutable_products(kMany - 1);
  pack->set_is_pack(true);
  auto* part = pack->add_pack_items();
  part->set_product_id("p-0");
  part->set_quantity(3);
  server.reply(kProductsSyncPath, answer);

  EXPECT_EQ(pull(QStringLiteral("products")), SyncOutcome::success(kMany));
  EXPECT_EQ(count(QStringLiteral("products")), kMany);
  EXPECT_EQ(watermark(QStringLiteral("products")), QStringLiteral("2025-04-01T12:00:00.000001Z"));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT component_product_id || '*' || quantity FROM product_pack_items "
                                    "WHERE pack_product_id = 'p-4499'")),
            QStringLiteral("p-0*3.0"));
  // The products reached the search index together, and it is whole (a corrupt index
  // fails the check).
  const QString indexWhole = QStringLiteral("INSERT INTO products_fts(products_fts, rank) VALUES ('integrity-check', 1)");
  EXPECT_EQ(queryOne(QStringLiteral("SELECT COUNT(*) FROM products_fts('\"duc\"')")), QString::number(kMany));
  // The integrity check is a command to FTS5 written as an INSERT. It gives no row when the index
  // is whole and raises an error when it is not.
  EXPECT_EQ(queryOne(indexWhole), QStringLiteral("NO ROW"));

  // The same component twice breaks that pack's replacement: the pull fails with the
  // catalogue's text and keeps the old mark, while the products already written stay.
  auto* twice = answer.mutable_products(kMany - 1)->add_pack_items();
  twice->set_product_id("p-0");
  twice->set_quantity(1);
  // The renamed product, p-4498, comes just before the failing pack; its new name shows that the
  // products were written before the pack failed.
  answer.mutable_products(kMany - 2)->set_name("Renombrado");
  // This time would become the mark if the failed pull saved one.
  answer.mutable_products(7)->set_updated_at("2025-05-01T00:00:00Z");
  server.reply(kProductsSyncPath, answer);

  EXPECT_EQ(pull(QStringLiteral("products")),
            SyncOutcome::failure(QStringLiteral("Error inesperado al sincronizar el catálogo.")));
  EXPECT_EQ(watermark(QStringLiteral("products")), QStringLiteral("2025-04-01T12:00:00.000001Z"));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT name FROM products WHERE id = 'p-4498'")), QStringLiteral("Renombrado"));
  // "mbr" lies inside "Renombrado", so the match relies on the index finding three-letter pieces
  // within words. The count of 1 shows that the rename reached the index too.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT COUNT(*) FROM products_fts('\"ren\" AND \"mbr\"')")), QStringLiteral("1"));
  EXPECT_EQ(queryOne(indexWhole), QStringLiteral("NO ROW"));
  // Still the 3 of the first pull: the failed replacement did not remove the part that was already
  // there.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT quantity FROM product_pack_items WHERE pack_product_id = 'p-4499'")),
            QStringLiteral("3.0"));
}

TEST_F(CataloguePullTest, EmptyAnswersAndFailuresKeepTheWatermark) {
  brand::ListBrandsResponse one;
  auto* b = one.add_brands();
  b->set_id("b1");
  b->set_org_id("org-1");
  b->set_name("Marca");
  b->set_active(true);
  b->set_updated_at("2025-03-01T10:00:00Z");
  server.reply(kBrandsSyncPath, one);
  // The rest of the test compares against the mark this pull saves, so it stops here if the pull
  // fails.
  ASSERT_EQ(pull(QStringLiteral("brands")), SyncOutcome::success(1));

  // An answer without brands is a success with zero rows, and it leaves the mark alone instead of
  // clearing it.
  server.reply(kBrandsSyncPath, brand::ListBrandsResponse());
  EXPECT_EQ(pull(QStringLiteral("brands")), SyncOutcome::success(0));
  EXPECT_EQ(watermark(QStringLiteral("brands")), QStringLiteral("2025-03-01T10:00:00.000Z"));

  // The status code picks the text: UNAVAILABLE gives the connection message and ALREADY_EXISTS
  // the one about brands. The server's own words, "down" and "dup", do not appear in either
  // outcome.
  server.fail(kBrandsSyncPath, grpc::StatusCode::UNAVAILABLE, "down");
  EXPECT_EQ(pull(QStringLiteral("brands")), SyncOutcome::failure(QStringLiteral("No se pudo conectar con el servidor.")));
  server.fail(kBrandsSyncPath, grpc::StatusCode::ALREADY_EXISTS, "dup");
  EXPECT_EQ(pull(QStringLiteral("brands")), SyncOutcome::failure(QStringLiteral("Ya existe una marca con ese nombre.")));
  EXPECT_EQ(watermark(QStringLiteral("brands")), QStringLiteral("2025-03-01T10:00:00.000Z"));

  // Services without any time: rows take the clock's time, the mark stays absent.
  servicecatalog::ListServicesResponse services;
  auto* s = services.add_services();
  s->set_id("s1");
  s->set_org_id("org-1");
  s->set_name("Corte");
  s->set_unit_price_cents(500000);
  s->set_active(true);
  server.reply(kServicesSyncPath, services);
  EXPECT_EQ(pull(QStringLiteral("services")), SyncOutcome::success(1));
  EXPECT_EQ(watermark(QStringLiteral("services")), QString());  // written empty for the empty table
  // Neither field was sent: the pricing mode falls back to 'fixed' and the minimum duration is
  // null, which reads as 1 after the slash.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT pricing_mode || '/' || (min_duration_hours IS NULL) FROM services")),
            QStringLiteral("fixed/1"));
}

TEST_F(CataloguePullTest, CustomerTagsAreJoinedUnchanged) {
  customer::ListCustomersResponse answer;
  auto* c = answer.add_customers();
  c->set_id("c1");
  c->set_org_id("org-1");
  c->set_client_type("company");
  c->set_rut("76.123.456-7");
  c->set_name("Ferretería Sur");
  // The leading space and the empty tag are there to be kept: the three tags are stored as "
  // vip,,mayorista", unlike promotion tags, which are trimmed.
  c->add_tags(" vip");
  c->add_tags("");
  c->add_tags("mayorista");
  c->set_active(true);
  c->set_updated_at("2025-03-01T10:00:00.5Z");
  server.reply(kCustomersSyncPath, answer);
  EXPECT_EQ(pull(QStringLiteral("customers")), SyncOutcome::success(1));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT tags FROM customers")), QStringLiteral(" vip,,mayorista"));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT giro IS NULL FROM customers")), QStringLiteral("1"));
  // The single fraction digit is padded to three, so .5 becomes .500.
  EXPECT_EQ(watermark(QStringLiteral("customers")), QStringLiteral("2025-03-01T10:00:00.500Z"));
}

// Mixes values the pull keeps with ones it replaces or drops, so that one promotion covers both.
// The id is the same on each call, so a second pull updates the same row.
promotion::PromotionItem syncPromotion() {
  promotion::PromotionItem p;
  p.set_id("P1");
  p.set_org_id("org-1");
  p.set_name("Verano");
  p.set_active(true);
  p.set_valid_from("2025-01-01");
  p.set_valid_to("2025-02-28");
  p.set_updated_at("2025-03-01T10:00:00Z");
  // The unknown type and period read back as 'percentage' and 'sale', and the 30 is stored as 0.0.
  p.mutable_reward()->set_type("mystery");
  p.mutable_reward()->set_pct(30);
  p.mutable_reward()->set_per("weekly");
  auto* quantity = p.add_rules();
  quantity->set_rule_type("min_quantity");
  quantity->set_min_quantity(3);
  // Promotion tags are trimmed and blank ones dropped: " a ", "  " and "b" become "a,b".
  quantity->add_tags(" a ");
  quantity->add_tags("  ");
  quantity->add_tags("b");
  // A rule of unknown type is not stored, so only the min_quantity rule is found afterwards.
  p.add_rules()->set_rule_type("moon_phase");
  // "planet" is dropped before the targets are numbered, so "all", third in this list, is stored
  // as P1:t1.
  for (const char* type : {"product", "planet", "all"}) {
    auto* t = p.add_targets();
    t->set_match_type(type);
    // An empty target id is stored as null, which the query below prints as "-".
    t->set_target_id(std::string(type) == "product" ? "p1" : "");
    t->add_match_ids(" x ");
    t->add_match_ids("");
  }
  return p;
}

TEST_F(CataloguePullTest, PromotionsReplaceTheirRulesAndTargetsUnderBuiltIds) {
  promotion::ListPromotionsResponse answer;
  *answer.add_promotions() = syncPromotion();
  server.reply(kPromotionsSyncPath, answer);
  EXPECT_EQ(pull(QStringLiteral("promotions")), SyncOutcome::success(1));

  EXPECT_EQ(queryOne(QStringLiteral("SELECT reward_type || '/' || reward_pct || '/' || reward_per || '/' || "
                                    "valid_from || '/' || valid_to FROM promotions")),
            QStringLiteral("percentage/0.0/sale/2025-01-01/2025-02-28"));
  // A rule's id is the promotion's id and the rule type, here P1:min_quantity, so a promotion has
  // room for one rule of each type.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT group_concat(id || '=' || tags, ';') FROM promotion_rules")),
            QStringLiteral("P1:min_quantity=a,b"));
  // The inner query sorts by id so that the joined text has a fixed order.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT group_concat(id || '=' || match_type || '=' || match_ids || '=' || "
                                    "ifnull(target_id, '-'), ';') FROM (SELECT * FROM promotion_targets ORDER BY id)")),
            QStringLiteral("P1:t0=product=x=p1;P1:t1=all=x=-"));

  // Two rules of one type break the child key: the pull fails with the fixed text,
  // the promotion row itself is written, the mark stays.
  auto twice = syncPromotion();
  twice.set_name("Verano 2");
  // Newer than the saved mark, so a mark moved by the failed pull would show.
  twice.set_updated_at("2025-04-01T10:00:00Z");
  twice.add_rules()->set_rule_type("min_quantity");
  promotion::ListPromotionsResponse broken;
  *broken.add_promotions() = twice;
  server.reply(kPromotionsSyncPath, broken);
  EXPECT_EQ(pull(QStringLiteral("promotions")),
            SyncOutcome::failure(QStringLiteral("Error inesperado al sincronizar las promociones.")));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT name FROM promotions")), QStringLiteral("Verano 2"));
  // The failed replacement did not leave the promotion without its rule.
  EXPECT_EQ(count(QStringLiteral("promotion_rules")), 1);
  EXPECT_EQ(watermark(QStringLiteral("promotions")), QStringLiteral("2025-03-01T10:00:00.000Z"));
}

// Features below the sync engine (device enrolment, the store switch) pull one entity
// through the same runner once the program binds it.
TEST_F(CataloguePullTest, EntityPullsOfTheFeaturesBelowRunThroughTheRunner) {
  // Has to run before the runner is read from the scope below.
  bindSyncPull(scope);
  brand::ListBrandsResponse one;
  auto* b = one.add_brands();
  b->set_id("b1");
  b->set_org_id("org-1");
  b->set_name("Marca");
  b->set_active(true);
  b->set_updated_at("2025-03-01T10:00:00Z");
  server.reply(kBrandsSyncPath, one);

  auto done = settle(scope.read(entitySyncRunnerProvider)->runEntity(QStringLiteral("brands"), kOrg));
  EXPECT_FALSE(done.failure);
  EXPECT_EQ(watermark(QStringLiteral("brands")), QStringLiteral("2025-03-01T10:00:00.000Z"));
  // Running one entity sends a single request for it.
  EXPECT_EQ(server.callsTo(kBrandsSyncPath).size(), 1u);
}

}  // namespace
}  // namespace morvia::test
