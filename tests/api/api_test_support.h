#pragma once
// Small helpers shared by the API suite's files.
#include "core/grpc/response_stream.h"
#include "core/providers/failure.h"
#include "test_helpers.h"

#include <QtCore/QFuture>

#include <optional>
#include <vector>

namespace morvia::test {

// How a call ended: its value or its failure.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::optional<Failure> failure;
  int code() const { return failure ? failure->code() : 0; }
};

template <class T>
Outcome<T> outcomeOf(QFuture<T> future) {
  waitUntil([&] { return future.isFinished(); });
  Outcome<T> out;
  try {
    out.value = future.result();
  } catch (...) {
    out.failure = Failure::from(std::current_exception());
  }
  return out;
}

// Everything a response stream delivered.
template <class T>
struct Collected {
  std::vector<T> events;
  std::optional<Failure> error;
  bool done = false;
  Subscription subscription;
};

template <class T>
std::shared_ptr<Collected<T>> collect(const ResponseStream<T>& stream) {
  auto out = std::make_shared<Collected<T>>();
  // The listener must not own `out` (which holds its subscription): it writes through a weak handle.
  std::weak_ptr<Collected<T>> weak = out;
  out->subscription = stream.listen(
      nullptr,
      [weak](const T& e) {
        if (auto o = weak.lock()) o->events.push_back(e);
      },
      [weak](const Failure& f) {
        if (auto o = weak.lock()) o->error = f;
      },
      [weak] {
        if (auto o = weak.lock()) o->done = true;
      });
  return out;
}

}  // namespace morvia::test
