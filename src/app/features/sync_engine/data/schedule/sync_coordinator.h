#pragma once
// The full synchronisation of an organisation when it signs in: every replicated entity
// in registry order (the outcome of the products pull becomes the catalogue's status
// light), then the reference data, then the outbox. Each step waits for the one before;
// a pull that throws instead of reporting ends the run.
#include "features/sync/domain/org_background_services.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <memory>
#include <vector>

namespace morvia {

namespace db {
class AppDatabase;
}
class SyncRunner;
class ReferenceDataSync;
class OutboxRunner;

class SyncCoordinator final : public QObject, public StartupSyncRunner {
 public:
  struct Deps {
    std::shared_ptr<SyncRunner> runner;
    std::shared_ptr<db::AppDatabase> database;
    // Parameters, payment kinds, cities, activity codes: in this order.
    std::vector<std::shared_ptr<ReferenceDataSync>> referenceData;
    std::shared_ptr<OutboxRunner> outbox;
  };
  explicit SyncCoordinator(Deps deps);

  [[nodiscard]] Future<void> runOnStartup(const QString& orgId) override;

 private:
  [[nodiscard]] Future<void> pullFrom(const QString& orgId, std::size_t index);
  [[nodiscard]] Future<void> referenceFrom(std::size_t index);

  Deps deps_;
};

extern const Provider<SyncCoordinator> syncCoordinatorProvider;

}  // namespace morvia
