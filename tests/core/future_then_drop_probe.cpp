#include "platform/future.h"
// Compiled by the morvia_future_then_drop_probe test, never linked: it must NOT compile.
// Qt's then gives a plain QFuture; the project's future gives its own type back, so a
// chained step that nobody keeps is refused like the future it was chained on.

namespace morvia {

class CountPort {
 public:
  virtual ~CountPort() = default;
  virtual Future<int> count() = 0;
};

void dropsTheChainedStep(CountPort& port) {
  port.count().then([](int n) { return n + 1; });
}

}  // namespace morvia
