#pragma once
// The one database object of the process: the local SQLite file, opened lazily in a
// background worker, created or upgraded to the current schema version, with the
// data-access objects that every feature uses.
#include "core/providers/clock.h"
#include "core/providers/stream.h"
#include "database/schema_setup.h"
#include "database/tables/app_database_base.h"
#include "database/worker/query_executor.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace morvia::db {

class ProductsDao;
class LocalSalesDao;
class AppStatusDao;
class SiiFolioDao;
class SiiEmisorConfigDao;
class SiiDteLocalDao;
class ParametersDao;
class PaymentKindsDao;
class LocalPaymentsDao;
class ServicesDao;
class CitiesDao;
class ManualInvoicesDao;
class ActecoDao;
class CashSessionsDao;
class CustomersDao;
class PromotionsDao;
class PriceListDao;
class BrandsDao;

class AppDatabase : public QObject, public AppDatabaseBase {
  Q_OBJECT
 public:
  static constexpr int schemaVersion = kSchemaVersion;
  static QString fileName() { return QStringLiteral("pelmar_db.sqlite"); }
  // "pelmar_db.sqlite" in the user's documents folder; empty when the platform has none.
  static QString defaultPath();

  // `path` empty means the documents folder, looked up when the file is first opened.
  // Nothing is touched until the first statement.
  explicit AppDatabase(QString path = {}, std::shared_ptr<Clock> clock = nullptr, QObject* parent = nullptr);
  ~AppDatabase() override;

  // ---- jobs on the worker (the data-access objects are built on these) ----
  // A read on the worker's connection; the result reaches callers as a future.
  template <class F>
  [[nodiscard]] auto read(F fn) {
    return executor_->read(std::move(fn));
  }
  // A write inside BEGIN IMMEDIATE ... COMMIT; `tables` are published to watched
  // queries after COMMIT (never after a rollback).
  template <class F>
  [[nodiscard]] auto write(TableSet tables, F fn) {
    return executor_->write(std::move(tables), std::move(fn));
  }
  // A write that gives way to every other job of the worker (QueryExecutor::writeGivingWay).
  template <class F>
  [[nodiscard]] auto writeGivingWay(TableSet tables, F fn) {
    return executor_->writeGivingWay(std::move(tables), std::move(fn));
  }
  // A write whose COMMIT leaves the sync of the log to the next synced commit or to
  // syncLog(): for a commit another follows at once, so that the two cost one sync (a
  // sale's closing and its boleta). What it wrote is told to nobody before syncLog()
  // (its tables are published only then); a crash before may lose it whole, never a part.
  template <class F>
  [[nodiscard]] auto writeUnsynced(TableSet tables, F fn) {
    return executor_->writeUnsynced(std::move(tables), std::move(fn));
  }
  // Every commit so far made durable: one sync of the log if one left it for later and no
  // synced commit came after it, nothing otherwise.
  [[nodiscard]] Future<void> syncLog() { return executor_->syncLog(); }
  // A watched query over `tables`: its result at once, then again after every
  // committed write that touched one of them.
  template <class T>
  Stream<T> watch(TableSet tables, std::function<T(SqliteConnection&)> query) {
    return executor_->watch<T>(std::move(tables), std::move(query));
  }
  // The same, delivering a result only when it differs from the last one delivered.
  template <class T>
  Stream<T> watchDistinct(TableSet tables, std::function<T(SqliteConnection&)> query) {
    return executor_->watchDistinct<T>(std::move(tables), std::move(query));
  }
  // Hands `value` to the worker, which destroys it between two jobs: for large results
  // the UI thread is done with (thousands of rows freed cost it milliseconds; the
  // worker, which allocated them, frees them in its own arena). Destroyed at once on
  // the calling thread once the worker is stopped.
  template <class T>
  void dropOnWorker(T value) {
    executor_->worker().post([held = std::make_shared<T>(std::move(value))](SqliteConnection*,
                                                                             std::exception_ptr) mutable {
      held.reset();
    });
  }
  QueryExecutor& executor() { return *executor_; }
  // "Now" for the columns the data-access objects stamp, taken when an operation is called.
  QDateTime now() const { return clock_->now(); }

  // ---- raw facilities of the developer tools ----
  // A select without bound values: every row as column names and stored values.
  [[nodiscard]] Future<QList<RawRow>> rawSelect(const QString& sql);
  // Its first row, or nothing.
  [[nodiscard]] Future<std::optional<RawRow>> rawSelectSingle(const QString& sql);
  // An update with bound values, in order; the rows SQLite reports changed. It
  // announces no table change to watched queries.
  [[nodiscard]] Future<qint64> rawUpdate(const QString& sql, const QList<SqlValue>& args);
  // A statement without result; announces nothing either.
  [[nodiscard]] Future<void> rawStatement(const QString& sql);
  // Runs `block(SqliteConnection&)` on the worker inside a transaction: committed when
  // it returns, rolled back when it throws. Inside, use the raw cores below.
  template <class F>
  [[nodiscard]] auto transaction(F block) {
    return executor_->write({}, std::move(block));
  }
  static QList<RawRow> rawSelect(SqliteConnection& c, const QString& sql);
  static qint64 rawUpdate(SqliteConnection& c, const QString& sql, const QList<SqlValue>& args);

  // Closes the watched queries, then lets queued statements finish and closes the
  // file. Called when the provider is disposed; safe to call twice.
  void close();
  // Whether the worker has opened the file (for tests of the lazy opening).
  bool isOpened() const;

  // ---- data-access objects, each made on first use ----
  ProductsDao& productsDao();
  LocalSalesDao& localSalesDao();
  AppStatusDao& appStatusDao();
  SiiFolioDao& siiFolioDao();
  SiiEmisorConfigDao& siiEmisorConfigDao();
  SiiDteLocalDao& siiDteLocalDao();
  ParametersDao& parametersDao();
  PaymentKindsDao& paymentKindsDao();
  LocalPaymentsDao& localPaymentsDao();
  ServicesDao& servicesDao();
  CitiesDao& citiesDao();
  ManualInvoicesDao& manualInvoicesDao();
  ActecoDao& actecoDao();
  CashSessionsDao& cashSessionsDao();
  CustomersDao& customersDao();
  PromotionsDao& promotionsDao();
  PriceListDao& priceListDao();
  BrandsDao& brandsDao();

 Q_SIGNALS:
  // The file could not be opened: sent once per database object, at the first failed
  // opening (later statements try again without a word), with SQLite's reason. The
  // file is left as it is.
  void openFailed(const QString& reason);

 private:
  struct Daos;
  QString path_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<QueryExecutor> executor_;
  std::unique_ptr<Daos> daos_;
};

}  // namespace morvia::db
