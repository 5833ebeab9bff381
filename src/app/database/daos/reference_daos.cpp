/*
 * Keeps the customers of an organisation and the catalogues of cities, activity codes and payment
 * kinds in local SQLite tables. Each operation comes in two forms: a static function that runs its
 * SQL on the connection it is given, and a member that runs that function through db_.read or
 * db_.write and answers with a future. The static forms can therefore be combined by code that
 * already holds a connection. Customers are merged row by row on their id, whereas a catalogue is
 * emptied and filled again, so its static replaceAll counts on a transaction around it.
 */
#include "database/daos/reference_daos.h"

#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

namespace morvia::db {

namespace {
// The table each write below declares to db_.write. A statement that touches another table needs
// that table in the set as well.
const TableSet kCustomers{QStringLiteral("customers")};
const TableSet kCities{QStringLiteral("cities")};
const TableSet kActeco{QStringLiteral("acteco")};
const TableSet kPaymentKinds{QStringLiteral("payment_kinds")};
}  // namespace

// ---------------------------------------------------------------- CustomersDao

std::optional<Customer> CustomersDao::findByRut(SqliteConnection& c, const QString& orgId, const QString& rut) {
  return selectFirst(c, tables::customers(),
                     QStringLiteral("SELECT * FROM customers WHERE org_id = ? AND rut = ? AND active = 1 LIMIT 1"),
                     orgId, rut);
}

// The organisation is part of the match, so the id of another organisation's customer finds
// nothing, and neither does a deactivated customer.
std::optional<Customer> CustomersDao::findById(SqliteConnection& c, const QString& orgId, const QString& id) {
  return selectFirst(c, tables::customers(),
                     QStringLiteral("SELECT * FROM customers WHERE org_id = ? AND id = ? AND active = 1 LIMIT 1"), orgId,
                     id);
}

QList<Customer> CustomersDao::search(SqliteConnection& c, const QString& orgId, const QString& text) {
  // An empty text lists the first customers by name under the same limit, without the two LIKE
  // comparisons.
  if (text.isEmpty()) {
    return selectRows(
        c, tables::customers(),
        QStringLiteral("SELECT * FROM customers WHERE org_id = ? AND active = 1 ORDER BY name ASC LIMIT ?"), orgId,
        kSearchLimit);
  }
  // "Ana" becomes "%ana%", which is found anywhere in a lower-cased name, as in "mariana soto".
  const QString pattern = QLatin1Char('%') + text.toLower() + QLatin1Char('%');
  // The placeholders are positional, so the pattern is bound twice: once for the name and once for
  // the RUT.
  return selectRows(c, tables::customers(),
                    QStringLiteral("SELECT * FROM customers WHERE org_id = ? AND active = 1 "
                                   "AND (LOWER(name) LIKE ? OR LOWER(rut) LIKE ?) ORDER BY name ASC LIMIT ?"),
                    orgId, pattern, pattern, kSearchLimit);
}

// Rows are written in list order, so when two carry the same id the later one is applied last.
void CustomersDao::upsertAll(SqliteConnection& c, const QList<CustomersCompanion>& rows) {
  for (const auto& r : rows) upsertRow(c, tables::customers(), r, {"id"});
}

// Counts deactivated customers too, unlike the lookups above, so the number can exceed what a
// search could find.
qint64 CustomersDao::countByOrg(SqliteConnection& c, const QString& orgId) {
  return selectInt(c, QStringLiteral("SELECT COUNT(id) FROM customers WHERE org_id = ?"), orgId);
}

// The lambda copies its arguments, because the read may run after the caller's strings are gone.
Future<std::optional<Customer>> CustomersDao::findByRut(const QString& orgId, const QString& rut) {
  return db_.read([=](SqliteConnection& c) { return CustomersDao::findByRut(c, orgId, rut); });
}

Future<std::optional<Customer>> CustomersDao::findById(const QString& orgId, const QString& id) {
  return db_.read([=](SqliteConnection& c) { return CustomersDao::findById(c, orgId, id); });
}

Future<QList<Customer>> CustomersDao::search(const QString& orgId, const QString& text) {
  return db_.read([=](SqliteConnection& c) { return CustomersDao::search(c, orgId, text); });
}

Future<void> CustomersDao::upsertAll(const QList<CustomersCompanion>& rows) {
  // With nothing to store, the future is ready at once and no write on the table is started.
  if (rows.isEmpty()) return readyFuture();
  return db_.write(kCustomers, [=](SqliteConnection& c) { CustomersDao::upsertAll(c, rows); });
}

Future<qint64> CustomersDao::countByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return CustomersDao::countByOrg(c, orgId); });
}

// ---------------------------------------------------------------- catalogues

QList<City> CitiesDao::getAll(SqliteConnection& c) {
  return selectRows(c, tables::cities(), QStringLiteral("SELECT * FROM cities ORDER BY sort_order ASC"));
}

// The old rows go first so that the new ones cannot clash with them. An empty list leaves the
// table empty.
void CitiesDao::replaceAll(SqliteConnection& c, const QList<CitiesCompanion>& rows) {
  c.execute(QStringLiteral("DELETE FROM cities"));
  for (const auto& r : rows) insertRow(c, tables::cities(), r);
}

Future<QList<City>> CitiesDao::getAll() {
  return db_.read([](SqliteConnection& c) { return CitiesDao::getAll(c); });
}

// There is no shortcut for an empty list as in the customers' upsertAll: here it means a catalogue
// without rows, and the delete must still run.
Future<void> CitiesDao::replaceAll(const QList<CitiesCompanion>& rows) {
  return db_.write(kCities, [=](SqliteConnection& c) { CitiesDao::replaceAll(c, rows); });
}

QList<ActecoData> ActecoDao::getAll(SqliteConnection& c) {
  return selectRows(c, tables::acteco(), QStringLiteral("SELECT * FROM acteco ORDER BY codigo ASC"));
}

// Codes missing from the new list disappear, since nothing of the old catalogue is merged.
void ActecoDao::replaceAll(SqliteConnection& c, const QList<ActecoCompanion>& rows) {
  c.execute(QStringLiteral("DELETE FROM acteco"));
  for (const auto& r : rows) insertRow(c, tables::acteco(), r);
}

Future<QList<ActecoData>> ActecoDao::getAll() {
  return db_.read([](SqliteConnection& c) { return ActecoDao::getAll(c); });
}

Future<void> ActecoDao::replaceAll(const QList<ActecoCompanion>& rows) {
  return db_.write(kActeco, [=](SqliteConnection& c) { ActecoDao::replaceAll(c, rows); });
}

QList<PaymentKind> PaymentKindsDao::getAll(SqliteConnection& c) {
  return selectRows(c, tables::paymentKinds(), QStringLiteral("SELECT * FROM payment_kinds ORDER BY label ASC"));
}

// Delete and inserts belong to one transaction: a reader between them would find no payment kinds.
void PaymentKindsDao::replaceAll(SqliteConnection& c, const QList<PaymentKindsCompanion>& rows) {
  c.execute(QStringLiteral("DELETE FROM payment_kinds"));
  for (const auto& r : rows) insertRow(c, tables::paymentKinds(), r);
}

Future<QList<PaymentKind>> PaymentKindsDao::getAll() {
  return db_.read([](SqliteConnection& c) { return PaymentKindsDao::getAll(c); });
}

Future<void> PaymentKindsDao::replaceAll(const QList<PaymentKindsCompanion>& rows) {
  return db_.write(kPaymentKinds, [=](SqliteConnection& c) { PaymentKindsDao::replaceAll(c, rows); });
}

}  // namespace morvia::db
