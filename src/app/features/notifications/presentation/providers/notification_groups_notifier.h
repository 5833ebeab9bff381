#pragma once
// The notification groups, their event kinds and the users, loaded from the server on
// every load (nothing is kept locally). Saving and deleting answer an error text for
// the editor, or none on success.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "features/notifications/domain/notification_groups_state.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>
#include <optional>

namespace morvia {

class NotificationGrpcDatasource;
class UserGrpcDatasource;

using NotificationGroupsValue = AsyncValue<NotificationGroupsState>;

// The editor's text for a failed save or delete: "Sin conexión con el servidor." for
// status 14, the status message of any other status ("No se pudo guardar." when it has
// none), "No se pudo guardar." for anything else.
QString notificationGroupErrorText(const Failure& failure);

class NotificationGroupsNotifier : public Notifier<NotificationGroupsValue> {
 public:
  NotificationGroupsNotifier(std::shared_ptr<const NotificationGrpcDatasource> notifications,
                             std::shared_ptr<const UserGrpcDatasource> users);

  // Loading, then the groups, events and users together (the first failure fails it).
  void load();
  [[nodiscard]] Future<std::optional<QString>> save(const NotificationGroup& group);
  [[nodiscard]] Future<std::optional<QString>> deleteGroup(const QString& id);

 private:
  std::shared_ptr<const NotificationGrpcDatasource> notifications_;
  std::shared_ptr<const UserGrpcDatasource> users_;
  int generation_ = 0;
};

}  // namespace morvia
