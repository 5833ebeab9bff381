#pragma once
// The one way a data source turns a call into its answer: wait for the call, hand a
// failed call to the feature's rethrow, give the answer to the feature's map.
#include "core/grpc/grpc_error.h"
#include "platform/background_pool.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QScopeGuard>
#include <QtCore/QThreadPool>
#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace morvia {

// Throws a failed call as the feature's exception E in the words of `texts`: the rethrow
// of a feature whose failures differ only in their texts.
template <class E>
auto rethrowAs(CallFailureTexts texts = {}) {
  return [texts = std::move(texts)](const Failure& failure) { throwCallFailure<E>(failure, texts); };
}

// The rethrow of a feature whose failed calls keep the call's own failure (a GrpcError:
// the server's text, or the words of a time-out).
inline void keepCallFailure(const Failure&) {}

namespace mapped_call {

// The answer given to `map` where it lies (a large answer, a whole catalogue, costs as
// much to copy as to parse), and emptied once mapped. The call's future is read once,
// here, so the answer is emptied in place: Qt's takeResult would mark the call
// unfinished again, and it would finish a second time. With `freeOn` (the pool the map
// ran on) the emptied answer is freed by a task of that pool, beside the mapped value
// going on to the UI thread: freeing a 100,000-item answer's blocks takes 0.4 s, which
// waited in front of the first rows when it was freed before the value was handed on.
// Without, it is freed here, before the value is handed on.
template <class Resp, class Map>
auto answerIn(QFuture<Resp>& done, Map& map, QThreadPool* freeOn) {
  if (done.resultCount() == 0) return map(done.result());
  auto& answer = const_cast<Resp&>(*done.constBegin());
  if constexpr (std::is_base_of_v<google::protobuf::MessageLite, Resp>) {
    const auto emptied = qScopeGuard([&answer, freeOn] {
      if (!freeOn) {
        Resp().Swap(&answer);
        return;
      }
      auto held = std::make_shared<Resp>();
      held->Swap(&answer);  // the blocks change hands; nothing is copied
      freeOn->start([held = std::move(held)]() mutable { held.reset(); });
    });
    return map(answer);
  } else {
    return map(answer);
  }
}

}  // namespace mapped_call

// The future of `map(answer)` for `call`. A failed call (a GrpcError) goes to
// `rethrow(failure)`, the feature's mapping, which throws the feature's failure; a
// rethrow may instead give a std::optional of the answer's type, whose value (when it
// holds one) stands for the answer, or, for an answer of nothing, a bool (true: the
// failure counts as the answer). A rethrow that returns lets the call's own failure
// through, and so does every failure that is not a failed call. The map and the rethrow
// run on the thread the call finishes on, which is the UI thread (the channel hands every
// answer over there): a map of a list that can be long runs on `pool` (backgroundPool()).
template <class Resp, class Rethrow, class Map>
[[nodiscard]] auto mappedCall(QFuture<Resp> call, Rethrow rethrow, Map map, QThreadPool* pool = nullptr)
    -> Future<std::invoke_result_t<Map&, const Resp&>> {
  using Out = std::invoke_result_t<Map&, const Resp&>;
  auto step = [rethrow = std::move(rethrow), map = std::move(map), pool](QFuture<Resp> done) mutable -> Out {
    try {
      done.waitForFinished();
    } catch (const Failure& failure) {
      if (!GrpcError::isGrpcFailure(failure)) throw;
      if constexpr (std::is_void_v<std::invoke_result_t<Rethrow&, const Failure&>>) {
        rethrow(failure);
      } else if constexpr (std::is_void_v<Out>) {
        if (rethrow(failure)) return;
      } else {
        if (std::optional<Out> answer = rethrow(failure)) return std::move(*answer);
      }
      throw;
    }
    return mapped_call::answerIn(done, map, pool);
  };
  if (pool) return call.then(pool, std::move(step));
  return call.then(QtFuture::Launch::Sync, std::move(step));
}

// The count of a listing answer that holds `rows` items and says its list has
// `serverTotal`: never fewer than the items it brought (a server that answers 150
// suppliers with a total of 2 shows 150), nor a negative count.
template <class Total>
Total listedCount(Total serverTotal, qsizetype rows) {
  const auto held = static_cast<long long>(rows);
  return static_cast<Total>(std::max<long long>(static_cast<long long>(serverTotal), held));
}

// The same for a call whose answer says nothing beyond its success.
template <class Resp, class Rethrow>
[[nodiscard]] Future<void> mappedCall(QFuture<Resp> call, Rethrow rethrow) {
  return mappedCall(std::move(call), std::move(rethrow), [](const Resp&) {});
}

}  // namespace morvia
