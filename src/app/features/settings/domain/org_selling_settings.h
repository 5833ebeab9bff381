#pragma once
// How the organisation sells, from its emitter row: the IVA rate, the selling screen's
// layout, whether it sells products, services or both, and what its scale labels encode.
#include <QtCore/QString>

#include <optional>

namespace morvia {

// The text form of each value is its name, lower case, exactly as written here.
enum class PosLayout { cafe, market };
enum class OrgSells { products, services, both };
enum class ScaleEncoding { price, weight };

// Unknown or empty codes read as the defaults: "cafe", "products", "price".
PosLayout posLayoutFrom(const QString& code);
OrgSells orgSellsFrom(const QString& code);
ScaleEncoding scaleEncodingFrom(const QString& code);

// The value whose name equals the text exactly (case counts, no trimming), else none.
std::optional<PosLayout> posLayoutTryParse(const QString& code);
std::optional<OrgSells> orgSellsTryParse(const QString& code);

QString posLayoutName(PosLayout layout);
QString orgSellsName(OrgSells sells);
QString scaleEncodingName(ScaleEncoding encoding);

struct OrgSellingSettings {
  double taxRatePct = 19;  // 19 without an organisation, a row, or a positive rate
  PosLayout posLayout = PosLayout::cafe;
  OrgSells sells = OrgSells::products;
  ScaleEncoding scaleEncoding = ScaleEncoding::price;
  friend bool operator==(const OrgSellingSettings&, const OrgSellingSettings&) = default;
};

}  // namespace morvia
