// Opening: creation at version 56 with indexes and seeds, lazy opening, newer files,
// and creation that fails part-way.
#include "database/daos/reference_daos.h"
#include "database/daos/parameters_dao.h"
#include "database/database_providers.h"
#include "database/schema_setup.h"
#include "db_fixture.h"

#include <QtCore/QFileInfo>

using namespace morvia;
using namespace morvia::db;
using namespace morvia::db::test;

namespace {

// Compared as a whole list with the names found in the file, so the order matters: a new index has
// to be entered at its alphabetical place.
const QStringList kIndexes = {
    "idx_cash_movements_shift",   "idx_customers_org_rut",      "idx_local_payments_sale",
    "idx_local_sale_items_sale",  "idx_local_sale_promotions_sale", "idx_local_sales_device",
    "idx_local_sales_shift",      "idx_local_sales_sync",       "idx_local_shifts_device_open",
    "idx_products_barcode",       "idx_products_category",      "idx_products_org_name",
    "idx_products_scale_plu",     "idx_promotion_rules_promo",  "idx_promotion_targets_promo",
};

class SchemaSetupTest : public DbTest {};

TEST_F(SchemaSetupTest, NewFileHasVersion56TablesIndexesAndSeeds) {
  // This query comes first because the file is only created by the first statement. RawFile would
  // otherwise look at a database that does not exist yet.
  EXPECT_EQ(get(db().paymentKindsDao().getAll()).size(), 8);
  RawFile file(path());
  EXPECT_EQ(file.userVersion(), 56);
  EXPECT_EQ(file.tableNames().size(), 26);
  EXPECT_EQ(file.indexNames(), kIndexes);
  // The values are id, default lease size, blind cash count, days of notice before a commitment,
  // and whether an open shift is required: 1, 100, yes, 3, no.
  EXPECT_EQ(file.rows(QStringLiteral("SELECT * FROM parameters")), QStringList{"1|100|1|3|0"});
  // In the four flags at the end, cash is the only kind that requires change and counts as cash,
  // and check the only one that requires a reference. All eight allow partial payment.
  EXPECT_EQ(file.rows(QStringLiteral("SELECT code, label, description, requires_reference, requires_change, "
                                     "allows_partial, is_cash_equivalent FROM payment_kinds ORDER BY rowid")),
            (QStringList{"cash|Efectivo|NULL|0|1|1|1", "check|Cheque|NULL|1|0|1|0", "credit|Crédito interno|NULL|0|0|1|0",
                         "card_debit|Tarjeta débito|NULL|0|0|1|0", "card_credit|Tarjeta crédito|NULL|0|0|1|0",
                         "transfer|Transferencia|NULL|0|0|1|0", "voucher|Vale / cupón|NULL|0|0|1|0",
                         "wallet|Billetera digital|NULL|0|0|1|0"}));
  // Reading by rowid checks the order of insertion too. The sort order goes up in tens, so the
  // city at index i has (i + 1) * 10: index 4 gives 50, index 22 gives 230 and the last, index 31,
  // gives 320.
  const QStringList cities = file.rows(QStringLiteral("SELECT code, name, sort_order FROM cities ORDER BY rowid"));
  ASSERT_EQ(cities.size(), 32);
  EXPECT_EQ(cities.front(), "arica|Arica|10");
  EXPECT_EQ(cities[4], "copiapo|Copiapó|50");
  EXPECT_EQ(cities[22], "los_angeles|Los Ángeles|230");
  EXPECT_EQ(cities.back(), "punta_arenas|Punta Arenas|320");
  // The partial indexes cover active products only.
  EXPECT_EQ(file.one("SELECT sql FROM sqlite_master WHERE name = 'idx_products_org_name'"),
            "CREATE INDEX idx_products_org_name ON products(org_id, name) WHERE active = 1");
}

TEST_F(SchemaSetupTest, DatabaseThatIsNeverQueriedLeavesNoFile) {
  db().productsDao();  // getters make objects, not statements
  db().close();
  EXPECT_FALSE(QFileInfo::exists(path()));
  EXPECT_FALSE(db().isOpened());
}

// The seeds fill in only what is missing. The renamed label and the changed lease size have to
// survive a second run, or settings edited since creation would be lost.
TEST_F(SchemaSetupTest, SeedsRunAgainAddNothingAndChangeNothing) {
  get(db().rawUpdate(QStringLiteral("UPDATE payment_kinds SET label = 'Plata' WHERE code = 'cash'"), {}));
  get(db().rawUpdate(QStringLiteral("UPDATE parameters SET default_lease_size = 50"), {}));
  get(db().transaction([](SqliteConnection& c) {
    seedParameters(c);
    seedPaymentKinds(c);
    seedCities(c);
  }));
  RawFile file(path());
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM payment_kinds"), "8");
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM cities"), "32");
  EXPECT_EQ(file.one("SELECT label FROM payment_kinds WHERE code = 'cash'"), "Plata");
  EXPECT_EQ(file.one("SELECT default_lease_size FROM parameters"), "50");
}

TEST_F(SchemaSetupTest, NewerFileOpensWithoutSchemaChangeAndKeepsItsVersion) {
  {
    // The file is prepared before the fixture's database runs its first statement, so that opening
    // finds it already there. The block ends the direct access before the database opens the same
    // file.
    RawFile file(path());
    file.exec("CREATE TABLE future_table (x TEXT); PRAGMA user_version = 60");
  }
  const QStringList before = RawFile(path()).schemaDump();
  // Any statement would trigger the opening; this one also shows that a table unknown to this
  // program can still be read.
  EXPECT_EQ(get(db().rawSelect(QStringLiteral("SELECT x FROM future_table"))).size(), 0);
  db().close();
  RawFile file(path());
  EXPECT_EQ(file.userVersion(), 60) << "stamping 53 would hide the newer program's upgrade steps";
  EXPECT_EQ(file.schemaDump(), before);
  const QString lines = log();
  // Nothing ran, so only the warning is logged (no migration that "ended").
  EXPECT_EQ(lines.indexOf(QStringLiteral("migración de esquema")), -1) << lines.toStdString();
  EXPECT_NE(lines.indexOf(QStringLiteral("WARN")), -1) << lines.toStdString();
}

TEST_F(SchemaSetupTest, CreationThatFailsPartWayLeavesTheFileAsItWasAndIsRepeatedNextTime) {
  {
    // A table squatting on an index name makes the index rows fail after every table exists.
    RawFile file(path());
    file.exec("CREATE TABLE idx_local_sales_sync (x TEXT)");
  }
  // Taken with the squatting table in place, so that the comparison after the failure covers that
  // table as well as those the creation had made.
  const QStringList before = RawFile(path()).schemaDump();
  auto failure = failureOf(db().citiesDao().getAll());
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->detail().indexOf(QStringLiteral("idx_local_sales_sync")), -1) << failure->detail().toStdString();
  {
    RawFile file(path());
    // Version 0 marks the file as not yet created. Had the failed attempt stamped 56, the next
    // opening would take the schema as present and never build it.
    EXPECT_EQ(file.userVersion(), 0);
    EXPECT_EQ(file.schemaDump(), before) << "no table of the failed creation stays behind";
    file.exec("DROP TABLE idx_local_sales_sync");
  }
  EXPECT_EQ(get(db().citiesDao().getAll()).size(), 32) << "the same object opens again at its next statement";
  EXPECT_EQ(RawFile(path()).userVersion(), 56);
}

TEST_F(SchemaSetupTest, ProviderBuildsOneDatabaseOnTheOverriddenPathAndClosesItOnDispose) {
  // The fixture's own database is closed first, which leaves the one built by the provider as the
  // only one on this path.
  db().close();
  Scope scope;
  scope.overrideValue(databasePathProvider, std::make_shared<QString>(path()));
  auto first = scope.read(appDatabaseProvider);
  EXPECT_EQ(first.get(), scope.read(appDatabaseProvider).get());
  EXPECT_EQ(get(first->parametersDao().getDefaultLeaseSize()), 100);
  scope.dispose();
  // `first` still holds the object after the scope is disposed, so the call itself is valid. It
  // has to fail, where a database that was merely not opened yet would open at this point.
  EXPECT_TRUE(failureOf(first->parametersDao().getDefaultLeaseSize())) << "closed with its provider";
}

TEST_F(SchemaSetupTest, DefaultPathIsTheDocumentsFolder) {
  // Only the end of the path is checked, because the folder before it depends on the machine and
  // the user.
  EXPECT_TRUE(AppDatabase::defaultPath().endsWith(QStringLiteral("/pelmar_db.sqlite")));
}

}  // namespace
