#pragma once
// Chaining asynchronous steps on the UI thread. Every step runs through onUi, so it
// runs later from the event loop, on the thread of its context, never inline. A step
// may give a plain value, nothing, or another future (whose outcome it then becomes).
// Failures travel as Failure, which keeps the thrown object, so a feature's failure
// is still of its own type at the end (failure.is<T>()).
#include "core/providers/failure.h"
#include "core/providers/on_ui.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace morvia {

namespace steps {

template <class T>
struct IsFuture : std::false_type {};
template <class T>
struct IsFuture<QFuture<T>> : std::true_type {};
template <class T>
struct IsFuture<Future<T>> : std::true_type {};

template <class R>
struct Unwrap {
  using type = R;
};
template <class U>
struct Unwrap<QFuture<U>> {
  using type = U;
};
template <class U>
struct Unwrap<Future<U>> {
  using type = U;
};

template <class U>
void fail(const std::shared_ptr<QPromise<U>>& promise, std::exception_ptr error) {
  promise->setException(std::move(error));
  promise->finish();
}

// Settles `promise` with the outcome of `inner`.
template <class U>
void forward(QFuture<U> inner, const std::shared_ptr<QPromise<U>>& promise, QObject* context) {
  auto onError = [promise](const Failure& failure) { fail(promise, std::make_exception_ptr(failure)); };
  if constexpr (std::is_void_v<U>) {
    onUi(std::move(inner), context, [promise] { promise->finish(); }, onError);
  } else {
    onUi(
        std::move(inner), context,
        [promise](U value) {
          promise->addResult(std::move(value));
          promise->finish();
        },
        onError);
  }
}

// Settles `promise` with what `fn()` gives or throws.
template <class U, class Fn>
void settle(const std::shared_ptr<QPromise<U>>& promise, QObject* context, Fn&& fn) {
  using R = std::invoke_result_t<Fn&>;
  try {
    if constexpr (IsFuture<R>::value) {
      static_assert(std::is_same_v<typename Unwrap<R>::type, U>, "a step's future must match the chain's type");
      forward<U>(fn(), promise, context);
      return;
    } else if constexpr (std::is_void_v<U>) {
      fn();
    } else {
      promise->addResult(fn());
    }
  } catch (...) {
    fail(promise, std::current_exception());
    return;
  }
  promise->finish();
}

template <class T, class Step>
struct StepTraits {
  using R = std::invoke_result_t<Step&, T>;
};
template <class Step>
struct StepTraits<void, Step> {
  using R = std::invoke_result_t<Step&>;
};

}  // namespace steps

// Runs `step` with the value of `future` once it has one, and gives the future of the
// step's result. A failure of `future` goes to `recover(const Failure&)`, which gives a
// result of the same type (a value or a future) or throws. When `context` is destroyed
// first, the result is cancelled.
template <class T, class Step, class Recover>
[[nodiscard]] auto thenOnUi(QFuture<T> future, QObject* context, Step step, Recover recover) {
  using R = typename steps::StepTraits<T, Step>::R;
  using U = typename steps::Unwrap<R>::type;
  auto promise = std::make_shared<QPromise<U>>();
  promise->start();
  Future<U> result = promise->future();
  auto onError = [promise, context, recover = std::move(recover)](const Failure& failure) mutable {
    steps::settle<U>(promise, context, [&] { return recover(failure); });
  };
  if constexpr (std::is_void_v<T>) {
    onUi(
        std::move(future), context,
        [promise, context, step = std::move(step)]() mutable { steps::settle<U>(promise, context, [&] { return step(); }); },
        std::move(onError));
  } else {
    onUi(
        std::move(future), context,
        [promise, context, step = std::move(step)](T value) mutable {
          steps::settle<U>(promise, context, [&] { return step(std::move(value)); });
        },
        std::move(onError));
  }
  return result;
}

// The same, letting a failure through unchanged.
template <class T, class Step>
[[nodiscard]] auto thenOnUi(QFuture<T> future, QObject* context, Step step) {
  using U = typename steps::Unwrap<typename steps::StepTraits<T, Step>::R>::type;
  return thenOnUi(std::move(future), context, std::move(step), [](const Failure& failure) -> U { throw failure; });
}

// Lets a value through and hands a failure to `recover`, which gives a value (or a
// future) of the same type, or throws.
template <class T, class Recover>
[[nodiscard]] Future<T> recoverOnUi(QFuture<T> future, QObject* context, Recover recover) {
  if constexpr (std::is_void_v<T>) {
    return thenOnUi(std::move(future), context, [] {}, std::move(recover));
  } else {
    return thenOnUi(std::move(future), context, [](T value) { return value; }, std::move(recover));
  }
}

}  // namespace morvia

namespace morvia {

// Calls `start()`, which gives a future; a failure thrown while starting becomes the
// future's failure, so callers handle both the same way.
template <class Start>
[[nodiscard]] auto attempt(Start start) -> decltype(start()) {
  using F = decltype(start());
  using T = typename steps::Unwrap<F>::type;
  try {
    return start();
  } catch (...) {
    return failedFuture<T>(Failure::from(std::current_exception()));
  }
}

}  // namespace morvia
