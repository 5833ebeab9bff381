/*
 * Copies the organisation's settings from the server into its local emitter row. A pull reads the
 * row to choose between an incremental and a full request, converts the answer into a row and a
 * server time, upserts the row and then saves that time as the next watermark. An answer marked as
 * unchanged writes nothing and counts as a success with zero items.
 */
#include "features/sync_engine/data/pull/org_config_syncable.h"

#include "core/grpc/clients/organization_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/providers/clock.h"
#include "core/providers/future_steps.h"
#include "core/session/api_clients.h"
#include "core/utils/rut.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/settings/data/settings_exception.h"
#include "features/sync_engine/data/stores/watermark_time.h"
#include "platform/preferences_service.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

// The row to write and the server's own change time travel together, because the time may become
// the watermark only after the row is stored.
struct OrgConfigAnswer {
  db::SiiEmisorConfigCompanion row;
  std::optional<WatermarkTime> updatedAt;
};

QString orgConfigText(const std::string& s) { return QString::fromStdString(s); }

// Builds the row from the message, with the tax id normalised. The scale encoding is reduced to
// two values: "weight" stays, and anything else, an empty text included, becomes "price". The row
// is stamped with the local time passed in, while the server's time is parsed separately for the
// watermark.
OrgConfigAnswer orgConfigAnswerOf(const organization::OrgConfigData& config, const QString& orgId,
                                  const QDateTime& now) {
  const auto& s = config.settings();
  OrgConfigAnswer answer;
  answer.row = db::SiiEmisorConfigCompanion{
      .orgId = orgId,
      .rutEmisor = normalizeRut(orgConfigText(config.tax_id())),
      .razonSocial = orgConfigText(s.razon_social()),
      .giroEmis = orgConfigText(s.acteco_desc()),
      .actecoCode = orgConfigText(s.acteco_code()),
      .dirOrigen = orgConfigText(s.dir_origen()),
      .cmnaOrigen = orgConfigText(s.cmna_origen()),
      .ciudadOrigen = orgConfigText(s.ciudad_origen()),
      .cdgSiiSucur = orgConfigText(s.cdg_sii_sucur()),
      .fono = orgConfigText(s.fono()),
      .email = orgConfigText(s.email()),
      .taxRatePct = s.tax_rate_pct(),
      .nroResol = qint64(s.nro_resol()),
      .fchResol = orgConfigText(s.fch_resol()),
      .sells = orgConfigText(s.sells()),
      .scaleEncoding = s.scale_encoding() == "weight" ? QStringLiteral("weight") : QStringLiteral("price"),
      .posLayout = orgConfigText(s.pos_layout()),
      .updatedAt = now};
  answer.updatedAt = parseWatermarkTime(orgConfigText(config.updated_at()));
  return answer;
}

}  // namespace

// As the parameter is moved into preferences_, the watermark store must be built from the member,
// which has to be declared before watermarks_.
OrgConfigSyncable::OrgConfigSyncable(std::shared_ptr<const ApiClients> clients,
                                     std::shared_ptr<db::AppDatabase> database, std::shared_ptr<Clock> clock,
                                     std::shared_ptr<platform::PreferencesService> preferences)
    : clients_(std::move(clients)),
      database_(std::move(database)),
      clock_(std::move(clock)),
      preferences_(std::move(preferences)),
      watermarks_(*preferences_, QStringLiteral("org_config")) {}

// The mark is read up front and carried into the callback. It is used only if the row proves to be
// filled; an empty last_updated_at asks for the whole configuration. For example, a saved mark is
// ignored when the row exists but its posLayout is empty.
Future<SyncOutcome> OrgConfigSyncable::pull(const QString& orgId) {
  const std::optional<QString> stored = watermarks_.read(orgId);
  return thenOnUi(database_->siiEmisorConfigDao().get(orgId), &context_,
                  [this, orgId, stored](std::optional<db::SiiEmisorConfigData> row) {
                    // A row whose selling settings were never filled asks for everything.
                    const bool full = !row || row->sells.isEmpty() || row->scaleEncoding.isEmpty() ||
                                      row->posLayout.isEmpty();
                    // A server answer that leaves sells or pos_layout empty is stored that way, so
                    // the following pull is a full one again.
                    organization::GetOrgConfigSyncRequest request;
                    request.set_last_updated_at(full ? std::string() : stored.value_or(QString()).toStdString());
                    // Taken once here and captured by value, so the conversion needs no access to
                    // this object or its clock.
                    const QDateTime now = clock_->now();
                    QFuture<std::optional<OrgConfigAnswer>> fetched = attempt([&] {
                      return mappedCall(clients_->make<OrganizationServiceClient>().getOrgConfigSync(request),
                                        &throwSettingsFailure,
                                        [orgId, now](const organization::GetOrgConfigSyncResponse& answer) {
                                          // An unchanged answer becomes an empty optional, and its
                                          // config is never read; otherwise its blank fields could
                                          // overwrite good settings.
                                          if (!answer.changed()) return std::optional<OrgConfigAnswer>();
                                          return std::optional<OrgConfigAnswer>(
                                              orgConfigAnswerOf(answer.config(), orgId, now));
                                        });
                    });
                    QFuture<SyncOutcome> applied = thenOnUi(
                        fetched, &context_, [this, orgId](std::optional<OrgConfigAnswer> answer) -> Future<SyncOutcome> {
                          if (!answer) return readyFuture(SyncOutcome::success(0));
                          const auto updatedAt = answer->updatedAt;
                          // The mark is written only once the upsert has succeeded. In the other
                          // order, a failed write would leave the mark ahead of the row and the
                          // change would not be asked for again.
                          return thenOnUi(database_->siiEmisorConfigDao().upsert(answer->row), &context_,
                                          [this, orgId, updatedAt] {
                                            // With no usable server time the old mark is kept, so
                                            // the next pull asks from the same point.
                                            if (updatedAt) watermarks_.write(orgId, updatedAt->toText());
                                            return SyncOutcome::success(1);
                                          });
                        });
                    // Covers both the request and the write. A SettingsException passes its own
                    // message on; other failures, such as one from the database, get the fixed
                    // text.
                    return recoverOnUi(applied, &context_, [](const Failure& failure) {
                      return SyncOutcome::failure(failure.is<SettingsException>()
                                                      ? failure.message()
                                                      : QStringLiteral("Error inesperado al sincronizar la config del emisor."));
                    });
                  });
}

}  // namespace morvia
