#pragma once
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/providers/stand_in.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>

namespace morvia {

// Pulls one replicated entity ("sii_cert", "price_lists", ...) for one organisation,
// merged with a pull of the same entity and organisation already running: the sync
// engine's runner. The enrolment and the store switch ask it for a fresh pull.
class EntitySyncRunner {
 public:
  virtual ~EntitySyncRunner() = default;
  [[nodiscard]] virtual Future<void> runEntity(const QString& entity, const QString& orgId) = 0;
};

namespace detail {
class IdleEntitySyncRunner final : public EntitySyncRunner, public StandIn {
 public:
  [[nodiscard]] Future<void> runEntity(const QString&, const QString&) override { return readyFuture(); }
  const char* owner() const override { return "sync_engine"; }
};
}  // namespace detail

// Does nothing until the sync engine binds its runner here.
inline const Provider<EntitySyncRunner> entitySyncRunnerProvider{
    [](Scope&) -> std::shared_ptr<EntitySyncRunner> { return std::make_shared<detail::IdleEntitySyncRunner>(); },
    "entitySyncRunnerProvider"};

}  // namespace morvia
