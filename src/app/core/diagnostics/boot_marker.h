#pragma once
#include <QtCore/QString>

namespace morvia {

// "boot.marker" in the support folder: the phase the start reached and when. The next
// start reads it to tell whether the previous one finished. Never throws.
class BootMarker {
 public:
  // Reports the previous marker and writes "start".
  static void begin() noexcept;
  static void phase(const QString& name) noexcept;
  // Writes "ok" once; afterwards the marker is frozen for the process.
  static void ok() noexcept;

  static void resetForTesting();
};

}  // namespace morvia
