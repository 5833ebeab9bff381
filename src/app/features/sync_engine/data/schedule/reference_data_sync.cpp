/*
 * Refreshes four sets of local data from the server, each through its own service along the same
 * path: fetch, hand the reply to the database, then answer true or false. The fetch comes in as a
 * function, and two services also take a callback that refreshes a reader after the write.
 * Failures of the fetch or the write end inside syncTold() as a log line and false, so a caller
 * can go on to the next service. The providers at the end supply the fetches and callbacks.
 */
#include "features/sync_engine/data/schedule/reference_data_sync.h"

#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "database/database_providers.h"
#include "features/payments/data/payment_kind_grpc_datasource.h"
#include "features/payments/presentation/providers/payment_kinds_provider.h"
#include "features/settings/presentation/providers/acteco_provider.h"

#include <QtCore/QDebug>

namespace morvia {

namespace {

// The prefix must bring its own separator, as nothing is put between it and the message.
void referenceSyncLog(const QString& prefix, const Failure& failure) {
  qDebug().noquote() << prefix + failure.message();
}

// The whole step, whatever fails in it, ends as a log line and a false.
Future<bool> referenceLoggedStep(QFuture<void> step, QObject* context, QString logPrefix) {
  // True means that the step ended without a failure, not that rows were written: an empty list
  // from the server also gives true.
  return thenOnUi(
      std::move(step), context, [] { return true; },
      [logPrefix](const Failure& failure) {
        referenceSyncLog(logPrefix, failure);
        return false;
      });
}

}  // namespace

ParametersSyncService::ParametersSyncService(Fetch fetch, std::shared_ptr<db::AppDatabase> database)
    : fetch_(std::move(fetch)), database_(std::move(database)) {}

// The true comes only after replaceFromRemote() has finished, because its future is returned into
// the chain. Unlike the list services, this one has no test for an empty reply: what the server
// sends is handed over as it is.
Future<bool> ParametersSyncService::syncTold() {
  return referenceLoggedStep(thenOnUi(attempt(fetch_), this,
                             [this](db::RemoteParameters remote) {
                               return database_->parametersDao().replaceFromRemote(remote);
                             }),
                    this, QStringLiteral("ParametersSync: falló, se mantiene el valor local: "));
}

PaymentKindsSyncService::PaymentKindsSyncService(Fetch fetch, std::shared_ptr<db::AppDatabase> database,
                                                 std::function<void()> replaced)
    : fetch_(std::move(fetch)), database_(std::move(database)), replaced_(std::move(replaced)) {}

// The complete list of rows is built before the table is touched, so a failed fetch leaves the
// stored kinds as they were.
Future<bool> PaymentKindsSyncService::syncTold() {
  return referenceLoggedStep(thenOnUi(attempt(fetch_), this,
                             [this](QList<PaymentKindEntity> kinds) -> Future<void> {
                               // An empty list counts as nothing to store: replaceAll() is not
                               // called, the cached kinds stay and the result is still true.
                               if (kinds.isEmpty()) return readyFuture();
                               QList<db::PaymentKindsCompanion> rows;
                               for (const auto& kind : kinds) {
                                 db::PaymentKindsCompanion row;
                                 row.code = kind.code;
                                 row.label = kind.label;
                                 // An empty description is written as null, so that a kind without
                                 // one is not stored with an empty text.
                                 row.description = kind.description.isEmpty()
                                                       ? decltype(row.description)::null()
                                                       : decltype(row.description)(kind.description);
                                 row.requiresReference = kind.requiresReference;
                                 row.requiresChange = kind.requiresChange;
                                 row.allowsPartial = kind.allowsPartial;
                                 row.isCashEquivalent = kind.isCashEquivalent;
                                 rows.append(row);
                               }
                               // The callback waits for the write, since a refresh before it could
                               // read the old rows.
                               return thenOnUi(database_->paymentKindsDao().replaceAll(rows), this, [this] {
                                 // This runs inside the logged step, so an exception thrown by the
                                 // callback also gives false, although the rows are already
                                 // stored.
                                 if (replaced_) replaced_();
                               });
                             }),
                    this, QStringLiteral("PaymentKindsSync: falló, se mantiene el cache local: "));
}

CitiesSyncService::CitiesSyncService(Fetch fetch, std::shared_ptr<db::AppDatabase> database)
    : fetch_(std::move(fetch)), database_(std::move(database)) {}

// There is no callback here, so the step ends with the write itself.
Future<bool> CitiesSyncService::syncTold() {
  return referenceLoggedStep(thenOnUi(attempt(fetch_), this,
                             [this](QList<CityEntity> cities) -> Future<void> {
                               // With 0 cities the table is left alone; with 2, both rows go to
                               // replaceAll() in one call.
                               if (cities.isEmpty()) return readyFuture();
                               QList<db::CitiesCompanion> rows;
                               for (const auto& city : cities) {
                                 db::CitiesCompanion row;
                                 row.code = city.code;
                                 row.name = city.name;
                                 rows.append(row);
                               }
                               return database_->citiesDao().replaceAll(rows);
                             }),
                    this, QStringLiteral("CitiesSync: falló, se mantiene el cache local: "));
}

ActecoSyncService::ActecoSyncService(Fetch fetch, std::shared_ptr<db::AppDatabase> database,
                                     std::function<void()> replaced)
    : fetch_(std::move(fetch)), database_(std::move(database)), replaced_(std::move(replaced)) {}

// Follows the path of the payment kinds: the fetched codes become rows, one call replaces them,
// and the callback comes after a successful write.
Future<bool> ActecoSyncService::syncTold() {
  return referenceLoggedStep(thenOnUi(attempt(fetch_), this,
                             [this](QList<ActecoEntity> codes) -> Future<void> {
                               // This exit skips the callback as well, so the cache is not
                               // refreshed when nothing was written.
                               if (codes.isEmpty()) return readyFuture();
                               QList<db::ActecoCompanion> rows;
                               for (const auto& code : codes) {
                                 db::ActecoCompanion row;
                                 row.codigo = code.code;
                                 row.descripcion = code.description;
                                 rows.append(row);
                               }
                               return thenOnUi(database_->actecoDao().replaceAll(rows), this, [this] {
                                 if (replaced_) replaced_();
                               });
                             }),
                    this, QStringLiteral("ActecoSync: falló, se mantiene el cache local: "));
}

}  // namespace morvia

namespace morvia {

const Provider<ParametersSyncService> parametersSyncServiceProvider{
    [](Scope& scope) {
      auto source = scope.read(parametersGrpcDatasourceProvider);
      // The lambda keeps its own copy of source, so the datasource can still be called after this
      // factory has returned.
      return std::make_shared<ParametersSyncService>([source] { return source->getParameters(); },
                                                     scope.read(db::appDatabaseProvider));
    },
    "parametersSyncServiceProvider"};

const Provider<PaymentKindsSyncService> paymentKindsSyncServiceProvider{
    [](Scope& scope) {
      auto source = scope.read(paymentKindGrpcDatasourceProvider);
      // Held weakly so that the sync service does not keep the notifier alive; once it is gone,
      // the refresh is skipped.
      std::weak_ptr<PaymentKindsNotifier> kinds = scope.read(paymentKindsProvider);
      return std::make_shared<PaymentKindsSyncService>([source] { return source->listPaymentKinds(true); },
                                                       scope.read(db::appDatabaseProvider), [kinds] {
                                                         if (auto notifier = kinds.lock()) notifier->refresh();
                                                       });
    },
    "paymentKindsSyncServiceProvider"};

const Provider<CitiesSyncService> citiesSyncServiceProvider{
    [](Scope& scope) {
      auto source = scope.read(cityGrpcDatasourceProvider);
      return std::make_shared<CitiesSyncService>([source] { return source->listCities(); },
                                                 scope.read(db::appDatabaseProvider));
    },
    "citiesSyncServiceProvider"};

const Provider<ActecoSyncService> actecoSyncServiceProvider{
    [](Scope& scope) {
      auto source = scope.read(actecoGrpcDatasourceProvider);
      // Weak for the same reason as the payment kinds' notifier: the cache is refreshed only while
      // something else still owns it.
      std::weak_ptr<ActecoCache> codes = scope.read(actecoProvider);
      return std::make_shared<ActecoSyncService>([source] { return source->listActeco(); },
                                                 scope.read(db::appDatabaseProvider), [codes] {
                                                   if (auto cache = codes.lock()) cache->refresh();
                                                 });
    },
    "actecoSyncServiceProvider"};

}  // namespace morvia
