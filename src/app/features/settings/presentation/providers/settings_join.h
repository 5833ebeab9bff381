#pragma once
// Several server calls in flight together, awaited on the UI thread as one.
#include "core/providers/failure.h"
#include "core/providers/on_ui.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace morvia {

// Puts the value of one call into its place of the join.
template <std::size_t I, class V, class Join, class Arrived, class Failed>
void settingsJoinOne(QFuture<V> call, QObject* context, const std::shared_ptr<Join>& join, Arrived arrived,
                     Failed failed) {
  onUi(
      std::move(call), context,
      [join, arrived](V value) {
        std::get<I>(join->values) = std::move(value);
        arrived();
      },
      std::move(failed));
}

// Waits for every call; when one or more fail, the failure that arrived first wins.
template <class... T>
Future<std::tuple<T...>> settingsAllOnUi(QObject* context, QFuture<T>... calls) {
  struct Join {
    std::tuple<std::optional<T>...> values;
    std::optional<Failure> failure;
    int pending = sizeof...(T);
  };
  auto join = std::make_shared<Join>();
  auto promise = std::make_shared<QPromise<std::tuple<T...>>>();
  promise->start();
  QFuture<std::tuple<T...>> result = promise->future();
  auto arrived = [join, promise] {
    if (--join->pending > 0) return;
    if (join->failure) promise->setException(std::make_exception_ptr(*join->failure));
    else promise->addResult(std::apply([](auto&... v) { return std::tuple<T...>(std::move(*v)...); }, join->values));
    promise->finish();
  };
  auto failed = [join, arrived](const Failure& failure) {
    if (!join->failure) join->failure = failure;
    arrived();
  };
  std::tuple<QFuture<T>...> futures(std::move(calls)...);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (settingsJoinOne<I>(std::move(std::get<I>(futures)), context, join, arrived, failed), ...);
  }(std::index_sequence_for<T...>{});
  return result;
}

}  // namespace morvia
