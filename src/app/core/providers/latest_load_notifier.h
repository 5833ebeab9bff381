#pragma once
// The state of a value that is loaded, and loaded again: loading, then the value or the
// failure of the newest load only; a load overtaken by a later one is dropped.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/on_ui.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>

namespace morvia {

template <class T>
class LatestLoadNotifier : public Notifier<AsyncValue<T>> {
 public:
  LatestLoadNotifier() : Notifier<AsyncValue<T>>(AsyncValue<T>::loading()) {}

 protected:
  // Shows `loading` and starts `fetch`; a fetch that throws fails at once.
  void load(const std::function<Future<T>()>& fetch, AsyncValue<T> loading) {
    const int generation = ++generation_;
    this->setState(std::move(loading));
    QFuture<T> future;
    try {
      future = fetch();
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
  // Shows `state` in place of whatever load is still running.
  void settle(AsyncValue<T> state) {
    ++generation_;
    this->setState(std::move(state));
  }

 private:
  int generation_ = 0;
};

}  // namespace morvia
