#pragma once
// A value fetched for the session's organisation: loading, then the value or the
// failure; an empty value without an organisation, and fetched again when the
// organisation changes, on reload, or when a reader finds the last fetch failed (a
// failure is never kept for later readers). Only the newest fetch is ever published.
//
// A sign-out drops the value. At the next sign-in a value that no page shows (one of
// the many a scope keeps, such as the list prices of every product opened before) is
// not fetched: it waits, loading, until something watches it again, so a user's role
// is asked only for what that user opens.
//
// A value that only some roles may read takes `allowed`, asked of the session at each
// fetch: for a session it refuses, the value is empty and the server is never asked,
// whoever watches it (a note on a page every role opens, say).
#include "core/providers/latest_load_notifier.h"
#include "core/session/session_provider.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QMetaMethod>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

namespace morvia {

template <class T>
class LoadedValueNotifier : public LatestLoadNotifier<T> {
 public:
  using Fetch = std::function<Future<T>()>;
  using Allowed = std::function<bool(const AuthSession&)>;

  LoadedValueNotifier(std::shared_ptr<SessionNotifier> session, Fetch fetch, Allowed allowed = {})
      : session_(std::move(session)), fetch_(std::move(fetch)), allowed_(std::move(allowed)) {
    if (session_) QObject::connect(session_.get(), &NotifierBase::changed, this, [this] { follow(); });
    follow();
  }

  // Fetches again, keeping the value shown meanwhile.
  void reload() {
    if (orgId().isEmpty() || !allowedNow()) {
      this->settle(AsyncValue<T>::data(T{}));
      return;
    }
    this->load(fetch_, this->state().toLoading());
  }

  // For a reader that is about to show the value: fetches again when the last fetch
  // failed; a value or a fetch under way is kept as it is.
  void ensureLoaded() {
    if (this->state().hasError() || stale_) {
      stale_ = false;
      reload();
    }
  }

 protected:
  // A page that starts watching a value left waiting since the last sign-in fetches it.
  void connectNotify(const QMetaMethod& signal) override {
    LatestLoadNotifier<T>::connectNotify(signal);
    if (!stale_ || signal != QMetaMethod::fromSignal(&NotifierBase::changed)) return;
    stale_ = false;
    QTimer::singleShot(0, this, [this] { reload(); });
  }

 private:
  bool allowedNow() const {
    if (!allowed_) return true;
    const auto s = session_ ? session_->session() : std::nullopt;
    return s && allowed_(*s);
  }
  bool watched() const { return this->isSignalConnected(QMetaMethod::fromSignal(&NotifierBase::changed)); }
  QString orgId() const {
    const auto s = session_ ? session_->session() : std::nullopt;
    return s ? s->orgId : QString();
  }
  void follow() {
    const QString org = orgId();
    if (started_ && org == org_) return;
    const bool first = !started_;
    started_ = true;
    org_ = org;
    if (!first && !org.isEmpty() && !watched()) {
      stale_ = true;
      this->settle(AsyncValue<T>::loading());
      return;
    }
    stale_ = false;
    reload();
  }

  std::shared_ptr<SessionNotifier> session_;
  Fetch fetch_;
  Allowed allowed_;
  QString org_;
  bool started_ = false;
  bool stale_ = false;  // waiting since a sign-in for something to watch it
};

}  // namespace morvia
