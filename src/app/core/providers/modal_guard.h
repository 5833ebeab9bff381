#pragma once
// Keeps a modal from being opened twice: each modal that must stay single owns one
// guard for the life of the process (a static `guard` of the view that opens it).
#include "core/providers/on_ui.h"
#include "platform/future.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>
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
template <class T>
struct FutureValue<Future<T>> {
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
    Future<R> result = promise->future();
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

    // The outcome comes back on the UI thread through onUi; the application object is
    // the context, as the guard lives as long as the process.
    auto flag = open_;
    auto onError = [promise, flag, shown](const Failure&) mutable {
      *flag = false;
      std::exception_ptr error;
      try {
        shown.waitForFinished();  // rethrows the opener's failure, unchanged
      } catch (...) {
        error = std::current_exception();
      }
      if (error) {
        promise->setException(error);
      } else {
        promise->future().cancel();
      }
      promise->finish();
    };
    if constexpr (std::is_void_v<T>) {
      onUi(
          shown, QCoreApplication::instance(),
          [promise, flag] {
            *flag = false;
            promise->addResult(true);
            promise->finish();
          },
          std::move(onError));
    } else {
      onUi(
          shown, QCoreApplication::instance(),
          [promise, flag](T value) {
            *flag = false;
            promise->addResult(R(std::move(value)));
            promise->finish();
          },
          std::move(onError));
    }
    return result;
  }

 private:
  // Shared with pending completions, so that a guard destroyed first leaves them safe.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(false);
};

}  // namespace morvia
