#pragma once
// The rules of a product's detail that need no screen: who may change what, the price
// suffix of its prices tab, the words of its deletion, and the checks of the stock tab's
// threshold and transfer before anything is sent.
#include "features/stock/domain/stock_entities.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

class ModulePermissions;

// The detail opens for anyone who reaches its route (reports link to it); its data tab
// edits and deletes only with "catalog.products", thresholds and transfers need
// "catalog.stock", and the prices tab (the price lists) "catalog.prices".
struct ProductDetailPermissions {
  bool editProduct = false;
  bool manageStock = false;
  bool seePrices = false;
  bool operator==(const ProductDetailPermissions&) const = default;
};
ProductDetailPermissions productDetailPermissions(const ModulePermissions& permissions);

// "/kg" for a price by the kilo, "/l" by the litre, otherwise empty.
QString priceUnitSuffix(const QString& priceUnit);

// The confirmation of a deletion: the question, and the warning about the active packs
// that hold the product (empty without packs).
QString deleteQuestion(const QString& productName);
QString packsWarning(const QStringList& packNames);

// The suffix of the stock tab's number fields: the weighed unit itself, otherwise "u.".
QString stockFieldSuffix(const QString& stockUnit);

// The threshold field read before saving: a refusal ("Valor inválido"), nothing to send
// (the same value), or the value to send.
struct ThresholdEntry {
  std::optional<QString> error;
  std::optional<int64_t> send;
};
ThresholdEntry readThreshold(const QString& text, int64_t current);

// A transfer checked before sending: its refusal, shown under the quantity, or the
// quantity to send.
struct TransferEntry {
  std::optional<QString> error;
  int64_t quantity = 0;
};
TransferEntry readTransfer(const std::optional<QString>& origin, const std::optional<QString>& destination,
                           const QString& quantityText, const QList<LocationStockEntity>& locations);

// A movement's date as "dd/MM HH:mm", as the server wrote it.
QString movementDateText(const QDateTime& createdAt);

}  // namespace morvia
