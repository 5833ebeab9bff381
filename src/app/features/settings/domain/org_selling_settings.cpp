#include "features/settings/domain/org_selling_settings.h"

namespace morvia {

PosLayout posLayoutFrom(const QString& code) {
  return code == QLatin1String("market") ? PosLayout::market : PosLayout::cafe;
}

OrgSells orgSellsFrom(const QString& code) {
  if (code == QLatin1String("services")) return OrgSells::services;
  if (code == QLatin1String("both")) return OrgSells::both;
  return OrgSells::products;
}

ScaleEncoding scaleEncodingFrom(const QString& code) {
  return code == QLatin1String("weight") ? ScaleEncoding::weight : ScaleEncoding::price;
}

}  // namespace morvia
