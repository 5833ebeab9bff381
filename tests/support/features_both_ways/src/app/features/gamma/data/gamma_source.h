#pragma once

namespace morvia {
class GammaSource {
  // Work handed to Qt's global pool, which its painting waits on.
  void load() { (void)QtConcurrent::run([] { return 1; }); }
};
}  // namespace morvia
