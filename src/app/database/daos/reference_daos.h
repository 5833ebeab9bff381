#pragma once
// Customers and the three reference catalogues (cities, activity codes, payment kinds).
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <optional>

namespace morvia::db {

class AppDatabase;

class CustomersDao {
 public:
  explicit CustomersDao(AppDatabase& db) : db_(db) {}

  // The first active customer of the organisation with exactly this RUT.
  [[nodiscard]] Future<std::optional<Customer>> findByRut(const QString& orgId, const QString& rut);
  // The active customer of the organisation with this id.
  [[nodiscard]] Future<std::optional<Customer>> findById(const QString& orgId, const QString& id);
  // Active customers whose lower-cased name or RUT contains the lower-cased text, by
  // name, at most 30. The database lower-cases only A to Z.
  [[nodiscard]] Future<QList<Customer>> search(const QString& orgId, const QString& text);
  [[nodiscard]] Future<void> upsertAll(const QList<CustomersCompanion>& rows);
  [[nodiscard]] Future<qint64> countByOrg(const QString& orgId);

  static constexpr int kSearchLimit = 30;
  static std::optional<Customer> findByRut(SqliteConnection& c, const QString& orgId, const QString& rut);
  static std::optional<Customer> findById(SqliteConnection& c, const QString& orgId, const QString& id);
  static QList<Customer> search(SqliteConnection& c, const QString& orgId, const QString& text);
  static void upsertAll(SqliteConnection& c, const QList<CustomersCompanion>& rows);
  static qint64 countByOrg(SqliteConnection& c, const QString& orgId);

 private:
  AppDatabase& db_;
};

// getAll reads the whole catalogue in its list order; replaceAll swaps it whole in
// one transaction (a failed insert keeps the previous rows).
class CitiesDao {
 public:
  explicit CitiesDao(AppDatabase& db) : db_(db) {}
  [[nodiscard]] Future<QList<City>> getAll();  // by sort order
  [[nodiscard]] Future<void> replaceAll(const QList<CitiesCompanion>& rows);
  static QList<City> getAll(SqliteConnection& c);
  static void replaceAll(SqliteConnection& c, const QList<CitiesCompanion>& rows);

 private:
  AppDatabase& db_;
};

class ActecoDao {
 public:
  explicit ActecoDao(AppDatabase& db) : db_(db) {}
  [[nodiscard]] Future<QList<ActecoData>> getAll();  // by code
  [[nodiscard]] Future<void> replaceAll(const QList<ActecoCompanion>& rows);
  static QList<ActecoData> getAll(SqliteConnection& c);
  static void replaceAll(SqliteConnection& c, const QList<ActecoCompanion>& rows);

 private:
  AppDatabase& db_;
};

class PaymentKindsDao {
 public:
  explicit PaymentKindsDao(AppDatabase& db) : db_(db) {}
  [[nodiscard]] Future<QList<PaymentKind>> getAll();  // by label, byte order
  [[nodiscard]] Future<void> replaceAll(const QList<PaymentKindsCompanion>& rows);
  static QList<PaymentKind> getAll(SqliteConnection& c);
  static void replaceAll(SqliteConnection& c, const QList<PaymentKindsCompanion>& rows);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
