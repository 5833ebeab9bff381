// Row records and change sets: equality and hash, text and JSON forms, column maps,
// insert constructors and copyWith.
#include "schema_test_db.h"
#include "test_helpers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QtCore/QSet>

#include <cmath>
#include <limits>
#include <unordered_set>

using namespace morvia::db;

namespace {

// The 987 milliseconds show which forms keep them: text and JSON do, while the column map stores
// whole seconds.
const QDateTime kAt(QDate(2026, 3, 14), QTime(10, 15, 42, 987));

QStringList namesOf(const ColumnMap& map) {
  QStringList out;
  // The name is read by pointer and length, so it does not have to end in a null character.
  // Latin-1 is enough because the column names compared here are ASCII.
  for (const auto& e : map) out << QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size()));
  return out;
}

// These checks run at compile time: a broken rule stops the build of this file instead of failing
// a test.
static_assert(!std::equality_comparable_with<Product, Service>, "records of two tables never compare");
template <class C>
concept HasRowid = requires(C c) { c.rowid; };
static_assert(!HasRowid<ParametersCompanion>, "parameters' key is its rowid");
static_assert(HasRowid<ProductsCompanion>);
// Money never passes through a double, and numbers are not booleans.
static_assert(!std::is_convertible_v<double, Value<qint64>>);
static_assert(!std::is_convertible_v<int, Value<bool>>);
// The conversions that must stay open: initialisers such as .unitPriceCents = 129000 and .id =
// "p1" depend on them.
static_assert(std::is_convertible_v<int, Value<qint64>> && std::is_convertible_v<const char*, Value<QString>>);

TEST(SchemaRecords, EqualityComparesEveryFieldByValue) {
  const LocalSalePromotionItem a{"i1", "sp1", "it1", 1500, 0.0};
  LocalSalePromotionItem b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  // 0.0 and -0.0 are equal numbers with different bit patterns. Since equal records must have
  // equal hashes, the hash cannot be taken from the raw bits of a real.
  b.freeQty = -0.0;  // reals compare numerically
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  b.discountCents = 1501;
  EXPECT_NE(a, b);

  LocalSalePromotionItem nan = a;
  // NaN is unequal to itself, so a copy that holds it differs from its source. The comparison of
  // the object with itself can succeed only because identity is accepted before any field is
  // compared.
  nan.freeQty = std::numeric_limits<double>::quiet_NaN();
  const LocalSalePromotionItem nanCopy = nan;
  EXPECT_NE(nan, nanCopy);
  EXPECT_TRUE(nan == nan);  // a record equals itself

  // Date-times: the same instant in another kind of zone is another value.
  const LocalCashMovement m1{.id = "m", .shiftLocalId = "s", .kind = "in", .amountCents = 1, .reason = "deposit",
                             .createdAt = kAt};
  LocalCashMovement m2 = m1;
  // QDateTime's own == compares instants and would call these two equal, so record equality has to
  // compare the kind of time as well.
  m2.createdAt = kAt.toUTC();
  EXPECT_NE(m1, m2);
  // Rebuilding the value from its milliseconds as local time restores both the instant and the
  // kind, so the records are equal again and must hash alike.
  m2.createdAt = QDateTime::fromMSecsSinceEpoch(kAt.toMSecsSinceEpoch(), Qt::LocalTime);
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(std::hash<LocalCashMovement>()(m1), std::hash<LocalCashMovement>()(m2));

  // The standard set needs std::hash and QSet needs qHash, so both are exercised. The two equal
  // arica records collapse into one, which leaves two of three here and one of two below.
  const std::unordered_set<City> cities{{"arica", "Arica", 10}, {"arica", "Arica", 10}, {"iquique", "Iquique", 20}};
  EXPECT_EQ(cities.size(), 2u);
  EXPECT_EQ((QSet<City>{{"arica", "Arica", 10}, {"arica", "Arica", 10}}).size(), 1);
}

TEST(SchemaRecords, RecordsReadFromTheSameRowAreEqual) {
  AppDatabaseBase registry;
  morvia::db::test::TestDb db;
  db.createSchema(registry);
  // The cashier id is empty text, which counts as present and not null, so the required-column
  // check lets it through.
  ASSERT_EQ(db.insert(registry.localShifts(), LocalShiftsCompanion::insert("sh1", "st1", "d1", "", kAt)), SQLITE_OK);
  const auto rows = db.rows(QStringLiteral("SELECT * FROM local_shifts"));
  // The same row is mapped twice into separate records, so equality here rests on field values and
  // not on object identity.
  const LocalShift first = registry.localShifts().map(rows.at(0));
  const LocalShift second = registry.localShifts().map(rows.at(0));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.hashCode(), second.hashCode());
  EXPECT_EQ(first.cashierName, QString());
  EXPECT_EQ(first.openingCashCents, 0);
  // All four are nullable columns without a value on insert, so each must come back as an empty
  // optional, not as 0 or a zero date-time.
  EXPECT_FALSE(first.closedAt || first.openSyncedAt || first.closeSyncedAt || first.countedCashCents);
}

TEST(SchemaRecords, TextForm) {
  // These records are filled by position, so the arguments follow the field order. Moving a field
  // in a record changes the meaning of such initialisers as well as the text form.
  EXPECT_EQ((AppStatusData{"SALE_SYNC_STATUS", "Sincronización de Ventas", "OK"}).toString(),
            QStringLiteral("AppStatusData(code: SALE_SYNC_STATUS, name: Sincronización de Ventas, status: OK)"));
  // A real keeps its decimal point even for a whole value, so freeQty reads 1.0 while the integer
  // discountCents reads 1500.
  EXPECT_EQ((LocalSalePromotionItem{"i1", "sp1", "it1", 1500, 1.0}).toString(),
            QStringLiteral("LocalSalePromotionItem(id: i1, salePromotionId: sp1, saleItemId: it1, discountCents: 1500, "
                           "freeQty: 1.0)"));
  EXPECT_EQ((PaymentKind{"cash", "Efectivo", std::nullopt, false, true, true, true}).toString(),
            QStringLiteral("PaymentKind(code: cash, label: Efectivo, description: null, requiresReference: false, "
                           "requiresChange: true, allowsPartial: true, isCashEquivalent: true)"));
  const LocalCashMovement m{.id = "m1", .shiftLocalId = "s1", .kind = "out", .amountCents = 500,
                            .reason = "expense", .createdAt = kAt.toUTC()};
  EXPECT_EQ(m.toString(), QStringLiteral("LocalCashMovement(id: m1, shiftLocalId: s1, kind: out, amountCents: 500, "
                                         "reason: expense, notes: null, cashierId: null, cashierName: null, "
                                         "createdAt: 2026-03-14 10:15:42.987, syncedAt: null)"));
}

// Compares the dumped string, not parsed objects, so key order counts: the JSON type must keep
// insertion order and not sort keys.
TEST(SchemaRecords, JsonFormKeepsColumnOrderAndKinds) {
  const LocalCashMovement m{.id = "m1", .shiftLocalId = "s1", .kind = "out", .amountCents = 500, .reason = "expense",
                            .cashierId = "u1", .createdAt = kAt};
  // Null fields stay in the JSON as null, unlike in the column map, which drops them. Date-times
  // are numbers of milliseconds since the epoch, so the 987 is kept.
  EXPECT_EQ(m.toJson().dump(),
            R"({"id":"m1","shiftLocalId":"s1","kind":"out","amountCents":500,"reason":"expense","notes":null,)"
            R"("cashierId":"u1","cashierName":null,"createdAt":)" +
                std::to_string(kAt.toMSecsSinceEpoch()) + R"(,"syncedAt":null})");
  EXPECT_EQ((LocalSalePromotionItem{"i1", "sp1", "it1", 1500, 1.0}).toJson().dump(),
            R"({"id":"i1","salePromotionId":"sp1","saleItemId":"it1","discountCents":1500,"freeQty":1.0})");
  // Booleans are true and false in JSON, whereas the column map of the same record holds 1 and 0.
  EXPECT_EQ((PaymentKind{"cash", "Efectivo", std::nullopt, false, true, true, true}).toJson().dump(),
            R"({"code":"cash","label":"Efectivo","description":null,"requiresReference":false,)"
            R"("requiresChange":true,"allowsPartial":true,"isCashEquivalent":true})");
  // Texts are UTF-8.
  EXPECT_EQ((ActecoData{"1", "Ñoño"}).toJson()["descripcion"].get<std::string>(), "Ñoño");
}

TEST(SchemaRecords, ColumnMapOfARecordLeavesOutNullNullableFields) {
  const LocalCashMovement m{.id = "m1", .shiftLocalId = "s1", .kind = "out", .amountCents = 500, .reason = "expense",
                            .cashierId = "u1", .createdAt = kAt};
  const ColumnMap map = m.toColumns();
  // Seven of the ten fields remain: notes, cashierName and syncedAt are null and are left out. The
  // rest keep column order.
  EXPECT_EQ(namesOf(map), (QStringList{"id", "shift_local_id", "kind", "amount_cents", "reason", "cashier_id", "created_at"}));
  // Integer division drops the 987 milliseconds. Stored times are seconds while JSON times are
  // milliseconds, so the two numbers must not be mixed.
  EXPECT_EQ(*map.find("created_at"), SqlValue(kAt.toMSecsSinceEpoch() / 1000));
  EXPECT_EQ(*(PaymentKind{"cash", "Efectivo", {}, false, true, true, true}).toColumns().find("requires_change"), SqlValue(1));
  EXPECT_EQ(*(PaymentKind{"cash", "Efectivo", {}, false, true, true, true}).toColumns().find("requires_reference"), SqlValue(0));
}

TEST(SchemaChangeSets, ColumnMapTextFormAndEquality) {
  const ParametersCompanion p{.id = 1, .blindCashCount = true};
  EXPECT_EQ(p.toString(), QStringLiteral("ParametersCompanion(id: Value(1), defaultLeaseSize: Value.absent(), "
                                         "blindCashCount: Value(true), commitmentNotifyDaysBefore: Value.absent(), "
                                         "requireOpenShift: Value.absent())"));
  // The text form lists each column with its state, but the map holds only the two that are
  // present.
  EXPECT_EQ(namesOf(p.toColumns()), (QStringList{"id", "blind_cash_count"}));
  EXPECT_EQ(*p.toColumns().find("blind_cash_count"), SqlValue(1));

  const LocalSalesCompanion a{.id = "s1", .customerId = std::nullopt, .soldAt = kAt, .rowid = 4};
  EXPECT_EQ(a.toString(),
            QStringLiteral("LocalSalesCompanion(id: Value(s1), storeId: Value.absent(), deviceId: Value.absent(), "
                           "shiftLocalId: Value.absent(), customerId: Value(null), status: Value.absent(), "
                           "totalCents: Value.absent(), totalNetCents: Value.absent(), totalExemptCents: Value.absent(), "
                           "taxCents: Value.absent(), discountCents: Value.absent(), docType: Value.absent(), "
                           "soldAt: Value(2026-03-14 10:15:42.987), serverId: Value.absent(), shiftId: Value.absent(), "
                           "syncStatus: Value.absent(), createdAt: Value.absent(), updatedAt: Value.absent(), "
                           "outcomeShown: Value.absent(), rowid: Value(4))"));
  EXPECT_EQ(namesOf(a.toColumns()), (QStringList{"id", "customer_id", "sold_at"}));
  EXPECT_TRUE(a.toColumns().find("customer_id")->isNull());

  // Equal when the column maps are equal; rowid is never in the map.
  LocalSalesCompanion b{.id = "s1", .customerId = std::nullopt, .soldAt = kAt.addMSecs(-987)};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  // Empty braces reset the column to absent, while std::nullopt sets a present null. On an update
  // the first leaves the stored value alone and the second clears it.
  b.customerId = {};
  EXPECT_NE(a, b);  // absent is not present-null
  EXPECT_TRUE((LocalSalesCompanion{}).toColumns().isEmpty());
}

TEST(SchemaChangeSets, InsertTakesTheRequiredColumnsAndLeavesTheRestAbsent) {
  // The last argument supplies the optional columns. Where it also sets a required one, the
  // positional argument wins, so id stays sh1 and not "ignored", and its rowid 9 is dropped.
  const auto s = LocalShiftsCompanion::insert("sh1", "st1", "d1", "u1", kAt,
                                              {.id = "ignored", .cashierName = "Ana", .openingCashCents = 1000, .rowid = 9});
  // Names come out in column order, not argument order: the optional cashier_name and
  // opening_cash_cents stand before the required opened_at.
  EXPECT_EQ(namesOf(s.toColumns()),
            (QStringList{"id", "store_id", "device_id", "cashier_id", "cashier_name", "opening_cash_cents", "opened_at"}));
  EXPECT_EQ(s.id, Value<QString>("sh1"));
  EXPECT_TRUE(s.rowid.isAbsent());

  const auto k = PaymentKindsCompanion::insert("transfer", "Transferencia", {.requiresReference = true});
  EXPECT_EQ(namesOf(k.toColumns()), (QStringList{"code", "label", "requires_reference"}));
  EXPECT_EQ(ActecoCompanion::insert("1", "x").toString(),
            QStringLiteral("ActecoCompanion(codigo: Value(1), descripcion: Value(x), rowid: Value.absent())"));
  // The four integers are the document code 39, the lease from 1 to 100, and the next number 1.
  // They share a kind, so the compiler does not catch two of them being swapped.
  const auto lease = SiiFolioLeasesCompanion::insert("l1", 39, 1, 100, 1, "Q0FG", kAt);
  EXPECT_EQ(namesOf(lease.toColumns()),
            (QStringList{"id", "dte_code", "lease_start", "lease_end", "next_num", "caf_b64", "created_at"}));
  EXPECT_EQ(namesOf(SiiDteLocalCompanion::insert("s1", kAt).toColumns()), (QStringList{"sale_local_id", "created_at"}));
  EXPECT_EQ(namesOf(LocalCashMovementsCompanion::insert("m", "s", "in", 1, "deposit", kAt).toColumns()),
            (QStringList{"id", "shift_local_id", "kind", "amount_cents", "reason", "created_at"}));
}

TEST(SchemaChangeSets, CopyWithReplacesOnlyTheSearchColumns) {
  const ProductsCompanion original{.id = "p1", .name = "Pan", .searchName = "viejo", .rowid = 3};
  // The arguments are the new searchName and searchText, in that order. Other columns are carried
  // over, but the rowid 3 of the original is not.
  const ProductsCompanion copy = original.copyWith(QStringLiteral("pan"), QStringLiteral("pan s-1"));
  EXPECT_EQ(copy.searchName, Value<QString>("pan"));
  EXPECT_EQ(copy.searchText, Value<QString>("pan s-1"));
  EXPECT_EQ(copy.name, original.name);
  EXPECT_TRUE(copy.rowid.isAbsent());
  EXPECT_EQ(original.searchName, Value<QString>("viejo"));  // unchanged
  // An argument that is not given keeps the old value; it does not make the column absent.
  EXPECT_EQ(original.copyWith().searchName, Value<QString>("viejo"));

  // A default-constructed QString still counts as given: search_text becomes present with empty
  // text. Only leaving the argument out keeps the column as it was, as the brand below shows with
  // its single search column.
  const ServicesCompanion service = ServicesCompanion{.name = "Corte"}.copyWith(QStringLiteral("corte"), QString());
  EXPECT_EQ(namesOf(service.toColumns()), (QStringList{"name", "search_name", "search_text"}));
  const BrandsCompanion brand = BrandsCompanion{.name = "Ñuble"}.copyWith(QStringLiteral("nuble"));
  EXPECT_EQ(namesOf(brand.toColumns()), (QStringList{"name", "search_name"}));
}

TEST(SchemaChangeSets, RecordToChangeSet) {
  const Customer c{.id = "c1", .orgId = "o1", .rut = "1-9", .name = "Ana", .giro = std::nullopt, .phone = "+56 9",
                   .updatedAt = kAt};
  // With true, null fields become absent, so a later update would not touch those columns.
  // client_type, tags and active appear although the record above does not set them, because they
  // are not nullable and carry the record's own initial values.
  EXPECT_EQ(namesOf(c.toCompanion(true).toColumns()),
            (QStringList{"id", "org_id", "client_type", "rut", "name", "phone", "tags", "active", "updated_at"}));
  // With false, null fields become present nulls and all 18 columns are in the map. Written as an
  // update, this would clear the nullable columns that the record holds as null.
  const CustomersCompanion withNulls = c.toCompanion(false);
  EXPECT_TRUE(withNulls.giro.isNull());
  EXPECT_EQ(withNulls.toColumns().size(), 18u);
  EXPECT_TRUE(withNulls.rowid.isAbsent());
}

}  // namespace
