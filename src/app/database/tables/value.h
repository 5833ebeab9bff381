#pragma once
#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace morvia::db {

namespace detail {
// Which values an entry of type T takes without a cast: no real into an integer (money
// is never a double), no number into a boolean.
template <class T, class U>
constexpr bool entryAccepts() {
  using V = std::remove_cvref_t<U>;
  if constexpr (std::is_same_v<T, bool>) return std::is_same_v<V, bool>;
  else if constexpr (std::is_integral_v<T>) return std::is_integral_v<V> && !std::is_same_v<V, bool>;
  else if constexpr (std::is_floating_point_v<T>) return std::is_arithmetic_v<V> && !std::is_same_v<V, bool>;
  else return std::is_constructible_v<T, U&&>;
}
}  // namespace detail

// One entry of a change set: absent (the write leaves the column alone, or lets an
// insert take the column's default), present with null, or present with a value.
//
//   Value<QString> a;                 // absent
//   Value<QString> b = u"x"_s;        // present, "x"
//   Value<QString> c = std::nullopt;  // present, null
//   Value<QString> d = someOptional;  // present, null or the value
template <class T>
class Value {
 public:
  Value() = default;
  Value(std::nullopt_t) : present_(true) {}
  Value(const std::optional<T>& v) : present_(true), value_(v) {}
  Value(std::optional<T>&& v) : present_(true), value_(std::move(v)) {}
  template <class U>
    requires(detail::entryAccepts<T, U>() && !std::same_as<std::remove_cvref_t<U>, Value> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>>)
  Value(U&& v) : present_(true), value_(T(std::forward<U>(v))) {}

  static Value absent() { return Value(); }
  static Value null() { return Value(std::nullopt); }

  bool isPresent() const { return present_; }
  bool isAbsent() const { return !present_; }
  // Present with null.
  bool isNull() const { return present_ && !value_.has_value(); }
  // The present value (null when absent or present-null).
  const std::optional<T>& value() const { return value_; }

  friend bool operator==(const Value& a, const Value& b) = default;

 private:
  bool present_ = false;
  std::optional<T> value_;
};

}  // namespace morvia::db
