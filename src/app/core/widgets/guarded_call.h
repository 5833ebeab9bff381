#pragma once
// Calls something that returns a future; when it throws instead of failing its future
// (an unwired lookup, for one), the failure arrives through the future all the same.
#include "core/providers/failure.h"
#include "core/providers/on_ui.h"

#include <QtCore/QFuture>

#include <exception>

namespace morvia {

template <class T, class Call>
QFuture<T> guardedCall(Call&& call) {
  try {
    return call();
  } catch (...) {
    return failedFuture<T>(Failure::from(std::current_exception()));
  }
}

}  // namespace morvia
