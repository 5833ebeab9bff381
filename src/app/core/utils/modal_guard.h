#pragma once
// Keeps a modal from being opened twice: each modal that must stay single owns one
// guard for the life of the process (a static `guard` of the view that opens it).
#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtCore/QPromise>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace morvia {

namespace modal_guard_detail {
template <class F>
struct FutureValue;
template <class T>
struct FutureValue<QFuture<T>> {
  using type = T;
};
}  // namespace modal_guard_detail

// Use on the UI thread only. Not copyable: the guard is the identity of one modal.
class ModalGuard {
 public:
  ModalGuard() = default;
  ModalGuard(const ModalGuard&) = delete;
  ModalGuard& operator=(const ModalGuard&) = delete;

  // True from the call of an opener until its future finishes.
  bool isOpen() const { return *open_; }

  // `opener` shows the modal and returns a QFuture<T> that finishes when it closes.
  // When the modal is already open the opener is not called and the result is ready
  // at once with nothing (std::nullopt; false for QFuture<void> openers). Otherwise the
  // result is the opener's (std::optional<T>; true for void), its failure passed on
  // unchanged; a cancelled opener cancels the result. Either way the guard is free again.
  template <class Opener>
  auto open(Opener&& opener) {
    using T = typename modal_guard_detail::FutureValue<std::decay_t<std::invoke_result_t<Opener&>>>::type;
    using R = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> result = promise->future();
    promise->start();
    if (*open_) {
      promise->addResult(R{});
      promise->finish();
      return result;
    }

    *open_ = true;
    QFuture<T> shown;
    try {
      shown = opener();
    } catch (...) {
      *open_ = false;
      promise->setException(std::current_exception());
      promise->finish();
      return result;
    }

    // The watcher belongs to the calling (UI) thread and delivers from its event loop.
    auto* watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, promise, flag = open_] {
      watcher->deleteLater();
      *flag = false;
      QFuture<T> f = watcher->future();
      try {
        f.waitForFinished();  // rethrows the opener's failure, if any
      } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return;
      }
      bool hasValue = !f.isCanceled();
      if constexpr (!std::is_void_v<T>) hasValue = hasValue && f.resultCount() > 0;
      if (!hasValue) {
        promise->future().cancel();
        promise->finish();
        return;
      }
      if constexpr (std::is_void_v<T>) {
        promise->addResult(true);
      } else {
        promise->addResult(R(f.result()));
      }
      promise->finish();
    });
    watcher->setFuture(shown);
    return result;
  }

 private:
  // Shared with pending completions, so that a guard destroyed first leaves them safe.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(false);
};

}  // namespace morvia
