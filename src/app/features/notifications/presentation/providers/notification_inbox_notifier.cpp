/*
 * Holds the inbox of the session's organisation and keeps it current. A change of organisation
 * leads to build(), which resets the state and raises the epoch; the answer to a list is published
 * only if its epoch is still the current one. Refreshes run one at a time with at most one
 * waiting, and marking notices as read uses the same refresh() to get the server's view.
 */
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"

#include "core/providers/clock.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "features/notifications/data/notification_grpc_datasource.h"

#include <algorithm>
#include <utility>

namespace morvia {

NotificationInboxNotifier::NotificationInboxNotifier(std::shared_ptr<SessionNotifier> session,
                                                     std::shared_ptr<const NotificationGrpcDatasource> datasource,
                                                     std::shared_ptr<Clock> clock)
    : Notifier<NotificationInboxState>(NotificationInboxState::loading()),
      session_(std::move(session)),
      datasource_(std::move(datasource)),
      clock_(std::move(clock)) {
  // Without a session notifier sessionOrg() is empty, so build() publishes the empty inbox and no
  // change is followed.
  if (session_) connect(session_.get(), &NotifierBase::changed, this, &NotificationInboxNotifier::followSession);
  build();
}

QString NotificationInboxNotifier::sessionOrg() const {
  const auto s = session_ ? session_->session() : std::nullopt;
  return s ? s->orgId : QString();
}

void NotificationInboxNotifier::followSession() {
  // A session change that keeps the organisation must not build again, or the shown inbox would
  // fall back to loading.
  if (built_ && sessionOrg() == orgId_) return;
  build();
}

void NotificationInboxNotifier::build() {
  built_ = true;
  orgId_ = sessionOrg();
  // Raised before the check for an empty organisation, so signing out also invalidates a list that
  // is still on its way.
  const int epoch = ++epoch_;
  if (orgId_.isEmpty()) {
    setState(NotificationInboxState::data(NotificationInbox{}));
    return;
  }
  setState(NotificationInboxState::loading());
  onUi(
      attempt([this] { return datasource_->list(); }), this,
      [this, epoch](NotificationInbox inbox) {
        if (epoch == epoch_) setState(NotificationInboxState::data(std::move(inbox)));
      },
      [this, epoch](const Failure& failure) {
        if (epoch == epoch_) setState(NotificationInboxState::error(failure));
      });
}

Future<void> NotificationInboxNotifier::refresh() {
  if (orgId_.isEmpty()) return readyFuture();
  if (refreshing_) {
    // The running list may have been asked for before the change this caller wants to see, so the
    // caller gets the next one. With one running, calls 2, 3 and 4 share a single promise and cost
    // one more list.
    if (!queued_) {
      queued_ = std::make_shared<QPromise<void>>();
      queued_->start();
    }
    return queued_->future();
  }
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> future = done->future();
  startRefresh(done);
  return future;
}

void NotificationInboxNotifier::startRefresh(std::shared_ptr<QPromise<void>> done) {
  refreshing_ = true;
  // Taken when the list starts, not when it was requested, so a queued refresh belongs to the
  // organisation current at that moment.
  const int epoch = epoch_;
  // Runs after success and failure alike; otherwise refreshing_ would stay set and later refreshes
  // would wait for ever.
  auto finish = [this, done] {
    refreshing_ = false;
    done->finish();
    if (auto next = std::exchange(queued_, nullptr)) {
      // The organisation may have gone while this one waited; its callers are released without a
      // call.
      if (orgId_.isEmpty()) next->finish();
      else startRefresh(next);
    }
  };
  onUi(
      attempt([this] { return datasource_->list(); }), this,
      [this, epoch, finish](NotificationInbox inbox) {
        if (epoch == epoch_) setState(NotificationInboxState::data(std::move(inbox)));
        finish();
      },
      [finish](const Failure&) { finish(); });
}

Future<void> NotificationInboxNotifier::markRead(const QString& id) {
  if (orgId_.isEmpty() || !state().hasValue()) return readyFuture();
  NotificationInbox inbox = state().value();
  bool found = false;
  const QDateTime now = clock_->now();
  for (auto& item : inbox.items) {
    // Only an unread notice counts. Marking the same id twice takes a count of 3 to 2 and leaves
    // it there, and the lower bound of 0 covers a count that was already 0.
    if (item.id == id && item.isUnread()) {
      item.readAt = now;
      found = true;
    }
  }
  if (found) inbox.unreadCount = std::max(0, inbox.unreadCount - 1);
  setState(NotificationInboxState::data(std::move(inbox)));
  return thenOnUi(
      attempt([this, id] { return datasource_->markRead(id); }), this, [](int) -> Future<void> { return readyFuture(); },
      [this](const Failure& failure) {
        // The refresh replaces the local mark with the server's view when it succeeds. It hides
        // its own failure, so the caller gets the one from markRead.
        return thenOnUi(refresh(), this, [failure]() -> void { throw failure; });
      });
}

Future<void> NotificationInboxNotifier::markAllRead() {
  if (orgId_.isEmpty()) return readyFuture();
  // Nothing is marked locally first; the shown notices change when the refresh answers.
  return thenOnUi(
      attempt([this] { return datasource_->markAllRead(); }), this, [this](int) { return refresh(); },
      [this](const Failure& failure) {
        return thenOnUi(refresh(), this, [failure]() -> void { throw failure; });
      });
}

}  // namespace morvia
