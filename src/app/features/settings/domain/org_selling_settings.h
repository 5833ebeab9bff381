#pragma once
// How the organisation sells, from its emitter row: the IVA rate, the selling screen's
// layout, whether it sells products, services or both, and what its scale labels encode.
#include <QtCore/QString>

namespace morvia {

enum class PosLayout { cafe, market };
enum class OrgSells { products, services, both };
enum class ScaleEncoding { weight, price };

// Unknown or empty codes read as the defaults: "cafe", "products", "price".
PosLayout posLayoutFrom(const QString& code);
OrgSells orgSellsFrom(const QString& code);
ScaleEncoding scaleEncodingFrom(const QString& code);

struct OrgSellingSettings {
  double taxRatePct = 19;  // 19 without an organisation, a row, or a positive rate
  PosLayout posLayout = PosLayout::cafe;
  OrgSells sells = OrgSells::products;
  ScaleEncoding scaleEncoding = ScaleEncoding::price;
  friend bool operator==(const OrgSellingSettings&, const OrgSellingSettings&) = default;
};

}  // namespace morvia
