/*
 * Publishes how the current organisation sells by watching its local emitter row. Each session
 * change runs follow, which moves the watch to the new organisation when needed, and each row
 * report replaces the whole state.
 */
#include "features/settings/presentation/providers/org_selling_settings_provider.h"

#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"

namespace morvia {

namespace {

// Starts from the defaults and overwrites them field by field, so a partly filled row still gives
// usable settings: a rate of 0 stays 19, and an unknown layout code becomes cafe.
OrgSellingSettings settingsOf(const std::optional<db::SiiEmisorConfigData>& row) {
  OrgSellingSettings s;
  if (!row) return s;
  if (row->taxRatePct > 0) s.taxRatePct = row->taxRatePct;
  s.posLayout = posLayoutFrom(row->posLayout);
  s.sells = orgSellsFrom(row->sells);
  s.scaleEncoding = scaleEncodingFrom(row->scaleEncoding);
  return s;
}

}  // namespace

OrgSellingSettingsNotifier::OrgSellingSettingsNotifier(std::shared_ptr<SessionNotifier> session,
                                                       std::shared_ptr<db::AppDatabase> database)
    : session_(std::move(session)), database_(std::move(database)) {
  connect(session_.get(), &NotifierBase::changed, this, &OrgSellingSettingsNotifier::follow);
  follow();
}

void OrgSellingSettingsNotifier::follow() {
  const auto current = session_->session();
  const QString orgId = current ? current->orgId : QString();
  // Session changes that keep the organisation end here, so the watch and the published values are
  // not disturbed. A watch that has stopped for the same organisation is started again.
  if (orgId == orgId_ && (watch_.isActive() || orgId.isEmpty())) return;
  orgId_ = orgId;
  watch_.cancel();
  // The defaults go out before the new row is read, so the previous organisation's rate or layout
  // is not applied to this one in the meantime.
  setState(OrgSellingSettings{});
  if (orgId.isEmpty()) return;
  watch_ = database_->siiEmisorConfigDao().watchRow(orgId).listen(
      this, [this](const std::optional<db::SiiEmisorConfigData>& row) { setState(settingsOf(row)); },
      // A row that cannot be read keeps the defaults: the counter must go on selling.
      [this](const Failure&) { setState(OrgSellingSettings{}); });
}

const Provider<OrgSellingSettingsNotifier> orgSellingSettingsProvider{
    [](Scope& scope) {
      return std::make_shared<OrgSellingSettingsNotifier>(scope.read(sessionProvider),
                                                          scope.read(db::appDatabaseProvider));
    },
    "orgSellingSettingsProvider"};

}  // namespace morvia
