#pragma once
// The project's future: a QFuture whose type is [[nodiscard]], so that a call which
// gives one cannot be dropped, also through a virtual function. GCC warns about a
// dropped result of a [[nodiscard]] function only when it sees the function itself,
// never through a virtual call; an attribute on the returned type holds for every call
// expression of that type, and App builds with -Werror=unused-result.
//
// It converts to and from QFuture<T> without a cast, so onUi, thenOnUi, the database
// worker and Qt's own functions take it as they are, and an implementation may return
// a QFuture<T> where its declaration says Future<T>. It sits in the platform library so
// that the platform's services and readyFuture/failedFuture give it too: a step that
// answers at once and one that waits then have the same type.
//
// Its then, onFailed and onCanceled give a Future as well: Qt's give a plain QFuture,
// so a chained step (`f.then(...)`) could otherwise be dropped unnoticed.
#include <QtCore/QFuture>

#include <utility>

namespace morvia {

template <class T>
class Future;

namespace future_detail {
template <class F>
struct AsFuture;
template <class U>
struct AsFuture<QFuture<U>> {
  using type = Future<U>;
};
}  // namespace future_detail

template <class T>
class [[nodiscard]] Future : public QFuture<T> {
 public:
  Future() = default;
  Future(QFuture<T> future) : QFuture<T>(std::move(future)) {}  // NOLINT: converts by design

  template <class... Args>
  auto then(Args&&... args) {
    return asFuture(QFuture<T>::then(std::forward<Args>(args)...));
  }
  template <class... Args>
  Future<T> onFailed(Args&&... args) {
    return QFuture<T>::onFailed(std::forward<Args>(args)...);
  }
  template <class... Args>
  Future<T> onCanceled(Args&&... args) {
    return QFuture<T>::onCanceled(std::forward<Args>(args)...);
  }

 private:
  template <class F>
  static typename future_detail::AsFuture<F>::type asFuture(F future) {
    return future;
  }
};

}  // namespace morvia
