/*
 * Brings the emitter row's certificate columns in line with the server for one organisation. A
 * pull first clears the material of other organisations, then uses the saved watermark only if the
 * stored material still opens. An empty change list ends the pull. Otherwise the certificate list,
 * the device id and the signing material are fetched in turn, and the material is checked, sealed
 * and written to the row. The watermark is written last, so a failure on the way leaves the old
 * mark and the same changes are asked for again.
 */
#include "features/sync_engine/data/pull/cert_syncable.h"

#include "core/providers/clock.h"
#include "core/providers/future_steps.h"
#include "core/security/signing_material.h"
#include "core/security/signing_material_vault.h"
#include "core/utils/rut.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/device/data/datasources/device_info_local_datasource.h"
#include "features/dte/data/datasources/sii_exception.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "features/dte/data/signer/signing_material_check.h"
#include "features/sync_engine/data/stores/watermark_time.h"
#include "platform/preferences_service.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

// What one certificate pull learnt before writing.
struct CertPullState {
  // What the server reported since the watermark; it supplies the new mark and the outcome's
  // count, not the certificate that is stored.
  QList<SiiCertEntity> changes;
  // The full certificate list, fetched apart from the changes; an empty one means the local
  // material must go.
  QList<SiiCertEntity> certs;
  QString deviceId;
};

// Turns a calendar date into midnight UTC, so the stored instant does not depend on the machine's
// time zone: 2030-05-01 becomes 2030-05-01T00:00Z. A missing date stays missing.
std::optional<QDateTime> certValidity(const std::optional<QDate>& date) {
  if (!date) return std::nullopt;
  return QDateTime(*date, QTime(0, 0), Qt::UTC);
}

}  // namespace

// The watermark store is built from the preferences_ member because the parameter has already been
// moved from. This relies on preferences_ being declared before watermarks_ in the class.
CertSyncable::CertSyncable(std::shared_ptr<SiiGrpcDatasource> sii, std::shared_ptr<db::AppDatabase> database,
                           std::shared_ptr<SigningMaterialVault> vault,
                           std::shared_ptr<DeviceInfoLocalDatasource> deviceInfo, std::shared_ptr<Clock> clock,
                           std::shared_ptr<platform::PreferencesService> preferences)
    : sii_(std::move(sii)),
      database_(std::move(database)),
      vault_(std::move(vault)),
      deviceInfo_(std::move(deviceInfo)),
      clock_(std::move(clock)),
      preferences_(std::move(preferences)),
      watermarks_(*preferences_, QStringLiteral("sii_cert")) {}

Future<SyncOutcome> CertSyncable::pull(const QString& orgId) {
  auto& dao = database_->siiEmisorConfigDao();
  // Runs before the row is read, and whatever the server later answers, so another organisation's
  // material goes even when the fetch fails.
  QFuture<qint64> cleared = dao.clearMaterialExcept(orgId);
  auto row = thenOnUi(cleared, &context_, [&dao, orgId](qint64) { return dao.get(orgId); });
  auto opens = thenOnUi(row, &context_, [this, orgId](std::optional<db::SiiEmisorConfigData> current) {
    // No row and empty material both count as "does not open", which also spares the vault a call
    // with nothing to open.
    if (!current || current->certMaterialEnc.isEmpty()) return readyFuture(false);
    return vault_->canOpen(orgId, current->certMaterialEnc);
  });
  return thenOnUi(opens, &context_, [this, orgId](bool materialOpens) {
    // Material that is missing or no longer opens (a lost device key) asks for everything.
    const QString watermark = materialOpens ? watermarks_.read(orgId).value_or(QString()) : QString();
    return recoverOnUi(fetchAndStore(orgId, watermark), &context_, [this, orgId](const Failure& failure) {
      // The one failure that also erases the stored material: the server no longer accepts this
      // device. The outcome carries the server's message whether or not the erasing succeeds.
      if (failure.is<SiiDeviceNotAllowedException>()) {
        const QString message = failure.message();
        return recoverOnUi(thenOnUi(clearMaterial(orgId), &context_, [message] { return SyncOutcome::failure(message); }),
                           &context_, [message](const Failure&) { return SyncOutcome::failure(message); });
      }
      // Refused material is reported but nothing is cleared, so what was stored before stays in
      // use.
      if (failure.is<SigningMaterialRefused>()) return readyFuture(SyncOutcome::failure(failure.message()));
      if (SigningMaterialUnavailable::is(failure)) {
        return readyFuture(
            SyncOutcome::failure(QStringLiteral("No se pudo guardar el certificado en este equipo: ") + failure.message()));
      }
      if (failure.is<SiiException>()) return readyFuture(SyncOutcome::failure(failure.message()));
      return readyFuture(SyncOutcome::failure(QStringLiteral("Error inesperado al sincronizar el certificado.")));
    });
  });
}

// Runs the server calls and the write as a chain of steps, each started from the result of the one
// before. The shared state outlives this call because the steps capture it. An exception thrown in
// a step skips the later ones and reaches the recovery in pull.
Future<SyncOutcome> CertSyncable::fetchAndStore(const QString& orgId, const QString& watermark) {
  auto state = std::make_shared<CertPullState>();
  auto changes = attempt([&] { return sii_->listCertsSync(watermark); });
  return thenOnUi(changes, &context_, [this, orgId, state](QList<SiiCertEntity> received) -> Future<SyncOutcome> {
    if (received.isEmpty()) return readyFuture(SyncOutcome::success(0));
    state->changes = std::move(received);
    auto certs = thenOnUi(sii_->listCerts(), &context_, [this, state](QList<SiiCertEntity> list) {
      state->certs = std::move(list);
      return deviceInfo_->load();
    });
    auto material = thenOnUi(certs, &context_, [this, state](std::optional<DeviceInfoEntity> device) {
      // Tested before the device id, so a terminal that is not registered can still have its
      // material cleared when the organisation has no certificates left.
      if (state->certs.isEmpty()) return readyFuture(std::optional<SigningMaterialDto>());
      if (!device || device->id.isEmpty())
        throw Failure(QStringLiteral("Terminal sin registrar: no se pudo obtener el certificado."));
      state->deviceId = device->id;
      return sii_->getSigningMaterial(device->id);
    });
    auto stored = thenOnUi(material, &context_, [this, orgId, state](std::optional<SigningMaterialDto> dto) -> Future<void> {
      if (!dto) return clearMaterial(orgId);
      // The first certificate stands in when no id equals certId. Calling front() is valid here
      // because material is requested only for a non-empty list.
      SiiCertEntity chosen = state->certs.front();
      for (const auto& cert : state->certs) {
        if (cert.id == dto->certId) {
          chosen = cert;
          break;
        }
      }
      // Checked and sealed before anything is written: material that cannot sign, or a
      // sealing failure, leaves the working material in place.
      const SigningMaterial material{dto->certPfxB64, dto->certPassword};
      auto checked = checkSigningMaterial(material.pfxB64, material.password, clock_->now());
      auto sealed = thenOnUi(checked, &context_, [this, orgId, material](const std::optional<QString>& problem) {
        // Throwing here keeps the seal and the upsert from running.
        if (problem) throw SigningMaterialRefused(*problem);
        return vault_->seal(orgId, material);
      });
      return thenOnUi(sealed, &context_, [this, orgId, chosen](QString text) {
        return database_->siiEmisorConfigDao().upsert(db::SiiEmisorConfigCompanion{
            .orgId = orgId,
            .certMaterialEnc = text,
            .certHolderName = chosen.holderName,
            .certHolderRut = normalizeRut(chosen.holderRut),
            .certValidFrom = certValidity(chosen.validFrom),
            .certValidUntil = certValidity(chosen.validUntil),
            .updatedAt = clock_->now()});
      });
    });
    return thenOnUi(stored, &context_, [this, orgId, state] {
      std::optional<QDateTime> newest;
      for (const auto& change : state->changes) {
        // Keeps the latest change time, whatever the order of the list. Changes without a time are
        // skipped, and if none has one the old mark stays.
        if (change.updatedAt && (!newest || *change.updatedAt > *newest)) newest = change.updatedAt;
      }
      if (newest) {
        WatermarkTime mark;
        mark.zoned = true;
        // QDateTime counts milliseconds and the mark holds microseconds, so 1,500 ms becomes
        // 1,500,000 µs.
        mark.instant = std::chrono::sys_time<std::chrono::microseconds>(
            std::chrono::milliseconds(newest->toMSecsSinceEpoch()));
        watermarks_.write(orgId, mark.toText());
      }
      return SyncOutcome::success(static_cast<int>(state->changes.size()));
    });
  });
}

// Overwrites the certificate fields with blanks rather than deleting the row. The empty material
// makes the next pull ignore the saved watermark and ask for everything.
Future<void> CertSyncable::clearMaterial(const QString& orgId) {
  return database_->siiEmisorConfigDao().upsert(db::SiiEmisorConfigCompanion{.orgId = orgId,
                                                                             .certMaterialEnc = QString(),
                                                                             .certHolderName = QString(),
                                                                             .certHolderRut = QString(),
                                                                             .certValidFrom = std::nullopt,
                                                                             .certValidUntil = std::nullopt,
                                                                             .updatedAt = clock_->now()});
}

}  // namespace morvia
