#pragma once
// The inbox of the signed-in organisation, read from the server only. Loading until the
// first answer; a failed first load is an error without a value; later refreshes keep
// the value shown and replace it only on success. A change of organisation loads again.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "features/notifications/domain/notification_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <memory>

namespace morvia {

class Clock;
class NotificationGrpcDatasource;
class SessionNotifier;

using NotificationInboxState = AsyncValue<NotificationInbox>;

class NotificationInboxNotifier : public Notifier<NotificationInboxState> {
 public:
  NotificationInboxNotifier(std::shared_ptr<SessionNotifier> session,
                            std::shared_ptr<const NotificationGrpcDatasource> datasource, std::shared_ptr<Clock> clock);

  // Loads for the session's organisation: the server's inbox, or the empty one without
  // an organisation. Runs on creation and on every change of organisation.
  void build();
  // Lists again and publishes the answer; a failure keeps what is shown. Completes when
  // the answer has been handled (failures are not passed on). Without an organisation,
  // nothing. Refreshes are merged: while one runs, every further call joins one more
  // that starts when it ends, so a flood of requests costs at most two calls.
  Future<void> refresh();
  // Marks the notice read at once, then tells the server; when the server refuses,
  // lists again and fails with the server's failure. Completes after the server's
  // answer (and that refresh).
  [[nodiscard]] Future<void> markRead(const QString& id);
  // Tells the server, then lists again; a refused call still lists again and then
  // fails with the server's failure.
  [[nodiscard]] Future<void> markAllRead();

  QString orgId() const { return orgId_; }

 private:
  QString sessionOrg() const;
  void followSession();
  // Runs one list now; `done` is finished when its answer has been handled.
  void startRefresh(std::shared_ptr<QPromise<void>> done);

  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<const NotificationGrpcDatasource> datasource_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  bool built_ = false;
  // Answers that belong to an earlier organisation are dropped.
  int epoch_ = 0;
  bool refreshing_ = false;
  std::shared_ptr<QPromise<void>> queued_;  // the one refresh waiting for the running one
};

}  // namespace morvia
