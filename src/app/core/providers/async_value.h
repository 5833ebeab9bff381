#pragma once
#include "core/providers/failure.h"

#include <optional>
#include <utility>

namespace morvia {

// The state of a value that arrives later: loading, data or error. A loading or error
// state may keep the previous value so screens can go on showing it.
template <class T>
class AsyncValue {
 public:
  enum class Kind { Loading, Data, Error };

  static AsyncValue loading(std::optional<T> previous = std::nullopt) {
    return AsyncValue(Kind::Loading, std::move(previous), std::nullopt);
  }
  static AsyncValue data(T value) { return AsyncValue(Kind::Data, std::move(value), std::nullopt); }
  static AsyncValue error(Failure failure, std::optional<T> previous = std::nullopt) {
    return AsyncValue(Kind::Error, std::move(previous), std::move(failure));
  }

  Kind kind() const { return kind_; }
  bool isLoading() const { return kind_ == Kind::Loading; }
  bool hasError() const { return kind_ == Kind::Error; }
  bool hasValue() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  const std::optional<T>& valueOrNull() const { return value_; }
  const Failure& error() const { return *error_; }

  // Loading again, keeping whatever value this state had.
  AsyncValue toLoading() const { return loading(value_); }

  template <class OnData, class OnLoading, class OnError>
  auto when(OnData&& onData, OnLoading&& onLoading, OnError&& onError) const {
    switch (kind_) {
      case Kind::Data: return onData(*value_);
      case Kind::Loading: return onLoading();
      case Kind::Error: break;
    }
    return onError(*error_);
  }

  bool operator==(const AsyncValue& o) const
    requires std::equality_comparable<T>
  {
    if (kind_ != o.kind_ || value_ != o.value_) return false;
    if (kind_ != Kind::Error) return true;
    return error_->message() == o.error_->message() && error_->code() == o.error_->code();
  }

 private:
  AsyncValue(Kind kind, std::optional<T> value, std::optional<Failure> error)
      : kind_(kind), value_(std::move(value)), error_(std::move(error)) {}

  Kind kind_;
  std::optional<T> value_;
  std::optional<Failure> error_;
};

}  // namespace morvia
