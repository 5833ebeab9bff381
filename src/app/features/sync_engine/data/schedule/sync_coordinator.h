#pragma once
// The full synchronisation of an organisation when it signs in, each step after the one
// before: first what a sale needs to be issued (the emitter's settings, the certificate
// and its signing material, then the reference data: parameters, payment kinds, cities,
// activity codes), then the catalogue entities in registry order, then the outbox. A
// step that fails, even by throwing, never stops the ones after it; it turns its status
// light to "ERROR" (the issuing light for the first part, the catalogue light for the
// second), so the home never shows the check after a failed step. The background poller
// runs the same pulls, so a light turned to "ERROR" at start-up turns back to "OK" once a
// later run succeeds.
#include "features/sync/domain/org_background_services.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <vector>

namespace morvia {

namespace db {
class AppDatabase;
}
class Syncable;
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

  // Fails only with the outbox's failure (its cash-session pass).
  [[nodiscard]] Future<void> runOnStartup(const QString& orgId) override;
  // The pulls of a run and their lights, without the outbox; fails only when a light
  // cannot be written.
  [[nodiscard]] Future<void> pullAll(const QString& orgId);

 private:
  // Pulls the registry's entities that `wanted` accepts, from `index` on; true when none failed.
  [[nodiscard]] Future<bool> pullFrom(const QString& orgId, std::size_t index,
                                      std::function<bool(const QString&)> wanted, bool allOk);
  // True when every reference data step succeeded.
  [[nodiscard]] Future<bool> referenceFrom(std::size_t index, bool allOk);

  Deps deps_;
};

extern const Provider<SyncCoordinator> syncCoordinatorProvider;

}  // namespace morvia
