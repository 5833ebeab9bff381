// The integrity check before every write: its findings, its exact message, and that
// a refused write sends nothing to SQLite.
#include "schema_test_db.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace morvia::db;
using morvia::db::test::TestDb;

namespace {

// Both texts come from the schema's own constants, so findings compare by content here. The
// literal wording is pinned only where a test spells out a whole errorMessage(), so a changed
// constant fails there and not in the findings checks.
const QString kRequired = QString::fromLatin1(kRequiredMissingMessage);
const QString kNotNullable = QString::fromLatin1(kNotNullableMessage);

// Builds a local time on one fixed day. It has no milliseconds, so nothing is lost when a
// date-time column is stored in whole seconds.
QDateTime at(int h, int m, int s) { return QDateTime(QDate(2026, 3, 14), QTime(h, m, s)); }

// Sets six of the seven columns that products requires on insert and leaves unitPriceCents absent.
// Tests rely on that single gap: as an insert it gives exactly one finding, and setting a price is
// enough to make it pass.
ProductsCompanion productWithoutPrice() {
  return ProductsCompanion{.id = "p1", .orgId = "o1", .sku = "S-1", .name = "Pan amasado",
                           .createdAt = at(9, 0, 0), .updatedAt = at(9, 0, 0)};
}

TEST(SchemaIntegrity, InsertWithoutRequiredColumnFailsWithTheExactMessageAndWritesNothing) {
  AppDatabaseBase registry;
  TestDb db;
  db.createSchema(registry);
  const ProductsCompanion c = productWithoutPrice();

  // The check returns a report instead of throwing, so the test can look at the findings first and
  // then compare the same message with the one the refused write carries.
  const IntegrityReport report = registry.products().validateIntegrity(c, /*isInserting=*/true);
  // A finding names the field (unitPriceCents), not the SQL column (unit_price_cents).
  ASSERT_EQ(report.findings(), (std::vector<IntegrityFinding>{{"unitPriceCents", kRequired}}));
  // The message embeds the change set's whole text form, so a change to toString() changes it too.
  // Each finding adds one bullet line that ends in a newline, including the last.
  EXPECT_EQ(report.errorMessage(), QStringLiteral("Sorry, ") + c.toString() +
                                       QStringLiteral(" cannot be used for that because: \n• unitPriceCents: "
                                                      "This value was required, but isn't present\n"));
  try {
    db.insert(registry.products(), c);
    // FAIL() returns from the test, so the row count below is checked only after the expected
    // exception was caught.
    FAIL() << "the insert went through";
  } catch (const InvalidDataException& e) {
    EXPECT_EQ(e.message(), report.errorMessage());
  }
  EXPECT_EQ(db.count(QStringLiteral("products")), 0);

  // The writers' one-step form refuses the same way.
  EXPECT_THROW(registry.products().columnsForWrite(c, true), InvalidDataException);

  // The same change set as an update leaves the absent column alone.
  EXPECT_TRUE(registry.products().validateIntegrity(c, /*isInserting=*/false).isValid());
  // Without the flag the result must match the update case. If the default were insert, the absent
  // price would give a finding and this line would fail.
  EXPECT_TRUE(registry.products().validateIntegrity(c).isValid());
  // An update writes just the columns that are present. Filling in the absent price as null would
  // overwrite the stored one.
  EXPECT_EQ(registry.products().columnsForWrite(c, false), c.toColumns());
}

// The check must walk the table's columns and look each one up in the map. If it walked the map
// instead, the findings would change order with the map, and absent columns would not show up at
// all.
TEST(SchemaIntegrity, MapsInAnyOrderGiveTheSameFindings) {
  AppDatabaseBase registry;
  ProductsCompanion c = productWithoutPrice();
  c.name = std::nullopt;  // present null in a NOT NULL column
  const ColumnMap ordered = c.toColumns();
  ColumnMap reversed;
  // The index is unsigned, so the condition tests it before the decrement: with six entries the
  // body sees 5 down to 0 and then stops. A test of i >= 0 would hold forever.
  for (std::size_t i = ordered.size(); i-- > 0;) reversed.insert(ordered[i].name, ordered[i].value);
  ColumnMap rotated;  // the id moved to the end
  for (std::size_t i = 1; i < ordered.size(); ++i) rotated.insert(ordered[i].name, ordered[i].value);
  rotated.insert(ordered[0].name, ordered[0].value);
  // This is table column order: name is declared before unitPriceCents. One finding is a present
  // null, the other an absent column, so both kinds share one sequence.
  const std::vector<IntegrityFinding> expected{{"name", kNotNullable}, {"unitPriceCents", kRequired}};
  for (const ColumnMap* map : std::initializer_list<const ColumnMap*>{&ordered, &reversed, &rotated}) {
    EXPECT_EQ(registry.products().integrityFindings(*map, /*isInserting=*/true), expected);
    // As an update the absent price is allowed, but the present null in name is still refused, so
    // only the first expected finding remains.
    EXPECT_EQ(registry.products().integrityFindings(*map, /*isInserting=*/false),
              std::vector<IntegrityFinding>{expected.front()});
  }
}

TEST(SchemaIntegrity, MessageListsEveryFindingInColumnOrder) {
  AppDatabaseBase registry;
  // One column in each state: code has a value and gets no bullet, name is a present null, and
  // status is absent. The two bullets then carry the two different messages.
  const AppStatusCompanion c{.code = "SALE_SYNC_STATUS", .name = std::nullopt};
  EXPECT_EQ(registry.appStatus().validateIntegrity(c, true).errorMessage(),
            QStringLiteral("Sorry, AppStatusCompanion(code: Value(SALE_SYNC_STATUS), name: Value(null), "
                           "status: Value.absent(), rowid: Value.absent()) cannot be used for that because: \n"
                           "• name: This column is not nullable and doesn't have a default value. Null fields "
                           "thus can't be inserted.\n"
                           "• status: This value was required, but isn't present\n"));
}

TEST(SchemaIntegrity, PresentNullInNotNullColumnFailsEvenWithDefault) {
  AppDatabaseBase registry;
  ProductsCompanion c = productWithoutPrice();
  c.unitPriceCents = 129000;
  // A default fills a column only when it is left out of the statement. A present null would be
  // written as NULL, so the default of 19.0 does not excuse it.
  c.taxRatePct = std::nullopt;  // NOT NULL DEFAULT 19.0
  c.barcode = std::nullopt;     // nullable: a present null is fine
  // The null rule does not depend on the kind of write, so insert and update must give the same
  // single finding.
  for (bool inserting : {true, false}) {
    const auto report = registry.products().validateIntegrity(c, inserting);
    EXPECT_EQ(report.findings(), (std::vector<IntegrityFinding>{{"taxRatePct", kNotNullable}})) << inserting;
  }
  // The written value for a present null is SQL NULL (the check is what stops it).
  EXPECT_TRUE(c.toColumns().find("tax_rate_pct")->isNull());
}

// Compares each registered table with a hand-written list. Keys are SQL table names, while the
// values are field names in column order, because the lists are compared as sequences. When a
// column becomes required or gets a default, its entry here has to change with it.
TEST(SchemaIntegrity, AnEmptyChangeSetFailsForExactlyTheRequiredColumns) {
  // The columns each table needs on insert, as the table declarations list them.
  const std::map<std::string, QStringList> required = {
      {"products", {"id", "orgId", "sku", "name", "unitPriceCents", "createdAt", "updatedAt"}},
      {"product_pack_items", {"packProductId", "componentProductId", "quantity"}},
      {"promotions", {"id", "orgId", "name", "rewardType", "createdAt", "updatedAt"}},
      {"promotion_rules", {"id", "promotionId", "ruleType"}},
      {"promotion_targets", {"id", "promotionId", "matchType"}},
      {"local_sales", {"id", "storeId", "deviceId", "createdAt", "updatedAt"}},
      {"local_sale_promotions", {"id", "saleId", "promotionId", "name", "rewardType", "discountCents", "appliedAt"}},
      {"local_sale_items",
       {"id", "saleId", "productId", "productName", "productSku", "unitPriceCents", "lineTotalCents", "createdAt"}},
      {"local_sale_promotion_items", {"id", "salePromotionId", "saleItemId", "discountCents"}},
      {"app_status", {"code", "name", "status"}},
      {"sii_folio_leases", {"id", "dteCode", "leaseStart", "leaseEnd", "nextNum", "cafB64", "createdAt"}},
      {"sii_emisor_config", {"orgId", "updatedAt"}},
      {"sii_dte_local", {"saleLocalId", "createdAt"}},
      {"device_info_local", {"id", "storeId", "name", "certFingerprint", "createdAt"}},
      {"parameters", {}},
      {"payment_kinds", {"code", "label"}},
      {"local_payments", {"id", "saleId", "method", "amountCents", "createdAt"}},
      {"services", {"id", "orgId", "name", "unitPriceCents", "createdAt", "updatedAt"}},
      {"cities", {"code", "name"}},
      {"manual_invoices_local", {"id", "orgId", "receptorRut", "receptorRazonSocial"}},
      {"acteco", {"codigo", "descripcion"}},
      {"local_shifts", {"id", "storeId", "deviceId", "cashierId", "openedAt"}},
      {"local_cash_movements", {"id", "shiftLocalId", "kind", "amountCents", "reason", "createdAt"}},
      {"customers", {"id", "orgId", "rut", "name", "updatedAt"}},
      {"price_list_items",
       {"orgId", "kind", "itemId", "priceListId", "unitPriceCents", "netPriceCents", "active", "updatedAt"}},
      {"brands", {"id", "orgId", "name", "updatedAt"}},
  };
  AppDatabaseBase registry;
  for (const TableDescriptor* t : registry.allTables()) {
    const std::string name = t->actualTableName().toStdString();
    QStringList found;
    for (const auto& f : t->integrityFindings(ColumnMap{}, /*isInserting=*/true)) {
      // An empty map holds no present nulls, so the missing-value message is the only one that can
      // appear.
      EXPECT_EQ(f.message, kRequired);
      found << f.field;
    }
    // at() throws for a name that is not in the list, so a newly registered table fails this test
    // until its required columns are added above.
    EXPECT_EQ(found, required.at(name)) << name;
    EXPECT_TRUE(t->integrityFindings(ColumnMap{}, /*isInserting=*/false).empty()) << name;
  }
}

TEST(SchemaIntegrity, RowRecordsCountNullFieldsAsAbsent) {
  AppDatabaseBase registry;
  const Customer c{.id = "c1", .orgId = "o1", .rut = "11111111-1", .name = "Ana", .updatedAt = at(8, 0, 0)};
  EXPECT_TRUE(registry.customers().validateIntegrity(c, true).isValid());
  // The nullable giro is null in the record and is left out of its column map, which is why an
  // insert can pass without it.
  EXPECT_FALSE(c.toColumns().contains("giro"));
  // A record made without its date-times has no time to write: refused, not stored as 0.
  const Customer noTime{.id = "c1", .orgId = "o1", .rut = "1-9", .name = "Ana"};
  // The message is the not-nullable one, not the missing one: an unset date-time in a record goes
  // into the map as a present null, unlike a null nullable field, which is left out.
  EXPECT_EQ(registry.customers().validateIntegrity(noTime, true).findings(),
            (std::vector<IntegrityFinding>{{"updatedAt", kNotNullable}}));
}

TEST(SchemaIntegrity, InsertsThatPassTakeTheDefaults) {
  AppDatabaseBase registry;
  TestDb db;
  db.createSchema(registry);

  ProductsCompanion product = productWithoutPrice();
  product.unitPriceCents = 129000;
  // ASSERT, because the next line reads row 0 and there is none if the insert failed.
  ASSERT_EQ(db.insert(registry.products(), product), SQLITE_OK);
  const Product p = registry.products().map(db.rows(QStringLiteral("SELECT * FROM products")).at(0));
  EXPECT_EQ(p.netPriceCents, 0);
  EXPECT_EQ(p.costCents, 0);
  EXPECT_EQ(p.taxRatePct, 19.0);
  EXPECT_FALSE(p.isTaxExempt || p.isPack || p.isPinned);
  EXPECT_TRUE(p.active);
  EXPECT_EQ((QStringList{p.saleType, p.priceUnit, p.stockUnit, p.saleUnit}), (QStringList{"unit", "unit", "unit", "unit"}));
  // QString equality does not tell a null string from an empty one, so this proves only that the
  // default text is empty.
  EXPECT_EQ(p.searchName, QString());
  EXPECT_FALSE(p.barcode.has_value());

  // parameters: an empty change set makes row 1 with every default in an empty table.
  ASSERT_EQ(db.insert(registry.parameters(), ParametersCompanion{}), SQLITE_OK);
  // Record equality covers every field, so this one comparison checks all the defaults of the
  // table together.
  const Parameter expected{.id = 1, .defaultLeaseSize = 100, .blindCashCount = true,
                           .commitmentNotifyDaysBefore = 3, .requireOpenShift = false};
  EXPECT_EQ(registry.parameters().map(db.rows(QStringLiteral("SELECT * FROM parameters")).at(0)), expected);
  // Its INTEGER key is the rowid: left out, SQLite takes the next rowid whatever the
  // DEFAULT says, so only a write that names id 1 collides with the row.
  EXPECT_EQ(db.insert(registry.parameters(), ParametersCompanion{.id = 1}), SQLITE_CONSTRAINT_PRIMARYKEY);
  // SQLite picks one more than the largest rowid. The refused insert of id 1 left only row 1
  // behind, so this row gets id 2, as the MAX query confirms.
  ASSERT_EQ(db.insert(registry.parameters(), ParametersCompanion{}), SQLITE_OK);
  EXPECT_EQ(db.rows(QStringLiteral("SELECT MAX(id) AS id FROM parameters")).at(0).value("id"), SqlValue(2));

  // insert() takes just the four required columns and leaves the rest absent, so the values read
  // back below come from the defaults SQLite applied.
  ASSERT_EQ(db.insert(registry.manualInvoicesLocal(),
                      ManualInvoicesLocalCompanion::insert("m1", "o1", "76123456-7", "Comercial Sur")),
            SQLITE_OK);
  const auto inv = registry.manualInvoicesLocal().map(db.rows(QStringLiteral("SELECT * FROM manual_invoices_local")).at(0));
  EXPECT_EQ(inv.dteCode, 33);
  EXPECT_EQ(inv.environment, QStringLiteral("production"));
  EXPECT_EQ(inv.fmaPago, 1);
  EXPECT_EQ((QStringList{inv.detalleJson, inv.referenciasJson, inv.detalleProductIdsJson}), (QStringList{"[]", "[]", "[]"}));
  EXPECT_EQ(inv.status, QStringLiteral("pending"));
  EXPECT_FALSE(inv.reported);
  EXPECT_FALSE(inv.folio.has_value());
}

}  // namespace
