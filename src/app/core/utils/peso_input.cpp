#include "core/utils/peso_input.h"

#include "core/utils/money.h"

namespace morvia {

PesoEditValue pesoEditUpdate(const PesoEditValue& oldValue, const PesoEditValue& newValue,
                             std::optional<int> maxDigits) {
  QString digits;
  digits.reserve(newValue.text.size());
  for (QChar c : newValue.text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
  }
  if (maxDigits && digits.size() > *maxDigits) return oldValue;
  if (digits.isEmpty()) return PesoEditValue{};
  const QString grouped = groupDigits(digits);
  const int end = static_cast<int>(grouped.size());
  return {grouped, end, end};
}

QString pesoDisplayText(int64_t pesos) {
  if (pesos == 0) return QString();
  return formatThousands(pesos);  // the same grouping; a sign, should one come, stays in front
}

int64_t pesoRawValue(const QString& text) {
  QString cleaned = text;
  cleaned.remove(QLatin1Char('.'));
  bool ok = false;
  const qlonglong value = cleaned.trimmed().toLongLong(&ok, 10);
  return ok ? value : 0;
}

}  // namespace morvia
