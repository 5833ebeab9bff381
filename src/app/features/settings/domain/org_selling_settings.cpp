/*
 * Translates the selling choices to and from their text codes. The parsers compare a code with
 * what the name functions return, so each text is spelled in one place and reading cannot drift
 * from writing.
 */
#include "features/settings/domain/org_selling_settings.h"

namespace morvia {

std::optional<PosLayout> posLayoutTryParse(const QString& code) {
  // The list has to name every enumerator: one left out would still be written by posLayoutName
  // but never read back.
  for (PosLayout layout : {PosLayout::cafe, PosLayout::market})
    if (code == posLayoutName(layout)) return layout;
  return std::nullopt;
}

std::optional<OrgSells> orgSellsTryParse(const QString& code) {
  for (OrgSells sells : {OrgSells::products, OrgSells::services, OrgSells::both})
    if (code == orgSellsName(sells)) return sells;
  return std::nullopt;
}

PosLayout posLayoutFrom(const QString& code) { return posLayoutTryParse(code).value_or(PosLayout::cafe); }

OrgSells orgSellsFrom(const QString& code) { return orgSellsTryParse(code).value_or(OrgSells::products); }

ScaleEncoding scaleEncodingFrom(const QString& code) {
  // Only the weight code is tested, so "price", "Weight" and an empty text all give price.
  return code == scaleEncodingName(ScaleEncoding::weight) ? ScaleEncoding::weight : ScaleEncoding::price;
}

QString posLayoutName(PosLayout layout) {
  return layout == PosLayout::market ? QStringLiteral("market") : QStringLiteral("cafe");
}

QString orgSellsName(OrgSells sells) {
  switch (sells) {
    case OrgSells::services: return QStringLiteral("services");
    case OrgSells::both: return QStringLiteral("both");
    case OrgSells::products: break;
  }
  // Reached by products, and by a value outside the enumerators.
  return QStringLiteral("products");
}

QString scaleEncodingName(ScaleEncoding encoding) {
  return encoding == ScaleEncoding::weight ? QStringLiteral("weight") : QStringLiteral("price");
}

}  // namespace morvia
