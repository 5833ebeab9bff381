// Promotions in force, applied promotions of a sale, price-list entries, customers and
// the reference catalogues.
#include "database/daos/promotions_dao.h"
#include "database/daos/reference_daos.h"
#include "db_fixture.h"

using namespace morvia;
using namespace morvia::db;
using namespace morvia::db::test;

namespace {

// The id doubles as the name. createdDay is a day of January 2025 and decides between promotions
// of equal priority; from and to are compared as ISO text, where alphabetical order is also date
// order.
PromotionsCompanion promo(const char* id, const char* from, const char* to, qint64 priority, int createdDay,
                          bool active = true, const char* org = "o1") {
  const QDateTime t(QDate(2025, 1, createdDay), QTime(8, 0));
  return PromotionsCompanion{.id = id, .orgId = org, .name = id, .rewardType = "percentage", .priority = priority,
                             .validFrom = from, .validTo = to, .active = active, .createdAt = t, .updatedAt = t};
}

QStringList promoIds(const QList<PromotionRow>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.promotion.id;
  return out;
}

TEST_F(DbTest, PromotionsInForceByTextDatesActiveFlagAndPriority) {
  auto& dao = db().promotionsDao();
  // "always" and "tie-old" share priority 2; the older one comes first.
  get(dao.upsertAll({promo("march", "2025-03-01", "2025-03-31", 5, 3), promo("always", "", "", 2, 2),
                     promo("high", "", "", 10, 9), promo("tie-old", "", "", 2, 1),
                     promo("off", "", "", 99, 1, false), promo("other-org", "", "", 50, 1, true, "o2"),
                     promo("from-april", "2025-04-01", "", 1, 1)}));
  // The days lie on both sides of each limit: "march" is in force on its first and last day but
  // not on the day before or after. The order follows priority, 10, 5, 2, 2, 1, and neither the
  // inactive 99 nor the other organisation's 50 appears.
  const std::pair<const char*, QStringList> days[] = {
      {"2025-02-28", {"high", "tie-old", "always"}},
      {"2025-03-01", {"high", "march", "tie-old", "always"}},
      {"2025-03-31", {"high", "march", "tie-old", "always"}},
      {"2025-04-01", {"high", "tie-old", "always", "from-april"}},
  };
  for (const auto& [day, expected] : days) EXPECT_EQ(promoIds(get(dao.activeFor("o1", day))), expected) << day;
  // Seven promotions were stored and one belongs to o2, which leaves six with "off" among them.
  EXPECT_EQ(get(dao.countByOrg("o1")), 6) << "inactive promotions are counted";
  EXPECT_TRUE(get(dao.activeFor("o3", "2025-03-01")).isEmpty());
}

TEST_F(DbTest, PromotionChildrenAreReplacedWholeAndGroupedPerPromotion) {
  auto& dao = db().promotionsDao();
  get(dao.upsertAll({promo("a", "", "", 1, 1), promo("b", "", "", 0, 1)}));
  // The id is made of promotion and type, so two rules of the same type for one promotion collide.
  // The failing insert below depends on that.
  auto rule = [](const char* promoId, const char* type) {
    return PromotionRulesCompanion{.id = QString(promoId) + ":" + type, .promotionId = promoId, .ruleType = type};
  };
  auto target = [](const char* promoId, int n) {
    return PromotionTargetsCompanion{.id = QString("%1:t%2").arg(promoId).arg(n), .promotionId = promoId,
                                     .matchType = "all"};
  };
  get(dao.replaceChildren("a", {rule("a", "store"), rule("a", "min_subtotal")}, {target("a", 0)}));
  get(dao.replaceChildren("a", {rule("a", "customer")}, {}));
  // "a" has priority 1 and "b" 0, so rows[0] is "a" and rows[1] is "b".
  auto rows = get(dao.activeFor("o1", "2025-05-05"));
  ASSERT_EQ(rows.size(), 2);
  // The second call left one rule and no target: whatever the new lists do not name is removed,
  // not merged.
  ASSERT_EQ(rows[0].rules.size(), 1);
  EXPECT_EQ(rows[0].rules[0].ruleType, "customer");
  EXPECT_TRUE(rows[0].targets.isEmpty());
  EXPECT_TRUE(rows[1].rules.isEmpty() && rows[1].targets.isEmpty()) << "a promotion without children has empty lists";
  // A failing insert keeps the previous children.
  EXPECT_TRUE(failureOf(dao.replaceChildren("a", {rule("a", "x"), rule("a", "x")}, {})));
  // Both new rules had the id "a:x", so the second insert broke the key. That "customer" is still
  // there shows that removing the old children and writing the new ones succeed or fail as one.
  EXPECT_EQ(get(dao.activeFor("o1", "2025-05-05"))[0].rules[0].ruleType, "customer");
}

TEST_F(DbTest, AppliedPromotionsOfASaleAreSavedAndClearedTogether) {
  auto& dao = db().promotionsDao();
  auto applied = [](const char* id, const char* sale, int minute) {
    return LocalSalePromotionsCompanion{.id = id, .saleId = sale, .promotionId = "p", .name = "Promo",
                                        .rewardType = "percentage", .discountCents = 100,
                                        .appliedAt = QDateTime(QDate(2026, 1, 1), QTime(10, minute))};
  };
  auto lineOf = [](const char* id, const char* applied) {
    return LocalSalePromotionItemsCompanion{.id = id, .salePromotionId = applied, .saleItemId = "l", .discountCents = 50};
  };
  get(dao.savePromotionsForSale({}, {lineOf("orphan", "x")}));
  EXPECT_TRUE(get(dao.linesFor({"x"})).isEmpty()) << "lines without applied promotions are not written";
  get(dao.savePromotionsForSale({applied("ap2", "s1", 5), applied("ap1", "s1", 1)}, {lineOf("l1", "ap1"), lineOf("l2", "ap2")}));
  get(dao.savePromotionsForSale({applied("bp", "s2", 1)}, {lineOf("l3", "bp")}));
  // ap1 comes back first although it was given second; both its time, 10:01 against 10:05, and its
  // id sort before those of ap2.
  const auto forSale = get(dao.forSale("s1"));
  ASSERT_EQ(forSale.size(), 2);
  EXPECT_EQ(forSale[0].id, "ap1");
  EXPECT_EQ(get(dao.linesFor({"ap1", "ap2"})).size(), 2);
  EXPECT_TRUE(get(dao.linesFor({})).isEmpty());
  get(dao.clearForSale("s1"));
  get(dao.clearForSale("nothing"));
  EXPECT_TRUE(get(dao.forSale("s1")).isEmpty());
  // A line knows its applied promotion but not its sale, so clearing a sale has to find the lines
  // through the promotions. The line of "bp" belongs to s2 and stays.
  EXPECT_TRUE(get(dao.linesFor({"ap1", "ap2"})).isEmpty());
  EXPECT_EQ(get(dao.linesFor({"bp"})).size(), 1);
}

// A long sale's lines go in several rows per statement: every row lands in the order
// given with the values given, also where neighbouring rows differ in their columns
// (the free quantity left out takes its default), and one bad row writes none.
TEST_F(DbTest, ManyPromotionLinesAreStoredInTheirOrderWithTheirValues) {
  auto& dao = db().promotionsDao();
  const LocalSalePromotionsCompanion applied{.id = "ap", .saleId = "s1", .promotionId = "p", .name = "Promo",
                                             .rewardType = "free_items", .discountCents = 1,
                                             .appliedAt = QDateTime(QDate(2026, 1, 1), QTime(10, 0))};
  QList<LocalSalePromotionItemsCompanion> lines;
  QStringList expected;
  for (int i = 0; i < 203; ++i) {
    LocalSalePromotionItemsCompanion line{.id = QString("l%1").arg(i), .salePromotionId = "ap",
                                          .saleItemId = QString("ítem %1").arg(i % 7), .discountCents = 10 * i};
    if (i % 50 != 3) line.freeQty = i / 4.0;
    lines << line;
    expected << QString("l%1|ítem %2|%3|%4").arg(i).arg(i % 7).arg(10 * i).arg(i % 50 != 3 ? i / 4.0 : 0.0);
  }
  get(dao.savePromotionsForSale({applied}, lines));
  RawFile file(path());
  QStringList stored;
  // With nothing deleted before, rowid follows the order of insertion, which is what the test
  // compares with the order given.
  for (const QString& row : file.rows("SELECT id, sale_item_id, discount_cents, free_qty, typeof(free_qty) "
                                      "FROM local_sale_promotion_items ORDER BY rowid")) {
    EXPECT_TRUE(row.endsWith("|real")) << qPrintable(row);
    // SQLite writes a whole real as "1.0" where Qt writes "1", so the quantity goes through a
    // double to get the same text as in expected.
    stored << row.section('|', 0, 2) + "|" + QString::number(row.section('|', 3, 3).toDouble());
  }
  EXPECT_EQ(stored, expected);

  get(dao.clearForSale("s1"));
  // The bad row stands in the middle, where earlier rows may already have been written. Both
  // tables must still end up empty, including the applied promotion that was valid in itself.
  lines[150].saleItemId = {};  // a required column left out
  EXPECT_TRUE(failureOf(dao.savePromotionsForSale({applied}, lines)));
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sale_promotion_items"), "0");
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sale_promotions"), "0");
}

TEST_F(DbTest, PriceListEntriesByOrganisationKindAndActiveFlag) {
  auto& dao = db().priceListDao();
  // The net price comes from whole-number division: 1190 gives 1000 and 1428 gives 1200, while
  // 5000 gives 4201 with the rest cut off.
  auto entry = [](const char* org, const char* kind, const char* item, qint64 gross, bool active = true,
                  const char* list = "L1") {
    return PriceListItemsCompanion{.orgId = org, .kind = kind, .itemId = item, .priceListId = list,
                                   .unitPriceCents = gross, .netPriceCents = gross * 100 / 119, .active = active,
                                   .updatedAt = QDateTime(QDate(2026, 1, 1), QTime())};
  };
  get(dao.upsertAll({entry("o1", "product", "a", 1190), entry("o1", "product", "b", 2380, false),
                     entry("o1", "service", "a", 5000), entry("o2", "product", "a", 1)}));
  get(dao.upsertAll({entry("o1", "product", "a", 1428, true, "L2")}));  // same key: replaced
  // Asks for "a" twice, for the inactive "b" and for an unknown "zz"; one entry must come back. It
  // has the values of the second upsert although that one named another list, so the price list is
  // not part of the key.
  const auto prices = get(dao.activePrices("o1", "product", {"a", "b", "a", "zz"}));
  EXPECT_EQ(prices, (QMap<QString, ListPrice>{{"a", ListPrice{1200, 1428}}}));
  EXPECT_TRUE(get(dao.activePrices("o1", "product", {})).isEmpty());
  // The rows of o1 now carry both L1 and L2, so the test asks only that there is an id, not which.
  EXPECT_TRUE(get(dao.currentListId("o1")).has_value());
  get(dao.replaceAll("o1", {}));
  // Replacing with an empty list removes the entries of o1 and leaves those of o2 alone.
  EXPECT_FALSE(get(dao.currentListId("o1")));
  EXPECT_EQ(get(dao.currentListId("o2")), "L1");
  // This entry lacks its list, its prices and its time, and must be refused instead of stored with
  // gaps.
  EXPECT_TRUE(failureOf(dao.upsertAll({PriceListItemsCompanion{.orgId = "o1", .kind = "product", .itemId = "x"}})));
}

TEST_F(DbTest, CustomersLookupBySearchCapAndRut) {
  auto& dao = db().customersDao();
  auto customer = [](QString id, QString name, QString rut, bool active = true, QString org = "o1") {
    return CustomersCompanion{.id = id, .orgId = org, .rut = rut, .name = name, .active = active,
                              .updatedAt = QDateTime(QDate(2026, 1, 1), QTime())};
  };
  QList<CustomersCompanion> rows{customer("1", "Ana Pérez", "11111111-1"), customer("2", "Juana Soto", "76086428-5"),
                                 customer("3", "ÑUÑOA LTDA", "9999999-K"), customer("4", "Ana Inactiva", "1-9", false),
                                 customer("5", "Ana Otra Org", "11111111-1", true, "o2")};
  // Two-digit numbers make text order equal to number order, from "Zeta 00" to "Zeta 34". All 35
  // share one RUT, so storing them also shows that a RUT need not be unique.
  for (int i = 0; i < 35; ++i) rows << customer(QString("z%1").arg(i), QString("Zeta %1").arg(i, 2, 10, QChar('0')), "2-7");
  get(dao.upsertAll(rows));
  auto names = [&](const QString& text) {
    QStringList out;
    for (const auto& c : get(dao.search("o1", text))) out << c.name;
    return out;
  };
  // The text matches anywhere in the name and in either case, hence "Juana". The inactive Ana and
  // the one of o2 are left out.
  EXPECT_EQ(names("ana"), (QStringList{"Ana Pérez", "Juana Soto"}));
  // No name contains "76"; the match is in the RUT. The same holds for "k" and the check digit of
  // 9999999-K.
  EXPECT_EQ(names("76"), QStringList{"Juana Soto"});
  EXPECT_EQ(names("k"), QStringList{"ÑUÑOA LTDA"});
  EXPECT_EQ(names("LTDA"), QStringList{"ÑUÑOA LTDA"});
  EXPECT_TRUE(names("ñuñoa").isEmpty()) << "the database does not lower-case Ñ";
  const QStringList all = names("");
  // The search stops at 30 rows: Ana, Juana and 28 Zetas, 00 to 27. ÑUÑOA LTDA would sort after
  // the last Zeta and falls beyond the limit.
  ASSERT_EQ(all.size(), 30);
  EXPECT_EQ(all.front(), "Ana Pérez");
  EXPECT_EQ(all.back(), "Zeta 27") << "binary order puts Ñ after Z";
  // Customer 5 has the same RUT in o2, so the id shows that the lookup stays within the
  // organisation.
  EXPECT_EQ(get(dao.findByRut("o1", "11111111-1"))->id, "1");
  // The RUT exists but its customer is inactive. In the next check the dots make the text differ
  // from the stored form, and the lookup does not remove them.
  EXPECT_FALSE(get(dao.findByRut("o1", "1-9")));
  EXPECT_FALSE(get(dao.findByRut("o1", "11.111.111-1")));
  // 5 + 35 customers less the one of o2; the inactive one counts, although neither the search nor
  // the lookup finds it.
  EXPECT_EQ(get(dao.countByOrg("o1")), 39);
}

TEST_F(DbTest, ReferenceCataloguesAreReplacedWholeOrNotAtAll) {
  // A new database already holds its seeded cities, so the two rows read back below show that
  // replaceAll() removed the earlier ones.
  EXPECT_EQ(get(db().citiesDao().getAll()).front().code, "arica");
  get(db().citiesDao().replaceAll({CitiesCompanion::insert("b", "B", {.sortOrder = 20}), CitiesCompanion::insert("a", "A")}));
  const auto cities = get(db().citiesDao().getAll());
  ASSERT_EQ(cities.size(), 2);
  EXPECT_EQ(cities[0].code, "a");

  get(db().actecoDao().replaceAll({ActecoCompanion::insert("620200", "Consultoría"), ActecoCompanion::insert("10", "Agro")}));
  EXPECT_EQ(get(db().actecoDao().getAll()).front().codigo, "10");

  QStringList labels;
  for (const auto& k : get(db().paymentKindsDao().getAll())) labels << k.label;
  EXPECT_EQ(labels.front(), "Billetera digital");
  EXPECT_EQ(labels.back(), "Vale / cupón");
  // Both rows have the code "x", so the second one fails after the old rows were due to go. The
  // eight seeded kinds must survive that.
  EXPECT_TRUE(failureOf(db().paymentKindsDao().replaceAll(
      {PaymentKindsCompanion::insert("x", "X"), PaymentKindsCompanion::insert("x", "Y")})));
  EXPECT_EQ(get(db().paymentKindsDao().getAll()).size(), 8) << "a failed replacement keeps the previous rows";
}

}  // namespace
