#pragma once
// The in-store EAN-13 labels that shop scales print for weighed goods: "2", one unused
// digit, a five-digit PLU, a five-digit value and the check digit. The value is either
// the piece's weight in the base unit of the product's price unit (grams, millilitres)
// or its price in whole pesos, as the organisation's labels are set up.
#include "domain/catalog_entities.h"
#include "features/settings/domain/org_selling_settings.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

struct ScaleLabel {
  QString plu;    // the PLU digits without leading zeros, never empty
  int value = 0;  // 0 ... 99 999
  friend bool operator==(const ScaleLabel&, const ScaleLabel&) = default;
};

// The label in `code`, or none when it is not exactly "2" and 12 more ASCII digits with
// a valid check digit and a PLU other than 00000.
std::optional<ScaleLabel> parseScaleLabel(const QString& code);

// The quantity of `product`, in its price unit, that the label stands for; none when it
// cannot be worked out (a price label for a product priced below one peso, or a value
// that gives no quantity). For a price label the quantity is the one whose weighed
// gross (`weightedGrossCents`) equals the printed price whenever one exists near it.
std::optional<double> scaleLabelQty(const ScaleLabel& label, const ProductEntity& product, ScaleEncoding encoding);

}  // namespace morvia
