/*
 * Ties the local SQLite file to a query executor and hands out the DAOs that work on it. The
 * constructor gives the executor a function that opens the connection and prepares its schema. The
 * raw calls wrap their SQL in a function passed to read, which supplies the connection and answers
 * with a Future. The DAOs are made on first request and live as long as the database object.
 */
#include "database/app_database.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/on_ui.h"

#include <atomic>
#include "database/daos/brands_dao.h"
#include "database/daos/cash_sessions_dao.h"
#include "database/daos/device_info_dao.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/parameters_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/daos/reference_daos.h"
#include "database/daos/services_dao.h"
#include "database/daos/tax_document_daos.h"
#include "database/schema_setup.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>

#include <sqlite3.h>

namespace morvia::db {

struct AppDatabase::Daos {
  // Only keeps the reference: this is built in AppDatabase's initialiser list, before the executor
  // exists, so DAOs have to wait for their first request.
  explicit Daos(AppDatabase& db) : db(db) {}
  AppDatabase& db;
  // Fills the slot once and returns the same object from then on, so the reference stays good
  // while the AppDatabase lives. The test takes no lock: first requests for a slot must not come
  // from two threads at once.
  template <class Dao>
  Dao& get(std::unique_ptr<Dao>& slot) {
    if (!slot) slot = std::make_unique<Dao>(db);
    return *slot;
  }
  std::unique_ptr<ProductsDao> products;
  std::unique_ptr<LocalSalesDao> localSales;
  std::unique_ptr<AppStatusDao> appStatus;
  std::unique_ptr<SiiFolioDao> siiFolio;
  std::unique_ptr<SiiEmisorConfigDao> siiEmisorConfig;
  std::unique_ptr<SiiDteLocalDao> siiDteLocal;
  std::unique_ptr<ParametersDao> parameters;
  std::unique_ptr<PaymentKindsDao> paymentKinds;
  std::unique_ptr<LocalPaymentsDao> localPayments;
  std::unique_ptr<ServicesDao> services;
  std::unique_ptr<CitiesDao> cities;
  std::unique_ptr<ManualInvoicesDao> manualInvoices;
  std::unique_ptr<ActecoDao> acteco;
  std::unique_ptr<CashSessionsDao> cashSessions;
  std::unique_ptr<CustomersDao> customers;
  std::unique_ptr<PromotionsDao> promotions;
  std::unique_ptr<PriceListDao> priceList;
  std::unique_ptr<BrandsDao> brands;
};

QString AppDatabase::defaultPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The empty answer must stay empty: QDir would turn it into a path relative to the working
  // directory. The opening function checks for it.
  if (folder.isEmpty()) return {};
  return QDir(folder).filePath(fileName());
}

AppDatabase::AppDatabase(QString path, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      daos_(std::make_unique<Daos>(*this)) {
  // Shared with the opening function and never reset: if opening fails again, the reason is logged
  // again but openFailed is not emitted a second time.
  auto reported = std::make_shared<std::atomic<bool>>(false);
  executor_ = std::make_unique<QueryExecutor>([this, path = path_, reported]() {
    const QString file = path.isEmpty() ? defaultPath() : path;
    // SQLite takes an empty file name as a request for a temporary database that vanishes on
    // closing, so this has to stop here with an error.
    if (file.isEmpty())
      throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("no documents folder for the database file"));
    try {
      auto connection = std::make_unique<SqliteConnection>(file);
      // A schema that cannot be prepared counts as a failed opening: a Failure thrown here
      // destroys the connection and takes the same path through the log and the signal.
      prepareSchema(*connection);
      return connection;
    } catch (const Failure& f) {
      // Every failed opening leaves its reason in the log; the file is left untouched.
      const QString reason = f.detail().isEmpty() ? f.message() : f.detail();
      AppLogger::error(QStringLiteral("db"), QStringLiteral("no se pudo abrir la base de datos local ") + file +
                                                 QStringLiteral(": ") + reason);
      // When the failure is a DatabaseError, listeners get its SQLite message while the log keeps
      // the detail. The text is copied into the posted function because the exception is gone by
      // the time that runs.
      const auto* error = dynamic_cast<const DatabaseError*>(&f);
      // Told on this object's thread (the UI thread), with its reason handed over there.
      if (!reported->exchange(true))
        postToUi([self = QPointer<AppDatabase>(this), why = error ? error->sqliteMessage() : reason] {
          // The database object may have been destroyed while the call waited; the QPointer is
          // then null and nothing is emitted.
          if (self) Q_EMIT self->openFailed(why);
        });
      // Passes the same exception on to the executor, which would otherwise get no connection and
      // no reason.
      throw;
    }
  });
}

AppDatabase::~AppDatabase() { close(); }

// The destructor calls this too, so the executor's close has to accept a second call after an
// explicit one.
void AppDatabase::close() { executor_->close(); }

bool AppDatabase::isOpened() const { return executor_->worker().isOpen(); }

// Raw texts come from the developer tools: prepared for their one use, never kept.
QList<RawRow> AppDatabase::rawSelect(SqliteConnection& c, const QString& sql) {
  Statement st = c.prepareOnce(sql);
  QList<RawRow> rows;
  while (st.step()) rows.push_back(st.rawRow());
  return rows;
}

qint64 AppDatabase::rawUpdate(SqliteConnection& c, const QString& sql, const QList<SqlValue>& args) {
  Statement st = c.prepareOnce(sql);
  // SQLite numbers its parameters from 1, so the first argument goes to the first placeholder.
  st.bindList(1, args);
  return st.run();
}

Future<QList<RawRow>> AppDatabase::rawSelect(const QString& sql) {
  // The SQL is captured by value, as the caller's string may be gone when the work runs.
  return read([sql](SqliteConnection& c) { return AppDatabase::rawSelect(c, sql); });
}

Future<std::optional<RawRow>> AppDatabase::rawSelectSingle(const QString& sql) {
  return read([sql](SqliteConnection& c) -> std::optional<RawRow> {
    Statement st = c.prepareOnce(sql);
    // Finding no row is a normal answer, not an error; with several, the first is returned and the
    // rest are not read.
    if (!st.step()) return std::nullopt;
    return st.rawRow();
  });
}

Future<qint64> AppDatabase::rawUpdate(const QString& sql, const QList<SqlValue>& args) {
  return read([sql, args](SqliteConnection& c) { return AppDatabase::rawUpdate(c, sql, args); });
}

Future<void> AppDatabase::rawStatement(const QString& sql) {
  return read([sql](SqliteConnection& c) { c.exec(sql); });
}

// The slot passed in tells get which DAO type to make, so a new DAO needs its own slot in Daos and
// an accessor here.
ProductsDao& AppDatabase::productsDao() { return daos_->get(daos_->products); }
LocalSalesDao& AppDatabase::localSalesDao() { return daos_->get(daos_->localSales); }
AppStatusDao& AppDatabase::appStatusDao() { return daos_->get(daos_->appStatus); }
SiiFolioDao& AppDatabase::siiFolioDao() { return daos_->get(daos_->siiFolio); }
SiiEmisorConfigDao& AppDatabase::siiEmisorConfigDao() { return daos_->get(daos_->siiEmisorConfig); }
SiiDteLocalDao& AppDatabase::siiDteLocalDao() { return daos_->get(daos_->siiDteLocal); }
ParametersDao& AppDatabase::parametersDao() { return daos_->get(daos_->parameters); }
PaymentKindsDao& AppDatabase::paymentKindsDao() { return daos_->get(daos_->paymentKinds); }
LocalPaymentsDao& AppDatabase::localPaymentsDao() { return daos_->get(daos_->localPayments); }
ServicesDao& AppDatabase::servicesDao() { return daos_->get(daos_->services); }
CitiesDao& AppDatabase::citiesDao() { return daos_->get(daos_->cities); }
ManualInvoicesDao& AppDatabase::manualInvoicesDao() { return daos_->get(daos_->manualInvoices); }
ActecoDao& AppDatabase::actecoDao() { return daos_->get(daos_->acteco); }
CashSessionsDao& AppDatabase::cashSessionsDao() { return daos_->get(daos_->cashSessions); }
CustomersDao& AppDatabase::customersDao() { return daos_->get(daos_->customers); }
PromotionsDao& AppDatabase::promotionsDao() { return daos_->get(daos_->promotions); }
PriceListDao& AppDatabase::priceListDao() { return daos_->get(daos_->priceList); }
BrandsDao& AppDatabase::brandsDao() { return daos_->get(daos_->brands); }

}  // namespace morvia::db
