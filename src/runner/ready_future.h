#pragma once
#include "platform/ready_future.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <exception>
#include <memory>
#include <utility>

namespace morvia::runner {

// The shared ready and failed futures (platform/ready_future.h).
using morvia::failedFuture;
using morvia::readyFuture;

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
