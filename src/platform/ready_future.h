#pragma once
#include "platform/future.h"
// Futures that have already finished, for services and steps that answer at once. The
// program and App share these (App's onUi and chaining helpers build on them).

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <exception>
#include <type_traits>
#include <utility>

namespace morvia {

// A future that has already finished with a value.
template <class T>
Future<T> readyFuture(T value) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.addResult(std::move(value));
  promise.finish();
  return future;
}

// A void future that has already finished.
inline Future<void> readyFuture() {
  QPromise<void> promise;
  QFuture<void> future = promise.future();
  promise.start();
  promise.finish();
  return future;
}

// A future that has already failed with a captured exception.
template <class T>
Future<T> failedFuture(std::exception_ptr error) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.setException(std::move(error));
  promise.finish();
  return future;
}

// A future that has already failed with `error`, taken as its own type so that the
// failure keeps its kind.
template <class T, class E>
  requires std::is_base_of_v<std::exception, E>
Future<T> failedFuture(const E& error) {
  return failedFuture<T>(std::make_exception_ptr(error));
}

}  // namespace morvia
