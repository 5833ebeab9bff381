#include "core/utils/rut.h"

namespace morvia {

QString normalizeRut(const QString& text) {
  QString clean = text.trimmed().toUpper();
  clean.remove(QLatin1Char('.'));
  clean.remove(QLatin1Char(' '));
  clean.remove(QLatin1Char('-'));
  if (clean.size() < 4) return clean;
  return clean.left(clean.size() - 1) + QLatin1Char('-') + clean.right(1);
}

}  // namespace morvia
