#pragma once
// A value fetched for the session's organisation: loading, then the value or the
// failure; an empty value without an organisation, and fetched again when the
// organisation changes or on reload. Only the newest fetch is ever published.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>

namespace morvia {

template <class T>
class LoadedValueNotifier : public Notifier<AsyncValue<T>> {
 public:
  using Fetch = std::function<QFuture<T>()>;

  LoadedValueNotifier(std::shared_ptr<SessionNotifier> session, Fetch fetch)
      : Notifier<AsyncValue<T>>(AsyncValue<T>::loading()), session_(std::move(session)), fetch_(std::move(fetch)) {
    if (session_) QObject::connect(session_.get(), &NotifierBase::changed, this, [this] { follow(); });
    follow();
  }

  // Fetches again, keeping the value shown meanwhile.
  void reload() {
    const int generation = ++generation_;
    if (orgId().isEmpty()) {
      this->setState(AsyncValue<T>::data(T{}));
      return;
    }
    this->setState(this->state().toLoading());
    QFuture<T> future;
    try {
      future = fetch_();
    } catch (...) {
      this->setState(AsyncValue<T>::error(Failure::from(std::current_exception())));
      return;
    }
    onUi(
        future, this,
        [this, generation](T value) {
          if (generation == generation_) this->setState(AsyncValue<T>::data(std::move(value)));
        },
        [this, generation](const Failure& failure) {
          if (generation == generation_) this->setState(AsyncValue<T>::error(failure));
        });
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
  int generation_ = 0;
};

}  // namespace morvia
