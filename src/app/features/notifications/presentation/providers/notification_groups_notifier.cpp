/*
 * Loads the groups, event kinds and users as one state and keeps it in step with saves and
 * deletes. A load publishes loading, then either the combined data or a failure, and a generation
 * counter lets only the latest load publish. A save or delete goes to the server first and edits
 * the held state only once accepted, without listing again. Its failure becomes a text for the
 * caller and leaves the state as it was.
 */
#include "features/notifications/presentation/providers/notification_groups_notifier.h"

#include "core/grpc/grpc_error.h"
#include "core/providers/future_steps.h"
#include "features/notifications/data/notification_grpc_datasource.h"
#include "features/users/data/user_grpc_datasource.h"

namespace morvia {

QString notificationGroupErrorText(const Failure& failure) {
  const QString fallback = QStringLiteral("No se pudo guardar.");
  // A failure that is not from gRPC gets the fixed text, so its own message does not reach the
  // editor.
  if (!GrpcError::isGrpcFailure(failure)) return fallback;
  return callFailureText(failure, {.unavailable = FailureText::fixed(QStringLiteral("Sin conexión con el servidor.")),
                                   .timeout = {},
                                   .alreadyExists = {},
                                   .other = FailureText::serverOr(fallback)});
}

NotificationGroupsNotifier::NotificationGroupsNotifier(std::shared_ptr<const NotificationGrpcDatasource> notifications,
                                                       std::shared_ptr<const UserGrpcDatasource> users)
    : Notifier<NotificationGroupsValue>(NotificationGroupsValue::loading()),
      notifications_(std::move(notifications)),
      users_(std::move(users)) {}

void NotificationGroupsNotifier::load() {
  // Each load takes a new number. If load 1 answers after load 2 has begun, it finds 1 against 2
  // and its answer, good or bad, is dropped.
  const int generation = ++generation_;
  setState(NotificationGroupsValue::loading());
  // The three calls start together; the state is made when all have answered, and the
  // first failure (in this order) fails the load.
  auto groups = attempt([this] { return notifications_->listGroups(); });
  auto events = attempt([this] { return notifications_->listEvents(); });
  auto users = attempt([this] { return users_->listUsers(); });
  // Each nested step captures the earlier answers by value, because the enclosing step has already
  // returned when the inner one runs.
  auto all = thenOnUi(groups, this, [this, events, users](QList<NotificationGroup> g) {
    return thenOnUi(events, this, [this, users, g](QList<NotificationEvent> e) {
      return thenOnUi(users, this, [g, e](QList<UserEntity> u) {
        sortByLowerName(u);
        return NotificationGroupsState{g, e, u};
      });
    });
  });
  onUi(
      all, this,
      [this, generation](NotificationGroupsState state) {
        if (generation == generation_) setState(NotificationGroupsValue::data(std::move(state)));
      },
      [this, generation](const Failure& failure) {
        if (generation == generation_) setState(NotificationGroupsValue::error(failure));
      });
}

Future<std::optional<QString>> NotificationGroupsNotifier::save(const NotificationGroup& group) {
  return thenOnUi(
      attempt([this, group] { return notifications_->saveGroup(group); }), this,
      [this](NotificationGroup saved) -> std::optional<QString> {
        // The call may end while a load is running or after one has failed. There is no list to
        // edit then, and the save still counts as a success.
        if (state().kind() == NotificationGroupsValue::Kind::Data) {
          NotificationGroupsState next = state().value();
          // Removing by id first lets one path serve both cases: an edited group loses its old
          // entry, a new one removes nothing. The copy the server returned is added, and the sort
          // moves a renamed group to its new place.
          next.groups.removeIf([&](const NotificationGroup& g) { return g.id == saved.id; });
          next.groups.append(saved);
          sortByLowerName(next.groups);
          setState(NotificationGroupsValue::data(std::move(next)));
        }
        return std::nullopt;
      },
      [](const Failure& failure) -> std::optional<QString> { return notificationGroupErrorText(failure); });
}

Future<std::optional<QString>> NotificationGroupsNotifier::deleteGroup(const QString& id) {
  return thenOnUi(
      attempt([this, id] { return notifications_->deleteGroup(id); }), this,
      [this, id]() -> std::optional<QString> {
        // As in save, without loaded data there is nothing to edit and the deletion still
        // succeeds.
        if (state().kind() == NotificationGroupsValue::Kind::Data) {
          NotificationGroupsState next = state().value();
          next.groups.removeIf([&](const NotificationGroup& g) { return g.id == id; });
          setState(NotificationGroupsValue::data(std::move(next)));
        }
        return std::nullopt;
      },
      [](const Failure& failure) -> std::optional<QString> { return notificationGroupErrorText(failure); });
}

}  // namespace morvia
