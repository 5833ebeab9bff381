/*
 * Keeps the terminal supplied with folio blocks per document type and environment. ensureFoliosFor
 * looks for a local active lease, then for leases the server already holds for this device, and
 * only then leases a new block; maybeRecharge adds a reserve block when the active one runs low.
 * Blocks from either source pass cafProblem before they are stored. Expected refusals travel as a
 * FolioCheck with a text for the user, while failures that are not SiiException, such as most
 * database ones, reach the caller as failures.
 */
#include "features/dte/data/services/folio_orchestrator_impl.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/daos/parameters_dao.h"
#include "database/daos/tax_document_daos.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "features/dte/data/services/terminal_signing_check.h"
#include "features/dte/domain/caf_check.h"

namespace morvia {

namespace {

const QString kNoSession = QStringLiteral("Sesión o dispositivo no disponibles.");
const QString kFolioTag = QStringLiteral("print");

void folioLog(const QString& line) { AppLogger::info(kFolioTag, line); }

FolioCheck folioOk() { return FolioCheck{true, false, std::nullopt}; }
// `offline` is set only when the server could not be reached, so callers can tell that case from a
// refusal.
FolioCheck folioFailure(const QString& text, bool offline = false) { return FolioCheck{false, offline, text}; }

}  // namespace

// Gives an empty string when there is no organization or no emitter row; the lease checks then
// receive that empty RUT as the expected one.
Future<QString> FolioOrchestratorImpl::emitterRut() {
  const auto org = c_.orgId();
  if (!org) return readyFuture(QString());
  return thenOnUi(c_.database->siiEmisorConfigDao().get(*org), this,
                  [](const std::optional<db::SiiEmisorConfigData>& row) { return row ? row->rutEmisor : QString(); });
}

FolioOrchestratorImpl::FolioOrchestratorImpl(DteContext context, QObject* parent)
    : QObject(parent), c_(std::move(context)) {}

// Second line of the refusals below, naming type and environment. Any environment other than
// "development" reads as producción.
QString FolioOrchestratorImpl::contextLabel(int dteCode, const QString& environment) {
  return QStringLiteral("DTE %1, ambiente %2.")
      .arg(dteCode)
      .arg(environment == QLatin1String("development") ? QStringLiteral("certificación") : QStringLiteral("producción"));
}

// True once at least 90 % of the block is used and fewer than two blocks still have folios. For a
// block 1 to 100, next 91 gives 90 * 100 >= 100 * 90, so it recharges; next 90 gives 8900 against
// 9000 and does not. Multiplying instead of dividing keeps the integer comparison exact for small
// blocks, and the block count stops a new lease at each sale once a reserve exists.
bool FolioOrchestratorImpl::wantsRecharge(qint64 start, qint64 end, qint64 next, qint64 blocksWithFolios) {
  return (next - start) * 100 >= (end - start + 1) * 90 && blocksWithFolios < 2;
}

Future<bool> FolioOrchestratorImpl::hasFolios(int dteCode, const QString& environment) {
  return thenOnUi(c_.database->siiFolioDao().activeLease(dteCode, environment), this,
                  [](const std::optional<db::SiiFolioLease>& lease) { return lease.has_value(); });
}

// Goes from the cheapest source to the most costly: local lease, the server's leases for this
// device, a new block. Each step runs only if the one before left no folios, so a terminal with
// folios never calls the server here.
Future<FolioCheck> FolioOrchestratorImpl::ensureFoliosFor(int dteCode) {
  // The session is read when the process starts; the terminal's record may still be loading.
  return thenOnUi(c_.device->future(), this, [this, dteCode](std::optional<DeviceInfoEntity> terminal) {
    const auto org = c_.orgId();
    if (!org || !terminal || terminal->id.isEmpty()) return readyFuture(folioFailure(kNoSession));
    const QString environment = DteContext::environmentOf(terminal);
    const QString deviceId = terminal->id;
    return thenOnUi(hasFolios(dteCode, environment), this, [=, this](bool has) {
      if (has) return readyFuture(folioOk());
      return thenOnUi(restoreFromBackend(deviceId, environment, dteCode), this, [=, this] {
        // Asked again because the restore reports nothing: the server may have been out of reach,
        // listed no lease of this type, or listed only ones that were rejected.
        return thenOnUi(hasFolios(dteCode, environment), this, [=, this](bool restored) {
          if (restored) return readyFuture(folioOk());
          folioLog(QStringLiteral("FolioOrchestrator: sin lease local para dte %1 (%2), arrendando…").arg(dteCode).arg(environment));
          return leaseBlock(dteCode, true, environment);
        });
      });
    });
  });
}

// `active` is true for a block needed now and false for a reserve. The terminal is read as it
// stands, without waiting for it to load, so a call made too early answers kNoSession;
// ensureFoliosFor waits first.
Future<FolioCheck> FolioOrchestratorImpl::leaseBlock(int dteCode, bool active, const QString& environment) {
  const auto org = c_.orgId();
  const auto terminal = c_.terminal();
  if (!org || !terminal || terminal->id.isEmpty()) return readyFuture(folioFailure(kNoSession));
  const QString deviceId = terminal->id;
  // Folios leased to a terminal that cannot sign would sit unused on it while the
  // server counts them as taken.
  auto problem = certificateProblem(c_.database, c_.vault, *org, this);
  return thenOnUi(problem, this, [=, this](const std::optional<QString>& cannotSign) -> Future<FolioCheck> {
    if (cannotSign) {
      folioLog(QStringLiteral("FolioOrchestrator: sin arrendar dte %1 (%2): %3").arg(dteCode).arg(environment, *cannotSign));
      FolioCheck refused = folioFailure(*cannotSign + QLatin1Char('\n') + contextLabel(dteCode, environment));
      // Marks a refusal caused by the terminal's own certificate, decided before any folio is
      // asked of the server.
      refused.cannotSign = true;
      return readyFuture(refused);
    }
    return leaseSigned(dteCode, active, environment, deviceId);
  });
}

Future<FolioCheck> FolioOrchestratorImpl::leaseSigned(int dteCode, bool active, const QString& environment,
                                                       const QString& deviceId) {
  // The RUT and the block size are both read before the server is called, so a database failure
  // here happens while no folios have been taken.
  auto sized = thenOnUi(emitterRut(), this, [this](QString rut) {
    return thenOnUi(c_.database->parametersDao().getDefaultLeaseSize(), this,
                    [rut](qint64 size) { return std::pair<QString, qint64>(rut, size); });
  });
  return thenOnUi(sized, this, [=, this](const std::pair<QString, qint64>& rutAndSize) {
    const QString rut = rutAndSize.first;
    const qint64 size = rutAndSize.second;
    auto leased = thenOnUi(
        c_.sii->leaseFolios(deviceId, dteCode, size, environment), this,
        [=, this](const LeasedFolios& lease) -> Future<FolioCheck> {
          // A CAF that cannot sign the lease's folios is not kept: each of them would be
          // refused by the signer after it was taken.
          const CafLease expected{lease.dteCode, lease.leaseStart, lease.leaseEnd, rut};
          std::optional<QString> problem = cafProblem(lease.cafB64, expected);
          // The check above compares the CAF with the lease's own type, so a consistent lease of
          // another type passes it. One of type 33 answered to a request for 61 is stopped only
          // here.
          if (!problem && lease.dteCode != dteCode)
            problem = QStringLiteral("el arriendo es del tipo %1 y no del %2").arg(lease.dteCode).arg(dteCode);
          if (problem) {
            const QString refusal = cafRefusal(expected, *problem);
            folioLog(QStringLiteral("FolioOrchestrator: lease %1 rechazado: %2").arg(lease.leaseId, refusal));
            return readyFuture(folioFailure(refusal + QLatin1Char('\n') + contextLabel(dteCode, environment)));
          }
          db::NewFolioLease row;
          // The server's lease id is also the local id, here and in restoreFromBackend, so both
          // ways of storing a lease refer to it by the same key.
          row.id = lease.leaseId;
          row.dteCode = lease.dteCode;
          row.environment = environment;  // the answer's own environment is not trusted
          row.cafB64 = lease.cafB64;
          row.leaseStart = lease.leaseStart;
          row.leaseEnd = lease.leaseEnd;
          row.active = active;
          // By now the server has leased the block, so a failed save is logged with the lease id
          // and answered as a plain refusal without the offline mark. The next ensureFoliosFor
          // asks the server for this device's leases before leasing another block.
          return thenOnUi(
              c_.database->siiFolioDao().saveLease(row), this, [] { return folioOk(); },
              [leaseId = lease.leaseId, dteCode](const Failure& f) {
                AppLogger::error(QStringLiteral("FolioOrchestrator"),
                                 QStringLiteral("FolioOrchestrator: lease %1 (dte %2) arrendado en el backend pero "
                                                "saveLease local falló: %3")
                                     .arg(leaseId)
                                     .arg(dteCode)
                                     .arg(f.detail().isEmpty() ? f.message() : f.detail()));
                return folioFailure(
                    QStringLiteral("El folio se arrendó pero no se pudo guardar en el terminal."));
              });
        });
    // Only server failures become an answer; anything else, such as a failed read of the block
    // size, is thrown again.
    return recoverOnUi(leased, this, [=](const Failure& f) -> FolioCheck {
      if (!f.is<SiiException>()) throw f;
      folioLog(QStringLiteral("FolioOrchestrator: leaseFolios dte %1 (%2) falló: %3").arg(dteCode).arg(environment, f.message()));
      // No connection and no answer in time count as offline; a server that answered with an error
      // does not.
      const bool offline = f.callFailure() == CallFailure::Unavailable || f.callFailure() == CallFailure::Timeout;
      return folioFailure(f.message() + QLatin1Char('\n') + contextLabel(dteCode, environment), offline);
    });
  });
}

// Does nothing without an active lease, since getting the first block is the work of
// ensureFoliosFor. The new block is stored as inactive, so the current one keeps being used.
Future<void> FolioOrchestratorImpl::maybeRecharge(int dteCode) {
  const QString environment = DteContext::environmentOf(c_.terminal());
  auto& dao = c_.database->siiFolioDao();
  return thenOnUi(dao.activeLease(dteCode, environment), this,
                  [=, this, &dao](const std::optional<db::SiiFolioLease>& lease) -> Future<void> {
                    if (!lease) return readyFuture();
                    return thenOnUi(dao.blocksWithFoliosCount(dteCode, environment), this,
                                    [=, this](qint64 blocks) -> Future<void> {
                                      if (!wantsRecharge(lease->leaseStart, lease->leaseEnd, lease->nextNum, blocks))
                                        return readyFuture();
                                      // The outcome is dropped: a refused recharge is logged by
                                      // the lease steps and does not disturb the caller, as the
                                      // active block may still have folios.
                                      return thenOnUi(leaseBlock(dteCode, false, environment), this,
                                                      [](const FolioCheck&) {});
                                    });
                  });
}

// Copies the leases the server lists for this device into the local table. With a `dteCode` only
// that type is restored; with none, all types are.
Future<void> FolioOrchestratorImpl::restoreFromBackend(const QString& deviceId, const QString& environment,
                                                        std::optional<int> dteCode) {
  using Leases = std::optional<QList<DeviceLeaseDto>>;
  auto listed = thenOnUi(
      c_.sii->listDeviceLeases(deviceId, environment), this, [](QList<DeviceLeaseDto> leases) { return Leases(leases); },
      [](const Failure& f) -> Leases {
        // No value means the server gave no list, and the local table is then left untouched. An
        // empty list is different: it still goes through the write below and its flag step.
        if (f.is<SiiException>()) return std::nullopt;  // the ensure step then leases
        throw f;
      });
  auto withRut = thenOnUi(listed, this, [this](const Leases& leases) {
    return thenOnUi(emitterRut(), this, [leases](QString rut) { return std::pair<Leases, QString>(leases, rut); });
  });
  using LeasesAndRut = std::pair<Leases, QString>;
  return thenOnUi(withRut, this, [this, environment, dteCode](const LeasesAndRut& answer) -> Future<void> {
    const Leases& leases = answer.first;
    const QString& rut = answer.second;
    if (!leases) return readyFuture();
    QList<db::RestoredFolioLease> rows;
    for (const DeviceLeaseDto& l : *leases) {
      if (dteCode && l.dteCode != *dteCode) continue;
      const CafLease expected{l.dteCode, l.leaseStart, l.leaseEnd, rut};
      // A lease whose CAF does not fit is skipped alone, and the others in the list are still
      // restored.
      if (const auto problem = cafProblem(l.cafB64, expected)) {
        folioLog(QStringLiteral("FolioOrchestrator: lease %1 rechazado: %2")
                     .arg(l.leaseId, cafRefusal(expected, *problem)));
        continue;
      }
      rows.push_back({l.leaseId, l.dteCode, environment, l.cafB64, l.leaseStart, l.leaseEnd, l.nextFolio});
    }
    const QDateTime now = c_.database->now();
    // The stored next folio wins when it is further on: folios sold offline since the
    // server last heard of them are never handed out again.
    return c_.database->write({QStringLiteral("sii_folio_leases")}, [rows, now](db::SqliteConnection& c) {
      for (const db::RestoredFolioLease& row : rows) {
        // Caught row by row, so one lease that cannot be stored does not keep the rest from being
        // restored.
        try {
          db::SiiFolioDao::saveRestoredLease(c, row, now);
        } catch (const std::exception& e) {
          AppLogger::error(QStringLiteral("FolioOrchestrator"),
                           QStringLiteral("FolioOrchestrator: rehidratar lease %1 falló: %2")
                               .arg(row.id, QString::fromLocal8Bit(e.what())));
        }
      }
      // Runs after all rows, because it has to see the table with the restored leases already in
      // it.
      db::SiiFolioDao::normalizeActiveFlags(c);
    });
  });
}

// Restores every document type at once and leases nothing new. Without an organization or a
// terminal id it ends quietly, as there is nobody to answer with a refusal.
Future<void> FolioOrchestratorImpl::restoreLeases() {
  return thenOnUi(c_.device->future(), this, [this](std::optional<DeviceInfoEntity> terminal) -> Future<void> {
    if (!c_.orgId() || !terminal || terminal->id.isEmpty()) return readyFuture();
    return restoreFromBackend(terminal->id, DteContext::environmentOf(terminal), std::nullopt);
  });
}

}  // namespace morvia
