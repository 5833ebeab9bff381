/*
 * Saves a selling setting in two steps: the whole settings entity goes to the server, then the
 * value from its answer goes to the local row. The second step is chained on the first, so a
 * refused server call leaves the row untouched. OrgSellsWriter also queues its saves on lane_,
 * while PosLayoutWriter sends each one at once. Both hand back the entity the server answered, not
 * the one they sent.
 */
#include "features/settings/data/org_selling_writers.h"

#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"
#include "features/settings/data/settings_repository_impl.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

// Writes one column of the organisation's existing emitter row, then gives `stored`.
template <class Write>
Future<OrgSettingsEntity> storedLocally(QObject* context, const QString& orgId, const OrgSettingsEntity& stored,
                                         Write write) {
  // Without an organisation there is no row to address, so the save succeeds with the server's
  // answer and `write` is never called.
  if (orgId.isEmpty()) return readyFuture(stored);
  // The number the write gives is dropped, so its value doesn't affect the result; a failed write
  // still fails the future.
  return thenOnUi(attempt(write), context, [stored](qint64) { return stored; });
}

}  // namespace

// The lane starts as a finished future, so the first save has nothing to wait for.
OrgSellsWriter::OrgSellsWriter(GetOrgSettings getOrgSettings, UpdateOrgSettings updateOrgSettings,
                               std::shared_ptr<db::AppDatabase> database)
    : getOrgSettings_(std::move(getOrgSettings)),
      updateOrgSettings_(std::move(updateOrgSettings)),
      database_(std::move(database)),
      lane_(readyFuture()) {}

// Queues a write behind the lane. With saves A and B made in a row, B contacts the server only
// after A's server call and local write have both settled. The order holds within one writer
// object, so callers must share it.
Future<OrgSettingsEntity> OrgSellsWriter::save(const QString& orgId, OrgSells sells,
                                                std::optional<OrgSettingsEntity> base) {
  QFuture<OrgSettingsEntity> run = thenOnUi(lane_, this, [this, orgId, sells, base] { return write(orgId, sells, base); });
  // The caller gets the failure through `run`; the lane only goes on to the next save.
  lane_ = recoverOnUi(thenOnUi(run, this, [](const OrgSettingsEntity&) {}), this, [](const Failure&) {});
  return run;
}

Future<OrgSettingsEntity> OrgSellsWriter::write(const QString& orgId, OrgSells sells,
                                                 std::optional<OrgSettingsEntity> base) {
  // The read happens when this write's turn comes, so it sees what earlier queued saves stored. A
  // given base is used as it was at the call.
  QFuture<OrgSettingsEntity> current =
      base ? readyFuture(*base) : attempt([this] { return getOrgSettings_.call(); });
  return thenOnUi(
      thenOnUi(current, this,
               [this, sells](OrgSettingsEntity settings) {
                 settings.sells = sells;
                 return attempt([&] { return updateOrgSettings_.call(settings); });
               }),
      this, [this, orgId, sells](const OrgSettingsEntity& stored) {
        // The server's value wins over the requested one; `sells` fills in only when the answer
        // carries none.
        const QString name = orgSellsName(stored.sells.value_or(sells));
        return storedLocally(this, orgId, stored,
                             [&] { return database_->siiEmisorConfigDao().setSells(orgId, name); });
      });
}

PosLayoutWriter::PosLayoutWriter(UpdateOrgSettings updateOrgSettings, std::shared_ptr<db::AppDatabase> database)
    : updateOrgSettings_(std::move(updateOrgSettings)), database_(std::move(database)) {}

// Needs a base from the caller, since this class has no means of reading the settings. The base is
// copied and only its layout changed, so the other settings go back to the server as the caller
// had them.
Future<OrgSettingsEntity> PosLayoutWriter::save(const QString& orgId, PosLayout layout, const OrgSettingsEntity& base) {
  OrgSettingsEntity settings = base;
  settings.posLayout = layout;
  return thenOnUi(attempt([&] { return updateOrgSettings_.call(settings); }), this,
                  [this, orgId, layout](const OrgSettingsEntity& stored) {
                    const QString name = posLayoutName(stored.posLayout.value_or(layout));
                    return storedLocally(this, orgId, stored,
                                         [&] { return database_->siiEmisorConfigDao().setPosLayout(orgId, name); });
                  });
}

// The use cases are copied into the writer, while the database is shared. Reading the writer
// through this provider is what lets screens share one lane.
const Provider<OrgSellsWriter> orgSellsWriterProvider{
    [](Scope& scope) {
      return std::make_shared<OrgSellsWriter>(*scope.read(getOrgSettingsProvider), *scope.read(updateOrgSettingsProvider),
                                              scope.read(db::appDatabaseProvider));
    },
    "orgSellsWriterProvider"};

const Provider<PosLayoutWriter> posLayoutWriterProvider{
    [](Scope& scope) {
      return std::make_shared<PosLayoutWriter>(*scope.read(updateOrgSettingsProvider),
                                               scope.read(db::appDatabaseProvider));
    },
    "posLayoutWriterProvider"};

}  // namespace morvia
