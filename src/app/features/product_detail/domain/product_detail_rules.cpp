/*
 * Turns what the user typed and chose into a value to send or the Spanish text that refuses it,
 * and builds the short texts shown around a product. The functions keep no state and touch no
 * widget, so the same input gives the same answer. Both checks read their number through
 * wireNumber and then apply their own lower bound: a threshold may be 0, a transfer needs at least
 * 1.
 */
#include "features/product_detail/domain/product_detail_rules.h"

#include "core/utils/peso_input.h"

#include "core/permissions/module_permissions.h"
#include "core/utils/money.h"

namespace morvia {

// The values fill the struct by position, so their order has to follow its fields: editProduct,
// manageStock, seePrices.
ProductDetailPermissions productDetailPermissions(const ModulePermissions& permissions) {
  return {permissions.allows(QStringLiteral("catalog.products")), permissions.allows(QStringLiteral("catalog.stock")),
          permissions.allows(QStringLiteral("catalog.prices"))};
}

QString priceUnitSuffix(const QString& priceUnit) {
  if (priceUnit == QLatin1String("kg")) return QStringLiteral("/kg");
  if (priceUnit == QLatin1String("l")) return QStringLiteral("/l");
  return {};
}

QString deleteQuestion(const QString& productName) {
  return QStringLiteral("¿Seguro que deseas eliminar \"") + productName +
         QStringLiteral("\"?\nEl producto quedará inactivo y no aparecerá en el catálogo.");
}

QString packsWarning(const QStringList& packNames) {
  if (packNames.isEmpty()) return {};
  // Verbs change with the count, so one pack has a sentence of its own; two give "2 packs, que
  // seguirán".
  QString text = packNames.size() == 1
                     ? QStringLiteral("Este producto forma parte de 1 pack, que seguirá vendiéndose y descontando su stock:")
                     : QStringLiteral("Este producto forma parte de ") + QString::number(packNames.size()) +
                           QStringLiteral(" packs, que seguirán vendiéndose y descontando su stock:");
  for (const auto& name : packNames) text += QStringLiteral("\n·  ") + name;
  return text;
}

QString stockFieldSuffix(const QString& stockUnit) {
  return isWeighedStockUnit(stockUnit) ? stockUnit : QStringLiteral("u.");
}

namespace {
// A whole number the stock service can carry, or none: digits, grouped by dots as
// Chile writes them ("1.000"); "1,5" is no whole number.
std::optional<int64_t> wireNumber(const QString& text) {
  const auto value = parseWholeCount(text);
  if (!value || !fitsStockWire(*value)) return std::nullopt;
  return value;
}
}  // namespace

ThresholdEntry readThreshold(const QString& text, int64_t current) {
  const auto value = wireNumber(text);
  // With a current value of 5, "abc" is refused, "5" gives neither error nor value, and "0" sends
  // 0.
  if (!value || *value < 0) return {QStringLiteral("Valor inválido"), std::nullopt};
  if (*value == current) return {};
  return {std::nullopt, *value};
}

TransferEntry readTransfer(const std::optional<QString>& origin, const std::optional<QString>& destination,
                           const QString& quantityText, const QList<LocationStockEntity>& locations) {
  if (!origin || !destination) return {QStringLiteral("Selecciona origen y destino")};
  if (*origin == *destination) return {QStringLiteral("Origen y destino deben ser distintos")};
  const auto quantity = wireNumber(quantityText);
  if (!quantity || *quantity < 1) return {QStringLiteral("Cantidad inválida")};
  // An origin that is not in the list counts as holding 0, so it refuses any quantity. With 3
  // held, 3 passes and 4 is refused.
  int64_t held = 0;
  for (const auto& l : locations) {
    if (l.locationCode == *origin) {
      held = l.stock;
      break;
    }
  }
  if (held < *quantity)
    return {QStringLiteral("El origen solo tiene ") + QString::number(held) + QStringLiteral(" u. disponibles")};
  return {std::nullopt, *quantity};
}

QString movementDateText(const QDateTime& createdAt) { return createdAt.toString(QStringLiteral("dd/MM HH:mm")); }

}  // namespace morvia
