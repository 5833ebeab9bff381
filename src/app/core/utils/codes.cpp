#include "core/utils/codes.h"

#include <QtCore/QRandomGenerator>

namespace morvia {

namespace {

// A uniform number in [0, n) from the system's secure source. Draws at or above the
// largest multiple of n are thrown away, so that no value is favoured.
quint32 uniformBelow(quint32 n) {
  const quint32 limit = (0xFFFFFFFFu / n) * n;
  quint32 draw;
  do {
    draw = QRandomGenerator::system()->generate();
  } while (draw >= limit);
  return draw % n;
}

}  // namespace

int64_t generateInternalCode() {
  int64_t code = 1 + uniformBelow(9);
  for (int i = 0; i < 15; ++i) code = code * 10 + uniformBelow(10);
  return code;
}

}  // namespace morvia
