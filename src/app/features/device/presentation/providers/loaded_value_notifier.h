#pragma once
// A value fetched for the session's organisation: loading, then the value or the
// failure; an empty value without an organisation, and fetched again when the
// organisation changes, on reload, or when a reader finds the last fetch failed (a
// failure is never kept for later readers). Only the newest fetch is ever published.
#include "core/providers/latest_load_notifier.h"
#include "core/session/session_provider.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>

namespace morvia {

template <class T>
class LoadedValueNotifier : public LatestLoadNotifier<T> {
 public:
  using Fetch = std::function<Future<T>()>;

  LoadedValueNotifier(std::shared_ptr<SessionNotifier> session, Fetch fetch)
      : session_(std::move(session)), fetch_(std::move(fetch)) {
    if (session_) QObject::connect(session_.get(), &NotifierBase::changed, this, [this] { follow(); });
    follow();
  }

  // Fetches again, keeping the value shown meanwhile.
  void reload() {
    if (orgId().isEmpty()) {
      this->settle(AsyncValue<T>::data(T{}));
      return;
    }
    this->load(fetch_, this->state().toLoading());
  }

  // For a reader that is about to show the value: fetches again when the last fetch
  // failed; a value or a fetch under way is kept as it is.
  void ensureLoaded() {
    if (this->state().hasError()) reload();
  }

 private:
  QString orgId() const {
    const auto s = session_ ? session_->session() : std::nullopt;
    return s ? s->orgId : QString();
  }
  void follow() {
    const QString org = orgId();
    if (started_ && org == org_) return;
    started_ = true;
    org_ = org;
    reload();
  }

  std::shared_ptr<SessionNotifier> session_;
  Fetch fetch_;
  QString org_;
  bool started_ = false;
};

}  // namespace morvia
