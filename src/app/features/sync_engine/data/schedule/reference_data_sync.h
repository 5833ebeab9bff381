#pragma once
// The reference data pulled whole at start-up: the organisation's parameters, the
// enabled payment kinds, the cities and the economic activity codes. Each service makes
// one server call and one local write; a failure of either is logged and the local data
// is kept, and the service tells that it failed. An empty list from the server never
// empties a local table.
#include "core/providers/scope.h"
#include "database/daos/parameters_dao.h"
#include "features/customers/data/city_grpc_datasource.h"
#include "features/payments/domain/payment_kind_entity.h"
#include "features/settings/data/reference_grpc_datasources.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
}

class ReferenceDataSync : public QObject {
 public:
  // Never fails: gives false when the server or the local write failed.
  [[nodiscard]] virtual Future<bool> syncTold() = 0;
  // The same, for a caller that only waits for it.
  [[nodiscard]] Future<void> sync() {
    return syncTold().then(QtFuture::Launch::Sync, [](bool) {});
  }
};

class ParametersSyncService final : public ReferenceDataSync {
 public:
  using Fetch = std::function<Future<db::RemoteParameters>()>;
  ParametersSyncService(Fetch fetch, std::shared_ptr<db::AppDatabase> database);
  [[nodiscard]] Future<bool> syncTold() override;

 private:
  Fetch fetch_;
  std::shared_ptr<db::AppDatabase> database_;
};

class PaymentKindsSyncService final : public ReferenceDataSync {
 public:
  using Fetch = std::function<Future<QList<PaymentKindEntity>>()>;
  // `replaced` runs after the table was replaced, so that readers load it again.
  PaymentKindsSyncService(Fetch fetch, std::shared_ptr<db::AppDatabase> database, std::function<void()> replaced);
  [[nodiscard]] Future<bool> syncTold() override;

 private:
  Fetch fetch_;
  std::shared_ptr<db::AppDatabase> database_;
  std::function<void()> replaced_;
};

class CitiesSyncService final : public ReferenceDataSync {
 public:
  using Fetch = std::function<Future<QList<CityEntity>>()>;
  CitiesSyncService(Fetch fetch, std::shared_ptr<db::AppDatabase> database);
  [[nodiscard]] Future<bool> syncTold() override;

 private:
  Fetch fetch_;
  std::shared_ptr<db::AppDatabase> database_;
};

class ActecoSyncService final : public ReferenceDataSync {
 public:
  using Fetch = std::function<Future<QList<ActecoEntity>>()>;
  // `replaced` runs after the table was replaced, so that readers load it again.
  ActecoSyncService(Fetch fetch, std::shared_ptr<db::AppDatabase> database, std::function<void()> replaced = {});
  [[nodiscard]] Future<bool> syncTold() override;

 private:
  Fetch fetch_;
  std::shared_ptr<db::AppDatabase> database_;
  std::function<void()> replaced_;
};

extern const Provider<ParametersSyncService> parametersSyncServiceProvider;
extern const Provider<PaymentKindsSyncService> paymentKindsSyncServiceProvider;
extern const Provider<CitiesSyncService> citiesSyncServiceProvider;
extern const Provider<ActecoSyncService> actecoSyncServiceProvider;

}  // namespace morvia
