#pragma once
// The organisation's settings as the server keeps them: the tax rate, the emitter's
// legal data, the tax authority's branch and resolution, and how the business sells.
#include "features/settings/domain/org_selling_settings.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

struct OrgSettingsEntity {
  QString orgId;
  double taxRatePct = 0;  // percent (19 in Chile)
  ScaleEncoding scaleEncoding = ScaleEncoding::price;
  QString razonSocial;
  QString actecoCode;  // empty when none
  QString actecoDesc;  // the giro; empty when none
  QString dirOrigen;
  QString cmnaOrigen;
  QString ciudadOrigen;
  QString cdgSiiSucur;
  QString fono;
  QString email;
  QString fchResol;  // the resolution date as the server holds it (ISO calendar date or empty)
  qint64 nroResol = 0;
  std::optional<OrgSells> sells;          // none when the server holds no known value
  std::optional<PosLayout> posLayout;     // the same
  friend bool operator==(const OrgSettingsEntity&, const OrgSettingsEntity&) = default;
};

}  // namespace morvia
