#include "features/pos/domain/scale_label.h"

#include "core/utils/money.h"
#include "features/pos/domain/cart_item_entity.h"

#include <cmath>

namespace morvia {

namespace {

bool ean13CheckOk(const QString& digits) {
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    const int d = digits.at(i).unicode() - '0';
    sum += (i % 2 == 1) ? d * 3 : d;
  }
  return (10 - sum % 10) % 10 == digits.at(12).unicode() - '0';
}

// The base of the price unit: a product priced per kilogram or litre reads its label in
// grams or millilitres.
int unitFactor(const QString& priceUnit) {
  return (priceUnit == QLatin1String("kg") || priceUnit == QLatin1String("l")) ? 1000 : 1;
}

}  // namespace

std::optional<ScaleLabel> parseScaleLabel(const QString& code) {
  if (code.size() != 13 || code.at(0) != QLatin1Char('2')) return std::nullopt;
  for (const QChar c : code)
    if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;  // ASCII digits only
  if (!ean13CheckOk(code)) return std::nullopt;
  QString plu = code.mid(2, 5);
  while (plu.startsWith(QLatin1Char('0'))) plu.remove(0, 1);
  if (plu.isEmpty()) return std::nullopt;
  return ScaleLabel{plu, code.mid(7, 5).toInt()};
}

std::optional<double> scaleLabelQty(const ScaleLabel& label, const ProductEntity& product, ScaleEncoding encoding) {
  const int factor = unitFactor(product.priceUnit);
  if (encoding == ScaleEncoding::weight) {
    // A zero weight would put a free line in the cart.
    if (label.value <= 0) return std::nullopt;
    return static_cast<double>(label.value) / factor;
  }

  const int64_t pesos = centsToPesos(product.unitPriceCents);
  if (pesos <= 0) return std::nullopt;
  // The estimated quantity in base units, halves away from zero.
  const int64_t d = std::llround(static_cast<double>(label.value) * factor / static_cast<double>(pesos));
  // The label's price is what the cart charges for the piece, so try the base-unit
  // quantities around the estimate with the cart's own expression.
  for (const int64_t c : {d, d + 1, d - 1, d + 2, d - 2}) {
    if (c < 1) continue;
    const double q = static_cast<double>(c) / factor;
    if (weightedGrossCents(product.unitPriceCents, q) == pesosInCents(label.value)) return q;
  }
  if (d >= 1) return static_cast<double>(d) / factor;
  return std::nullopt;
}

}  // namespace morvia
