#pragma once
#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <exception>
#include <memory>
#include <utility>

namespace morvia::runner {

// Futures that have already finished, for services that answer at once.
template <class T>
QFuture<T> readyFuture(T value) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.addResult(std::move(value));
  promise.finish();
  return future;
}

inline QFuture<void> readyFuture() {
  QPromise<void> promise;
  QFuture<void> future = promise.future();
  promise.start();
  promise.finish();
  return future;
}

template <class T>
QFuture<T> failedFuture(std::exception_ptr error) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.setException(std::move(error));
  promise.finish();
  return future;
}

// A promise shared by the callbacks that may finish it; the first finish wins.
template <class T>
struct SharedPromise {
  QPromise<T> promise;
  bool finished = false;

  static std::shared_ptr<SharedPromise> create() {
    auto shared = std::make_shared<SharedPromise>();
    shared->promise.start();
    return shared;
  }
  // Returns false when the promise had already finished.
  template <class... V>
  bool finish(V&&... value) {
    if (finished) return false;
    finished = true;
    if constexpr (sizeof...(V) > 0) promise.addResult(std::forward<V>(value)...);
    promise.finish();
    return true;
  }
  bool fail(std::exception_ptr error) {
    if (finished) return false;
    finished = true;
    promise.setException(std::move(error));
    promise.finish();
    return true;
  }
};

}  // namespace morvia::runner
