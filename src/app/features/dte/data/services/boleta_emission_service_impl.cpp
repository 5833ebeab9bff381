#include "features/dte/data/services/boleta_emission_service_impl.h"

#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/private_files.h"
#include "core/providers/future_steps.h"
#include "core/security/signing_material_vault.h"
#include "core/utils/codes.h"
#include "core/utils/latin1_text.h"
#include "core/utils/money.h"
#include "database/app_database.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/tax_document_daos.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "features/dte/data/services/terminal_signing_check.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "platform/background_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>

namespace morvia {

namespace {

constexpr int kBoleta = 39;
const QString kBoletaTag = QStringLiteral("print");

QString configIncomplete() { return QStringLiteral("Configuración SII incompleta (emisor o certificado)."); }

bool configReady(const db::SiiEmisorConfigData& e) { return !e.rutEmisor.isEmpty() && !e.certMaterialEnc.isEmpty(); }

QString copiesFolder(const QString& base) {
  const QString documents = base.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : base;
  return documents + QStringLiteral("/out/dte");
}

// Writes the copy of a signed boleta, once per folio. A copy of an issued row already
// on disk (left by a run killed before it was marked) is kept and its path returned;
// a fresh signing (`fresh`) replaces whatever copy of its folio is there, since that
// folio was never taken and such a copy is one whose commit never happened. The copies
// hold customers' sales: folders 0700, files 0600. Throws on failure. Runs on a worker
// thread.
QString writeCopy(const QString& base, qint64 folio, const QString& xml, qint64 seconds, bool fresh) {
  static QMutex oneWriterAtATime;
  const QMutexLocker lock(&oneWriterAtATime);
  const QString folder = copiesFolder(base);
  // "out" and "out/dte" are the program's own; the documents folder above is the user's.
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) throw Failure(QStringLiteral("no se pudo crear ") + folder);
  makePrivateFolder(QFileInfo(folder).absolutePath());
  makePrivateFolder(folder);
  const QStringList existing =
      QDir(folder).entryList({QStringLiteral("39_%1_*.xml").arg(folio)}, QDir::Files, QDir::Name);
  if (fresh) {
    for (const QString& name : existing) QFile::remove(QDir(folder).filePath(name));
  } else if (!existing.isEmpty()) {
    return QDir(folder).filePath(existing.first());
  }
  const QString path = folder + QStringLiteral("/39_%1_%2.xml").arg(folio).arg(seconds);
  // The signed bytes are those of the encoding the document declares: a copy in any
  // other encoding would no longer verify once it holds a letter such as "ñ".
  const bool latin1 = xml.left(80).contains(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(latin1 ? xml.toLatin1() : xml.toUtf8()) < 0 || !file.commit())
    throw Failure(file.errorString());
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return path;
}

// The folios whose copy is on disk ("39_<folio>_<seconds>.xml"), read in one listing.
QSet<qint64> foliosOnDisk(const QString& base) {
  QSet<qint64> folios;
  for (const QString& name : QDir(copiesFolder(base)).entryList({QStringLiteral("39_*_*.xml")}, QDir::Files)) {
    bool ok = false;
    const qint64 folio = name.section(QLatin1Char('_'), 1, 1).toLongLong(&ok);
    if (ok) folios.insert(folio);
  }
  return folios;
}

// Removes the copies of these folios; runs on a worker thread.
void removeCopies(const QString& base, const QSet<qint64>& folios) {
  const QDir folder(copiesFolder(base));
  for (const qint64 folio : folios)
    for (const QString& name : folder.entryList({QStringLiteral("39_%1_*.xml").arg(folio)}, QDir::Files))
      QFile::remove(folder.filePath(name));
}

}  // namespace

BoletaEmissionServiceImpl::BoletaEmissionServiceImpl(DteContext context, std::shared_ptr<FolioOrchestrator> folios,
                                                     QObject* parent)
    : QObject(parent), c_(std::move(context)), folios_(std::move(folios)) {}

QString BoletaEmissionServiceImpl::materialError(const QString& reason) {
  return QStringLiteral("Firma no disponible en este equipo (") + reason +
         QStringLiteral("). Sincroniza con red para recuperar el certificado.");
}

BoletaDetalle BoletaEmissionServiceImpl::toDetalle(const db::LocalSaleItem& item) {
  BoletaDetalle d;
  const bool weighed = item.weightQty && *item.weightQty > 0;
  const bool service = item.serviceId && !item.serviceId->isEmpty();
  d.nombre = toLatin1Text(service ? item.serviceName.value_or(QString()) : item.productName);
  d.cantidad = weighed ? DteNumber::ofReal(*item.weightQty) : DteNumber::ofInteger(item.quantity);
  d.precio = centsToPesos(item.unitPriceCents);
  if (weighed) {
    const bool unit = item.weightUnit && !item.weightUnit->isEmpty();
    d.unidadMedida = unit ? toLatin1Text(*item.weightUnit) : QStringLiteral("KG");
  } else {
    d.unidadMedida = QStringLiteral("UN");
  }
  d.descuentoMonto = centsToPesos(item.manualDiscountCents + item.promoDiscountCents);
  d.indExe = item.isTaxExempt ? 1 : 0;
  return d;
}

Future<void> BoletaEmissionServiceImpl::record(const QString& saleId, const QString& text) {
  const QDateTime now = c_.database->now();
  return c_.database->write({QStringLiteral("sii_dte_local")}, [saleId, text, now](db::SqliteConnection& c) {
    db::SiiDteLocalDao::insertPending(c, saleId, now);
    db::SiiDteLocalDao::setError(c, saleId, text);
  });
}

Future<BoletaEmissionResult> BoletaEmissionServiceImpl::emitForSale(const QString& saleId) {
  return thenOnUi(attempt(saleId), this, [this, saleId] {
    return thenOnUi(c_.database->siiDteLocalDao().get(saleId), this, [](const std::optional<db::SiiDteLocalData>& row) {
      const bool issued = row && row->status == QLatin1String("issued") && row->folio;
      if (issued || !row) return BoletaEmissionResult{issued, QString(), false};
      return BoletaEmissionResult{false, row->lastError.value_or(QString()), row->refusals > 0};
    });
  });
}

Future<void> BoletaEmissionServiceImpl::recordConfigProblem(const QString& saleId,
                                                              const std::optional<db::SiiEmisorConfigData>& emisor) {
  // No stored certificate because the keychain cannot be reached is not a configuration
  // fault: the certificate would be stored the moment the keychain answers.
  if (emisor && !emisor->certMaterialEnc.isEmpty()) return record(saleId, configIncomplete());
  auto cause = thenOnUi(
      c_.vault->checkKeyStore(), this, [] { return configIncomplete(); },
      [](const Failure& f) {
        if (!SigningKeychainUnreachable::is(f)) throw f;
        return keychainUnreachableMessage();
      });
  return thenOnUi(cause, this, [this, saleId](const QString& text) { return record(saleId, text); });
}

Future<void> BoletaEmissionServiceImpl::oneAtATime(std::function<Future<void>()> step) {
  // Steps that peek a folio, write its copy and commit, or clean copies, never overlap:
  // two signings would otherwise peek the same folio and name the same copy.
  auto previous = recoverOnUi(queue_, this, [](const Failure&) {});
  auto run = thenOnUi(previous, this, [step = std::move(step)] { return step(); });
  queue_ = run;
  return run;
}

Future<void> BoletaEmissionServiceImpl::attempt(const QString& saleId) {
  return oneAtATime([this, saleId] { return attemptNow(saleId); });
}

Future<void> BoletaEmissionServiceImpl::attemptNow(const QString& saleId) {
  const auto org = c_.orgId();
  if (!org) return record(saleId, QStringLiteral("Sin organización en sesión."));
  return thenOnUi(c_.database->siiDteLocalDao().get(saleId), this,
                  [this, saleId, org = *org](const std::optional<db::SiiDteLocalData>& row) -> Future<void> {
                    if (row && row->status == QLatin1String("issued") && row->folio) return readyFuture();
                    return thenOnUi(
                        c_.database->siiEmisorConfigDao().get(org), this,
                        [this, saleId, org](const std::optional<db::SiiEmisorConfigData>& emisor) -> Future<void> {
                          if (!emisor || !configReady(*emisor)) return recordConfigProblem(saleId, emisor);
                          try {
                            c_.signer->ensureOpen();
                          } catch (const SiiSignerUnavailable& e) {
                            return record(saleId, e.message());
                          }
                          return thenOnUi(
                              c_.vault->open(org, emisor->certMaterialEnc), this,
                              [this, saleId, emisor = *emisor](const SigningMaterial& material) {
                                return withMaterial(saleId, emisor, material);
                              },
                              [this, saleId](const Failure& f) -> Future<void> {
                                if (!SigningMaterialUnavailable::is(f)) throw f;
                                return record(saleId, signingMaterialProblem(f));
                              });
                        });
                  });
}

Future<void> BoletaEmissionServiceImpl::withMaterial(const QString& saleId, const db::SiiEmisorConfigData& emisor,
                                                      const SigningMaterial& material) {
  // The request is complete but for the folio before one is taken: whatever cannot
  // become a document is found without consuming a folio.
  return thenOnUi(
      c_.database->localSalesDao().getItemsForSale(saleId), this,
      [=, this](const QList<db::LocalSaleItem>& items) -> Future<void> {
        FirmarBoletaRequest request;
        request.certPfxB64 = material.pfxB64;
        request.certPassword = material.password;
        request.boleta.emisor = {emisor.rutEmisor,
                                 toLatin1Text(emisor.razonSocial),
                                 toLatin1Text(emisor.giroEmis),
                                 toLatin1Text(emisor.dirOrigen),
                                 toLatin1Text(emisor.cmnaOrigen),
                                 toLatin1Text(emisor.ciudadOrigen)};
        request.boleta.fchEmis = c_.clock->now().date().toString(QStringLiteral("yyyy-MM-dd"));
        for (const db::LocalSaleItem& item : items) request.boleta.detalle.push_back(toDetalle(item));
        const QString environment = DteContext::environmentOf(c_.terminal());
        return thenOnUi(c_.database->siiDteLocalDao().nextFolio(saleId, kBoleta, environment), this,
                        [=, this](const std::optional<db::AssignedFolio>& folio) mutable -> Future<void> {
                          if (!folio)
                            return record(saleId, QStringLiteral("Sin folios disponibles offline para DTE 39."));
                          request.cafB64 = folio->cafB64;
                          request.boleta.folio = folio->folio;
                          return sign(saleId, environment, request);
                        });
      });
}

Future<void> BoletaEmissionServiceImpl::sign(const QString& saleId, const QString& environment,
                                              FirmarBoletaRequest request) {
  // The folio is only peeked: nothing is taken until the one commit that issues the row,
  // so an attempt cut short signs the next time with the same folio.
  const qint64 folio = request.boleta.folio;
  auto signing = thenOnUi(
      c_.signer->signInBackground(request), this, [=, this](const BoletaSignResult& answer) -> Future<void> {
        if (!answer.succeeded())
          return c_.database->siiDteLocalDao().recordRefusal(
              saleId, environment, folio, answer.error.value_or(QStringLiteral("Error desconocido al firmar.")));
        return issue(saleId, environment, folio, *answer.dteXml);
      });
  return recoverOnUi(signing, this, [=, this](const Failure& f) {
    return record(saleId, QStringLiteral("Excepción al firmar: ") + f.message());
  });
}

Future<void> BoletaEmissionServiceImpl::issue(const QString& saleId, const QString& environment, qint64 folio,
                                               const QString& xml) {
  const QString base = c_.documentsFolder;  // empty: looked up on the worker thread
  const qint64 seconds = c_.clock->now().toSecsSinceEpoch();
  const qint64 internalCode = generateInternalCode();
  // The copy first, then one durable commit that takes the folio, issues the row and
  // records the copy as saved. A copy whose commit fails is removed here; one whose
  // commit never happened (the program died) is removed by the next outbox run.
  QFuture<QString> written =
      QtConcurrent::run(backgroundPool(), [base, folio, xml, seconds] { return writeCopy(base, folio, xml, seconds, true); });
  return thenOnUi(
      written, this,
      [=, this](const QString& path) {
        AppLogger::info(kBoletaTag, QStringLiteral("### DTE XML guardado en: ") + path);
        auto committed = c_.database->siiDteLocalDao().issueSigned(saleId, environment, folio, xml, internalCode, true);
        return recoverOnUi(committed, this, [path](const Failure& f) {
          QFile::remove(path);
          throw f;
        });
      },
      [=, this](const Failure& f) {
        // Without a copy the boleta is still issued; the next outbox run writes the copy.
        AppLogger::error(QStringLiteral("saveXmlToDisk"), QStringLiteral("### Error guardando DTE XML: ") + f.message());
        return c_.database->siiDteLocalDao().issueSigned(saleId, environment, folio, xml, internalCode, false);
      });
}

Future<void> BoletaEmissionServiceImpl::saveXmlToDisk(const QString& saleId, qint64 folio, const QString& xml) {
  const QString base = c_.documentsFolder;  // empty: looked up on the worker thread
  const qint64 seconds = c_.clock->now().toSecsSinceEpoch();
  QFuture<void> written = QtConcurrent::run(backgroundPool(), [base, folio, xml, seconds] {
    AppLogger::info(kBoletaTag,
                    QStringLiteral("### DTE XML guardado en: ") + writeCopy(base, folio, xml, seconds, false));
  });
  // Marked once the file is there: a copy lost with the program is written again by the
  // next outbox run.
  auto marked =
      thenOnUi(written, this, [this, saleId] { return c_.database->siiDteLocalDao().markXmlSaved({saleId}); });
  return recoverOnUi(marked, this, [](const Failure& f) {
    AppLogger::error(QStringLiteral("saveXmlToDisk"), QStringLiteral("### Error guardando DTE XML: ") + f.message());
  });
}

Future<void> BoletaEmissionServiceImpl::discardStrayCopies() {
  const QString base = c_.documentsFolder;
  auto onDisk = QtConcurrent::run(backgroundPool(), [base] { return foliosOnDisk(base); });
  return thenOnUi(onDisk, this, [this, base](const QSet<qint64>& present) -> Future<void> {
    if (present.isEmpty()) return readyFuture();
    return thenOnUi(c_.database->siiDteLocalDao().strayCopyFolios(present), this, [base](const QSet<qint64>& stray) {
      if (stray.isEmpty()) return;
      removeCopies(base, stray);
      AppLogger::info(kBoletaTag, QStringLiteral("### copias DTE sin emitir descartadas: %1").arg(stray.size()));
    });
  });
}

Future<void> BoletaEmissionServiceImpl::restoreCopies() {
  return thenOnUi(c_.database->siiDteLocalDao().unsavedCopies(), this, [this](const QList<db::SiiDteLocalData>& rows) {
    if (rows.isEmpty()) return readyFuture();
    const QString base = c_.documentsFolder;
    auto onDisk = QtConcurrent::run(backgroundPool(), [base] { return foliosOnDisk(base); });
    return thenOnUi(onDisk, this, [this, rows](const QSet<qint64>& present) {
      // Copies already on disk are only marked; the missing ones are written again.
      QStringList found;
      Future<void> chain = readyFuture();
      for (const db::SiiDteLocalData& row : rows) {
        if (present.contains(*row.folio)) {
          found << row.saleLocalId;
          continue;
        }
        const QString saleId = row.saleLocalId;
        const qint64 folio = *row.folio;
        const QString xml = *row.dteXml;
        chain = thenOnUi(chain, this, [=, this] { return saveXmlToDisk(saleId, folio, xml); });
      }
      if (found.isEmpty()) return chain;
      return thenOnUi(c_.database->siiDteLocalDao().markXmlSaved(found), this, [chain] { return chain; });
    });
  });
}

Future<void> BoletaEmissionServiceImpl::processPending() {
  auto cleaned = oneAtATime([this] { return discardStrayCopies(); });
  auto pending = thenOnUi(cleaned, this, [this] { return c_.database->siiDteLocalDao().pending(); });
  auto signed_ = thenOnUi(pending, this, [this](const QList<db::SiiDteLocalData>& rows) {
    QStringList due;
    for (const db::SiiDteLocalData& row : rows)
      if (row.refusals < kMaxAutomaticRefusals) due << row.saleLocalId;  // the others wait for a retry by hand
    // A sale charged when no folios could be leased (the emitter's material had not
    // arrived, say) left no block to sign it with: one is asked for first. Whatever it
    // answers, each row then records why it stays pending.
    QFuture<void> leased = readyFuture();
    if (!due.isEmpty() && folios_) {
      leased = thenOnUi(
          folios_->ensureFoliosFor(kBoleta), this,
          [](const FolioCheck& check) {
            if (!check.ok && check.error)
              AppLogger::info(kBoletaTag, QStringLiteral("### sin folios para pendientes: ") + *check.error);
          },
          [](const Failure& f) {
            AppLogger::info(kBoletaTag, QStringLiteral("### sin folios para pendientes: ") + f.message());
          });
    }
    // One after the other; an attempt that fails outright stops the run.
    Future<void> chain = leased;
    for (const QString& saleId : due) chain = thenOnUi(chain, this, [this, saleId] { return attempt(saleId); });
    return chain;
  });
  return thenOnUi(signed_, this, [this] { return restoreCopies(); });
}

Future<void> BoletaEmissionServiceImpl::reportPending() {
  if (!c_.orgId()) return readyFuture();
  return thenOnUi(c_.database->siiDteLocalDao().unreported(), this, [this](const QList<db::SiiDteLocalData>& rows) {
    QList<SiiDteReportItem> items;
    QStringList saleIds;
    const auto terminal = c_.terminal();
    if (!terminal || terminal->id.isEmpty()) return readyFuture();
    for (const db::SiiDteLocalData& row : rows) {
      if (!row.folio) continue;
      items.push_back({terminal->id, row.dteCode, *row.folio, row.saleLocalId, QStringLiteral("issued"),
                       row.dteXml.value_or(QString()), row.internalCode.value_or(0)});
      saleIds << row.saleLocalId;
    }
    if (items.isEmpty()) return readyFuture();
    auto sent = thenOnUi(
        c_.sii->reportFolioConsumption(items), this,
        [this, saleIds](const FolioConsumptionAnswer&) -> Future<void> {
          return c_.database->write({QStringLiteral("sii_dte_local")}, [saleIds](db::SqliteConnection& c) {
            for (const QString& id : saleIds) db::SiiDteLocalDao::markReported(c, id);
          });
        });
    return recoverOnUi(sent, this, [](const Failure& f) {
      if (!f.is<SiiException>()) throw f;  // the rows stay unreported for the next run
    });
  });
}

}  // namespace morvia
