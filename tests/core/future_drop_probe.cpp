#include "platform/future.h"
// Compiled by the morvia_future_drop_probe test, never linked: it must NOT compile.
// A port's future dropped through a virtual call is the case GCC lets through for a
// [[nodiscard]] function; the attribute on Future itself catches it.

namespace morvia {

class SyncPort {
 public:
  virtual ~SyncPort() = default;
  virtual Future<void> syncPending() = 0;
};

void dropsTheFuture(SyncPort& port) { port.syncPending(); }

}  // namespace morvia
