#include "features/dte/data/services/factura_emission_service_impl.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/future_steps.h"
#include "core/security/signing_material_vault.h"
#include "core/utils/codes.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/datasources/invoice_grpc_datasource.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/terminal_signing_check.h"
#include "features/dte/data/signer/sii_dte_signer.h"

#include <QtCore/QUuid>

namespace morvia {

namespace {

const QString kFacturaTag = QStringLiteral("print");
const db::TableSet kInvoices{QStringLiteral("manual_invoices_local")};

void facturaLog(const QString& line) { AppLogger::info(kFacturaTag, line); }

FacturaEmissionResult facturaIssued(qint64 folio, const QString& xml) { return {true, QString(), folio, xml}; }
FacturaEmissionResult facturaNotIssued(const QString& message) { return {false, message, std::nullopt, std::nullopt}; }

}  // namespace

// One attempt's values: the row as it is written, and what the signer and the report
// need besides.
struct FacturaEmissionServiceImpl::Attempt {
  db::ManualInvoiceData row;
  QList<FacturaDetalle> detalle;
  QList<FacturaReferencia> referencias;
  QStringList productIds;
  QString terminalId;
  bool reportNow = true;
};

FacturaEmissionServiceImpl::FacturaEmissionServiceImpl(DteContext context, QObject* parent)
    : QObject(parent), c_(std::move(context)) {}

QFuture<FacturaEmissionResult> FacturaEmissionServiceImpl::emit(const FacturaEmissionInput& input,
                                                                const std::optional<QString>& saleLocalId,
                                                                bool reportNow) {
  const auto org = c_.orgId();
  if (!org) {
    facturaLog(QStringLiteral("### FacturaEmissionService: sin organización en sesión."));
    return readyFuture(facturaNotIssued(QStringLiteral("sin organización en sesión.")));
  }
  const auto terminal = c_.terminal();
  if (!terminal || terminal->id.isEmpty()) {
    facturaLog(QStringLiteral("### FacturaEmissionService: dispositivo no registrado."));
    return readyFuture(facturaNotIssued(QStringLiteral("dispositivo no registrado.")));
  }
  auto a = std::make_shared<Attempt>();
  db::ManualInvoiceData& row = a->row;
  row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  row.orgId = *org;
  row.dteCode = input.tipoDte;
  row.environment = DteContext::environmentOf(terminal);
  row.saleLocalId = saleLocalId;
  row.receptorRut = input.rut;
  row.receptorRazonSocial = input.razonSocial;
  row.giro = input.giro;
  row.direccion = input.direccion;
  row.comuna = input.comuna;
  row.ciudad = input.ciudad;
  row.fmaPago = input.fmaPago;
  row.detalleJson = detallesToJsonText(input.detalle);
  row.referenciasJson = referenciasToJsonText(input.referencias);
  row.detalleProductIdsJson = productIdsToJsonText(input.detalleProductIds);
  a->detalle = input.detalle;
  a->referencias = input.referencias;
  a->productIds = input.detalleProductIds;
  a->terminalId = terminal->id;
  a->reportNow = reportNow;
  return attempt(a);
}

QFuture<FacturaEmissionResult> FacturaEmissionServiceImpl::markPending(std::shared_ptr<const Attempt> a,
                                                                       const QString& message) {
  const db::ManualInvoiceData row = a->row;
  auto written = c_.database->write(kInvoices, [row, message](db::SqliteConnection& c) {
    db::ManualInvoicesDao::insertPending(c, row);
    db::ManualInvoicesDao::setError(c, row.id, message);
  });
  return thenOnUi(written, this, [message] { return facturaNotIssued(message); });
}

QFuture<FacturaEmissionResult> FacturaEmissionServiceImpl::attempt(std::shared_ptr<const Attempt> a) {
  return thenOnUi(
      c_.database->siiEmisorConfigDao().get(a->row.orgId), this,
      [this, a](const std::optional<db::SiiEmisorConfigData>& emisor) -> QFuture<FacturaEmissionResult> {
        if (!emisor || emisor->rutEmisor.isEmpty() || emisor->certMaterialEnc.isEmpty()) {
          facturaLog(QStringLiteral("### FacturaEmissionService: configuración SII incompleta (emisor o certificado)."));
          const bool noMaterial = !emisor || emisor->certMaterialEnc.isEmpty();
          if (!noMaterial) return markPending(a, QStringLiteral("configuración SII incompleta (emisor o certificado)."));
          // Without the keychain no certificate can be stored: that is the cause to name.
          auto cause = thenOnUi(
              c_.vault->checkKeyStore(), this,
              [] { return QStringLiteral("configuración SII incompleta (emisor o certificado)."); },
              [](const Failure& f) {
                if (!SigningKeychainUnreachable::is(f)) throw f;
                return keychainUnreachableMessage();
              });
          return thenOnUi(cause, this, [this, a](const QString& text) { return markPending(a, text); });
        }
        try {
          c_.signer->ensureOpen();
        } catch (const SiiSignerUnavailable& e) {
          facturaLog(QStringLiteral("### FacturaEmissionService: firmador no disponible: ") + e.message());
          return markPending(a, e.message());
        }
        return thenOnUi(
            c_.vault->open(a->row.orgId, emisor->certMaterialEnc), this,
            [this, a, emisor = *emisor](const SigningMaterial& material) { return withMaterial(a, emisor, material); },
            [this, a](const Failure& f) -> QFuture<FacturaEmissionResult> {
              if (!SigningMaterialUnavailable::is(f)) throw f;
              return markPending(a, signingMaterialProblem(f));
            });
      });
}

QFuture<FacturaEmissionResult> FacturaEmissionServiceImpl::withMaterial(std::shared_ptr<const Attempt> a,
                                                                        const db::SiiEmisorConfigData& emisor,
                                                                        const SigningMaterial& material) {
  const qint64 code = a->row.dteCode;
  if (code == 61) {
    // Credit-note folios are leased from the server one at a time.
    return thenOnUi(
        c_.sii->leaseFolios(a->terminalId, code, 1, a->row.environment), this,
        [=, this](const LeasedFolios& lease) { return sign(a, emisor, material, lease.leaseStart, lease.cafB64); },
        [=, this](const Failure& f) -> QFuture<FacturaEmissionResult> {
          if (!f.is<SiiException>()) throw f;
          return markPending(a, QStringLiteral("No se pudo arrendar folio para DTE %1: %2").arg(code).arg(f.message()));
        });
  }
  return thenOnUi(c_.database->siiFolioDao().assignNextFolio(code, a->row.environment), this,
                  [=, this](const std::optional<db::AssignedFolio>& folio) -> QFuture<FacturaEmissionResult> {
                    if (!folio)
                      return markPending(a, QStringLiteral("Sin folios disponibles offline para DTE %1.").arg(code));
                    return sign(a, emisor, material, folio->folio, folio->cafB64);
                  });
}

QFuture<FacturaEmissionResult> FacturaEmissionServiceImpl::sign(std::shared_ptr<const Attempt> a,
                                                                const db::SiiEmisorConfigData& emisor,
                                                                const SigningMaterial& material, qint64 folio,
                                                                const QString& cafB64) {
  const db::ManualInvoiceData& row = a->row;
  FirmarFacturaRequest request;
  request.certPfxB64 = material.pfxB64;
  request.certPassword = material.password;
  request.cafB64 = cafB64;
  FacturaInput& f = request.factura;
  bool actecoOk = false;
  const qint64 acteco = emisor.actecoCode.trimmed().toLongLong(&actecoOk);
  f.emisor = {emisor.rutEmisor, emisor.razonSocial, emisor.giroEmis, emisor.fono, emisor.email,
              actecoOk ? acteco : 0, emisor.dirOrigen, emisor.cmnaOrigen, emisor.ciudadOrigen};
  f.tipoDte = static_cast<int>(row.dteCode);
  f.folio = folio;
  f.fchEmis = c_.clock->now().date().toString(QStringLiteral("yyyy-MM-dd"));
  f.fmaPago = static_cast<int>(row.fmaPago);
  // A sale's factura carries the cart's prices, which include IVA; the invoice forms' are net.
  f.mntBruto = row.saleLocalId && !row.saleLocalId->isEmpty();
  f.receptor = {row.receptorRut, row.receptorRazonSocial, row.giro, row.direccion, row.comuna, row.ciudad};
  f.detalle = a->detalle;
  f.referencias = a->referencias;

  BoletaSignResult answer;
  try {
    answer = c_.signer->signFactura(request);
  } catch (const std::exception& e) {
    const QString text = Failure::from(std::current_exception()).message();
    facturaLog(QStringLiteral("### FacturaEmissionService excepción al firmar (folio %1 consumido sin reportar): %2")
            .arg(folio)
            .arg(text));
    AppLogger::error(QStringLiteral("FacturaEmissionService"), text);
    return markPending(a, text);
  }
  if (!answer.succeeded()) {
    const QString message = answer.error.value_or(QStringLiteral("error desconocido al firmar."));
    facturaLog(QStringLiteral("### FacturaEmissionService ERROR — folio %1 consumido sin reportar (%2): %3")
            .arg(folio)
            .arg(row.environment, message));
    return markPending(a, message);
  }
  const QString xml = *answer.dteXml;
  const qint64 internalCode = generateInternalCode();
  return thenOnUi(c_.database->manualInvoicesDao().markIssued(row, xml, folio, internalCode), this,
                  [=, this]() -> QFuture<FacturaEmissionResult> {
                    auto done = facturaIssued(folio, xml);
                    if (!a->reportNow) return readyFuture(done);
                    auto reported = thenOnUi(
                        report(a->row, a->detalle, a->referencias, a->productIds, a->terminalId, folio, xml,
                               internalCode),
                        this, [=] {
                          facturaLog(QStringLiteral("### FacturaEmissionService OK — folio %1 (%2) firmado y reportado.")
                                  .arg(folio)
                                  .arg(a->row.environment));
                          return done;
                        });
                    return recoverOnUi(reported, this, [=](const Failure& f) {
                      if (!f.is<InvoiceException>()) throw f;
                      facturaLog(QStringLiteral("### FacturaEmissionService: folio %1 firmado pero no reportado (%2); queda "
                                         "pendiente de reintento.")
                              .arg(folio)
                              .arg(f.message()));
                      return done;
                    });
                  });
}

QFuture<void> FacturaEmissionServiceImpl::report(const db::ManualInvoiceData& row, const QList<FacturaDetalle>& detalle,
                                                 const QList<FacturaReferencia>& referencias,
                                                 const QStringList& productIds, const QString& terminalId,
                                                 qint64 folio, const QString& xml, qint64 internalCode) {
  InvoiceReport r;
  r.ciudad = row.ciudad;
  r.comuna = row.comuna;
  r.detalle = detalle;
  r.deviceId = terminalId;
  r.direccion = row.direccion;
  r.dteCode = row.dteCode;
  r.dteXml = xml;
  r.fmaPago = row.fmaPago;
  r.folio = folio;
  r.giro = row.giro;
  r.internalCode = internalCode;
  r.productIds = productIds;
  r.razonSocial = row.receptorRazonSocial;
  r.referencias = referencias;
  r.rut = row.receptorRut;
  r.saleLocalId = row.saleLocalId.value_or(QString());
  const QString id = row.id;
  return thenOnUi(c_.invoices->createInvoice(r), this,
                  [this, id](const CreatedInvoice&) { return c_.database->manualInvoicesDao().markReported(id); });
}

namespace {

db::ManualInvoiceData rowValues(const db::ManualInvoicesLocalData& stored) {
  db::ManualInvoiceData row;
  row.id = stored.id;
  row.orgId = stored.orgId;
  row.dteCode = stored.dteCode;
  row.environment = stored.environment;
  row.saleLocalId = stored.saleLocalId;
  row.receptorRut = stored.receptorRut;
  row.receptorRazonSocial = stored.receptorRazonSocial;
  row.giro = stored.giro;
  row.direccion = stored.direccion;
  row.comuna = stored.comuna;
  row.ciudad = stored.ciudad;
  row.fmaPago = stored.fmaPago;
  row.detalleJson = stored.detalleJson;
  row.referenciasJson = stored.referenciasJson;
  row.detalleProductIdsJson = stored.detalleProductIdsJson;
  return row;
}

}  // namespace

QFuture<void> FacturaEmissionServiceImpl::processPending() {
  const auto org = c_.orgId();
  const auto terminal = c_.terminal();
  if (!org || !terminal || terminal->id.isEmpty()) return readyFuture();
  const QString environment = DteContext::environmentOf(terminal);
  const QString terminalId = terminal->id;
  return thenOnUi(c_.database->manualInvoicesDao().pending(), this,
                  [=, this](const QList<db::ManualInvoicesLocalData>& rows) {
                    QFuture<void> chain = readyFuture();
                    for (const db::ManualInvoicesLocalData& stored : rows) {
                      // Certification documents are never signed with production folios,
                      // nor the reverse: a row waits for its own environment.
                      if (stored.environment != environment) continue;
                      auto a = std::make_shared<Attempt>();
                      a->row = rowValues(stored);
                      a->row.orgId = *org;
                      a->terminalId = terminalId;
                      a->reportNow = true;
                      try {
                        a->detalle = detallesFromJsonText(stored.detalleJson);
                        a->referencias = referenciasFromJsonText(stored.referenciasJson);
                        a->productIds = productIdsFromJsonText(stored.detalleProductIdsJson);
                      } catch (const DteJsonError& e) {
                        const QString id = stored.id;
                        const QString text = e.message();
                        chain = thenOnUi(chain, this,
                                         [this, id, text] { return c_.database->manualInvoicesDao().setError(id, text); });
                        continue;
                      }
                      chain = thenOnUi(chain, this, [this, a] {
                        return thenOnUi(attempt(a), this, [](const FacturaEmissionResult&) {});
                      });
                    }
                    return chain;
                  });
}

QFuture<void> FacturaEmissionServiceImpl::reportPending() {
  if (!c_.orgId()) return readyFuture();
  return thenOnUi(c_.database->manualInvoicesDao().unreported(), this,
                  [this](const QList<db::ManualInvoicesLocalData>& rows) {
                    const auto terminal = c_.terminal();
                    if (rows.isEmpty() || !terminal || terminal->id.isEmpty()) return readyFuture();
                    const QString terminalId = terminal->id;
                    QFuture<void> chain = readyFuture();
                    for (const db::ManualInvoicesLocalData& stored : rows) {
                      const db::ManualInvoiceData row = rowValues(stored);
                      QList<FacturaDetalle> detalle;
                      QList<FacturaReferencia> referencias;
                      QStringList ids;
                      try {
                        detalle = detallesFromJsonText(stored.detalleJson);
                        referencias = referenciasFromJsonText(stored.referenciasJson);
                        ids = productIdsFromJsonText(stored.detalleProductIdsJson);
                      } catch (const DteJsonError& e) {
                        const QString text = e.message();
                        chain = thenOnUi(chain, this, [this, id = row.id, text] {
                          return c_.database->manualInvoicesDao().setError(id, text);
                        });
                        continue;
                      }
                      const qint64 folio = stored.folio.value_or(0);
                      const QString xml = stored.dteXml.value_or(QString());
                      const qint64 code = stored.internalCode.value_or(0);
                      chain = thenOnUi(chain, this, [=, this] {
                        return recoverOnUi(report(row, detalle, referencias, ids, terminalId, folio, xml, code), this,
                                           [](const Failure& f) {
                                             if (!f.is<InvoiceException>()) throw f;  // stays for the next run
                                           });
                      });
                    }
                    return chain;
                  });
}

}  // namespace morvia
