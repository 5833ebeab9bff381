// The local data guard over a real database file and a real preference file.
#include "auth_fixture.h"
#include "database/app_database.h"
#include "database/database_providers.h"
#include "features/auth/data/services/local_data_guard.h"
#include "features/auth/domain/entities/auth_exception.h"

using namespace morvia;
using namespace morvia::test;

namespace {

// Exercises the guard that decides whether the data on a terminal may stay when an organisation
// signs in. prepareFor settles to false when the recorded owner is the same and to true when a new
// owner is recorded; it fails when records are still unsent or the wipe breaks. If no owner is
// recorded, the owners are read from the tables. After a failure the rows, the preference keys and
// this owner key must be as they were. The tests seed rows by SQL in the database the guard itself
// uses.
const QString kGuardOwnerKey = QStringLiteral("local_data_org_id");

class LocalDataGuardTest : public AuthFixture {
 protected:
  // Builds a new guard on each call, so nothing remembered by an earlier one can answer. It gets a
  // plain pointer to the preferences, which the fixture owns and must keep alive meanwhile.
  std::shared_ptr<LocalDataGuard> guard() {
    return std::make_shared<LocalDataGuard>(scope.read(db::appDatabaseProvider), prefs.get());
  }
  // The id also serves as the sku. arg(id, org) fills both markers in one pass, but quotes are not
  // escaped, so the arguments have to be plain words without apostrophes.
  void product(const QString& org, const QString& id) {
    exec(QStringLiteral("INSERT INTO products (id, org_id, sku, name, unit_price_cents, created_at, updated_at) "
                        "VALUES ('%1', '%2', '%1', 'Pan', 100, 0, 0)")
             .arg(id, org));
  }
  void customer(const QString& org, const QString& id) {
    exec(QStringLiteral("INSERT INTO customers (id, org_id, rut, name, updated_at) VALUES ('%1', '%2', '1-9', 'C', 0)")
             .arg(id, org));
  }
  // status is the state of the sale itself and sync the state of its upload; the guard looks at
  // both.
  void sale(const QString& id, const QString& status, const QString& sync) {
    exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, created_at, updated_at, status, sync_status) "
                        "VALUES ('%1', 's-1', 'd-1', 0, 0, '%2', '%3')")
             .arg(id, status, sync));
  }
  // Every key of the preference store.
  QStringList keys() { return prefs->keys(); }
  // The value is the same for all because the tests that use this helper check which keys survive,
  // not what they hold.
  void setKeys(const QStringList& names) {
    for (const QString& k : names) prefs->setValue(k, QStringLiteral("x"));
  }
};

TEST_F(LocalDataGuardTest, AFirstSignInOnAnEmptyTerminalRecordsTheOwner) {
  setKeys({"theme_mode", "device_info_backup"});
  auto done = settle(guard()->prepareFor(QStringLiteral("org-new")));
  ASSERT_TRUE(done.value);
  EXPECT_TRUE(*done.value);
  EXPECT_EQ(prefs->string(kGuardOwnerKey), "org-new");
  EXPECT_TRUE(prefs->contains("device_info_backup"));  // nothing was wiped
  // A fresh database already has rows in payment_kinds and a wipe empties that table, so a count
  // above zero shows that none took place.
  EXPECT_GT(count("payment_kinds"), 0);
}

TEST_F(LocalDataGuardTest, TheRecordedOwnerSigningInAgainTouchesNoTable) {
  prefs->setValue(kGuardOwnerKey, QStringLiteral("org-a"));
  // A database that cannot even be opened: any query would fail the call.
  auto unusable = std::make_shared<db::AppDatabase>(dir.path());
  LocalDataGuard g(unusable, prefs.get());
  auto done = settle(g.prepareFor(QStringLiteral("org-a")));
  // The text after << is evaluated only when the assertion fails, so failure is not read on
  // success.
  ASSERT_TRUE(done.value) << done.failure->detail().toStdString();
  EXPECT_FALSE(*done.value);
  EXPECT_TRUE(settle(g.inferOwners()).failure);  // the database really is unusable
  unusable->close();
}

TEST_F(LocalDataGuardTest, AnotherOrganisationsDataIsWipedWithItsKeysAndTheEnrolment) {
  prefs->setValue(kGuardOwnerKey, QString());  // an empty record: the tables tell the owners
  product("org-old", "p-1");
  // The incoming organisation has a row as well. The wipe is not selective, and this product goes
  // with the others.
  product("org-new", "p-2");
  customer("org-old", "c-1");
  sale("v-1", "completed", "synced");
  exec("INSERT INTO device_info_local (id, store_id, name, cert_fingerprint, created_at) VALUES ('d-1','s-1','Caja','fp','t')");
  // Three groups: keys of the machine, the user and the incoming organisation stay; the enrolment
  // and active store keys go; keys that contain the old organisation's id go. "xx-org-old-yy"
  // shows that the id is matched anywhere in the name, not just at its end.
  setKeys({"session_token", "theme_mode", "selected_printer", "device_fingerprint_fallback", "device_id",
           "device_info_backup", "active_store_id", "active_store_name", "active_store_address",
           "sales_last_update_at_org-old", "sync_version_products_org-old", "products_last_update_at_org-new",
           "xx-org-old-yy"});

  auto done = settle(guard()->prepareFor(QStringLiteral("org-new")));
  ASSERT_TRUE(done.value) << done.failure->detail().toStdString();
  EXPECT_TRUE(*done.value);
  // payment_kinds and cities are not among the tables that reveal an owner, yet they are emptied
  // too.
  for (const QString& table : QStringList{"products", "customers", "local_sales", "device_info_local", "payment_kinds", "cities"})
    EXPECT_EQ(count(table), 0) << table.toStdString();
  QStringList left = keys();
  // Sorted so that the comparison does not depend on the order in which the store lists its keys.
  // Six names remain, the owner key included.
  left.sort();
  EXPECT_EQ(left, QStringList({"device_fingerprint_fallback", "local_data_org_id", "products_last_update_at_org-new",
                               "selected_printer", "session_token", "theme_mode"}));
  EXPECT_EQ(prefs->string(kGuardOwnerKey), "org-new");
  // Only rows are removed; the schema version must survive, as it tells the database which schema
  // the file has.
  EXPECT_EQ(queryOne("PRAGMA user_version"), QString::number(db::AppDatabase::schemaVersion));
}

TEST_F(LocalDataGuardTest, UnsentRecordsOfAnotherOrganisationRefuseTheSignInAndChangeNothing) {
  prefs->setValue(kGuardOwnerKey, QStringLiteral("org-old"));
  product("org-old", "p-1");
  sale("a-1", "active", "pending");  // the sale still being built counts
  setKeys({"sales_last_update_at_org-old", "device_info_backup"});

  auto done = settle(guard()->prepareFor(QStringLiteral("org-new")));
  ASSERT_TRUE(done.failure);
  // The caller can tell this refusal from a technical failure by its kind. The 1 in the message is
  // the active sale; the product is not an upload and is not counted.
  EXPECT_EQ(AuthException::kindOf(*done.failure), AuthException::Kind::LocalDataPending);
  EXPECT_EQ(done.failure->message(),
            "Este equipo tiene 1 registros (ventas, turnos o documentos) de otra organización sin enviar al "
            "servidor. Ingresa con la cuenta anterior y espera a que se sincronicen antes de cambiar de organización.");
  EXPECT_EQ(count("products"), 1);
  EXPECT_EQ(count("local_sales"), 1);
  EXPECT_TRUE(prefs->contains("sales_last_update_at_org-old"));
  EXPECT_TRUE(prefs->contains("device_info_backup"));
  EXPECT_EQ(prefs->string(kGuardOwnerKey), "org-old");
}

TEST_F(LocalDataGuardTest, PendingUploadsCountEveryUnsentRecordButVoidedSales) {
  sale("done-pending", "completed", "pending");
  // A failed upload is still unsent, so it counts just like a pending one.
  sale("done-failed", "completed", "failed");
  sale("done-synced", "completed", "synced");
  sale("voided", "voided", "pending");  // never uploaded, never will be
  // sh-1 has not had its opening sent and sh-2 lacks the sending of its close, so each counts
  // once. sh-3 has both times and does not count.
  exec("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at) VALUES ('sh-1','s','d','c',0)");
  exec("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at, open_synced_at, closed_at) "
       "VALUES ('sh-2','s','d','c',0,1,2)");
  exec("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at, open_synced_at, closed_at, "
       "close_synced_at) VALUES ('sh-3','s','d','c',0,1,2,3)");
  exec("INSERT INTO local_cash_movements (id, shift_local_id, kind, amount_cents, reason, created_at) "
       "VALUES ('m-1','sh-3','in',100,'x',0)");
  // synced_at is what separates the two movements: m-2 has it and is left out, m-1 counts even
  // though its shift is fully sent.
  exec("INSERT INTO local_cash_movements (id, shift_local_id, kind, amount_cents, reason, created_at, synced_at) "
       "VALUES ('m-2','sh-3','in',100,'x',0,1)");
  // No status is given, so the column's default applies, and that counts as unsent; an accepted
  // document does not.
  exec("INSERT INTO sii_dte_local (sale_local_id, created_at) VALUES ('done-pending', 0)");
  exec("INSERT INTO sii_dte_local (sale_local_id, created_at, status) VALUES ('done-synced', 0, 'accepted')");
  exec("INSERT INTO manual_invoices_local (id, org_id, receptor_rut, receptor_razon_social) VALUES ('mi-1','o','1-9','R')");
  // 2 sales + 2 cash sessions + 1 movement + 1 tax document + 1 manual invoice
  EXPECT_EQ(settle(guard()->pendingUploads()).value, 7);
}

TEST_F(LocalDataGuardTest, AVoidedSaleAloneDoesNotHoldBackAnotherOrganisation) {
  prefs->setValue(kGuardOwnerKey, QStringLiteral("org-old"));
  sale("voided", "voided", "pending");
  auto done = settle(guard()->prepareFor(QStringLiteral("org-new")));
  ASSERT_TRUE(done.value);
  // The voided sale does not block the change, but it is not spared either: it is deleted with the
  // rest.
  EXPECT_EQ(count("local_sales"), 0);
}

TEST_F(LocalDataGuardTest, AnEmptyOrganisationIdInTheTablesNeverSelectsPreferenceKeys) {
  product("", "p-1");
  // An empty id is contained in every key name, so matching keys by it would delete the theme and
  // the session along with the old organisation's entries.
  setKeys({"theme_mode", "session_user_id", "sales_last_update_at_org-new"});
  auto done = settle(guard()->prepareFor(QStringLiteral("org-new")));
  ASSERT_TRUE(done.value);
  EXPECT_EQ(count("products"), 0);  // the rows without an owner went
  EXPECT_TRUE(prefs->contains("theme_mode"));
  EXPECT_TRUE(prefs->contains("session_user_id"));
  EXPECT_TRUE(prefs->contains("sales_last_update_at_org-new"));
}

TEST_F(LocalDataGuardTest, AFailedWipeRollsBackEveryDeletionAndKeepsTheOwner) {
  prefs->setValue(kGuardOwnerKey, QStringLiteral("org-old"));
  product("org-old", "p-1");
  setKeys({"device_info_backup"});
  // With the failure at the end of the list, the earlier deletions have already run, so the rows
  // found below are there only because they were rolled back.
  exec("DROP TABLE brands");  // the last table of the list: its deletion fails
  auto done = settle(guard()->prepareFor(QStringLiteral("org-new")));
  ASSERT_TRUE(done.failure);
  // A broken wipe is reported as an ordinary failure, not as one of the sign-in refusals.
  EXPECT_FALSE(AuthException::isAuthException(*done.failure));
  EXPECT_EQ(count("products"), 1);
  EXPECT_GT(count("payment_kinds"), 0);
  // Preference keys are outside the database transaction and cannot be rolled back with it, so
  // they must not be removed before the wipe has succeeded.
  EXPECT_TRUE(prefs->contains("device_info_backup"));
  EXPECT_EQ(prefs->string(kGuardOwnerKey), "org-old");
}

TEST_F(LocalDataGuardTest, OwnersAreReadFromEveryTableThatCarriesAnOrganisation) {
  // The exact text is pinned, so adding a table that carries an organisation means changing this
  // expectation too. UNION drops duplicates, which returns each organisation once.
  EXPECT_EQ(LocalDataGuard::inferOwnersQuery(),
            "SELECT org_id FROM products UNION SELECT org_id FROM customers UNION SELECT org_id FROM services UNION "
            "SELECT org_id FROM brands UNION SELECT org_id FROM promotions UNION SELECT org_id FROM price_list_items "
            "UNION SELECT org_id FROM sii_emisor_config UNION SELECT org_id FROM manual_invoices_local");
  product("org-a", "p-1");
  customer("org-b", "c-1");
  exec("INSERT INTO manual_invoices_local (id, org_id, receptor_rut, receptor_razon_social) VALUES ('mi','org-c','1-9','R')");
  // Three of the eight tables have rows; the empty ones add nothing. A set is compared because the
  // query promises no order.
  EXPECT_EQ(settle(guard()->inferOwners()).value, QSet<QString>({"org-a", "org-b", "org-c"}));
}

}  // namespace
