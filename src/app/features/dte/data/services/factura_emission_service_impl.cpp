/*
 * Signs facturas and credit notes on the terminal, stores them in manual_invoices_local and
 * reports them to the server. The entry points build an Attempt from the form's input or from a
 * stored row, and attempt carries it through the checks, the certificate, a folio, the signer and
 * the issuing write. Foreseen problems end in markPending, which leaves the row with its reason
 * for a later try. Withdrawn row ids are kept in memory and looked up again between the
 * asynchronous steps, because the cashier can give a document up while one of them is running.
 */
#include "features/dte/data/services/factura_emission_service_impl.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/future_steps.h"
#include "core/security/signing_material_vault.h"
#include "core/utils/codes.h"
#include "core/utils/latin1_text.h"
#include "core/utils/rut.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/datasources/invoice_grpc_datasource.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/folio_orchestrator_impl.h"
#include "features/dte/data/services/terminal_signing_check.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "features/dte/domain/caf_check.h"

#include <QtCore/QUuid>

namespace morvia {

namespace {

const QString kFacturaTag = QStringLiteral("print");
const db::TableSet kInvoices{QStringLiteral("manual_invoices_local")};

void facturaLog(const QString& line) { AppLogger::info(kFacturaTag, line); }

// Code 61 is the credit note; the other codes get the factura's wording.
QString withdrawnFacturaMessage(int dteCode) {
  return dteCode == 61 ? QStringLiteral("La nota de crédito no se emitió.") : QStringLiteral("La factura no se emitió.");
}

// The refused flag and the row id start unset in both helpers. sign raises the first after a
// signer refusal, and withRowId fills in the second for documents the cashier holds.
FacturaEmissionResult facturaIssued(qint64 folio, const QString& xml) {
  return {true, QString(), folio, xml, false, std::nullopt};
}
FacturaEmissionResult facturaNotIssued(const QString& message) {
  return {false, message, std::nullopt, std::nullopt, false, std::nullopt};
}

// No document can be made without an organisation in session and an enrolled terminal:
// nothing is stored then.
std::optional<FacturaEmissionResult> facturaWithoutDocument(bool hasOrg, bool enrolled) {
  // The organisation is tested first, so a terminal that is signed out and also not enrolled
  // reports the missing session.
  if (!hasOrg) {
    facturaLog(QStringLiteral("### FacturaEmissionService: sin organización en sesión."));
    return facturaNotIssued(QStringLiteral("sin organización en sesión."));
  }
  if (!enrolled) {
    facturaLog(QStringLiteral("### FacturaEmissionService: dispositivo no registrado."));
    return facturaNotIssued(QStringLiteral("dispositivo no registrado."));
  }
  return std::nullopt;
}

// The document's texts in the Latin-1 it is written in: a name with a character the
// format cannot hold would be refused by the signer after the folio was taken.
FacturaDetalle fitDetalle(FacturaDetalle d) {
  d.nombre = toLatin1Text(d.nombre);
  if (d.unidadMedida) d.unidadMedida = toLatin1Text(*d.unidadMedida);
  if (d.codigo) d.codigo = toLatin1Text(*d.codigo);
  return d;
}

QString receptorRutRefusal(const QString& rut) {
  return QStringLiteral("El RUT del receptor no es válido: ") + rut + QLatin1Char('.');
}

}  // namespace

// One attempt's values: the row as it is written, and what the signer and the report
// need besides.
struct FacturaEmissionServiceImpl::Attempt {
  // The steps receive the attempt as a shared pointer to const, so the entry point has to finish
  // filling it in before it calls attempt.
  db::ManualInvoiceData row;
  QList<FacturaDetalle> detalle;
  QList<FacturaReferencia> referencias;
  QStringList productIds;
  QString terminalId;
  // When false, issued stops after the commit and the row stays issued but unreported until
  // reportPending sends it.
  bool reportNow = true;
  // A document the cashier sends: a terminal without folios for it leases them first.
  bool leaseWhenEmpty = false;
};

FacturaEmissionServiceImpl::FacturaEmissionServiceImpl(DteContext context, std::shared_ptr<FolioOrchestrator> folios,
                                                       QObject* parent)
    : QObject(parent), c_(std::move(context)), folios_(std::move(folios)) {
  // The fallback is built on the same context, which lets fromPool use folios_ without a null
  // check.
  if (!folios_) folios_ = std::make_shared<FolioOrchestratorImpl>(c_);
}

namespace {

// Copies what describes the document and leaves out what an attempt produces or counts: status,
// folio, XML, internal code and refusals. Those stay in the stored row and are changed through the
// DAO, so a retry cannot write old values of them back.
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
  row.mntBruto = stored.mntBruto;
  row.createdAt = stored.createdAt;
  return row;
}

}  // namespace

namespace {

// Builds the row in memory under a new UUID; emit and emitHeld replace that id when the document
// already has a row. The gross-price flag at the end is the input's own or true for a sale: input
// false with sale "s1" gives true, while input false with no sale, or an empty sale id, stays
// false.
db::ManualInvoiceData invoiceRow(const FacturaEmissionInput& input, const QString& orgId, const QString& environment,
                                 const std::optional<QString>& saleLocalId, const QDateTime& now) {
  db::ManualInvoiceData row;
  row.createdAt = now;
  row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  row.orgId = orgId;
  row.dteCode = input.tipoDte;
  row.environment = environment;
  row.saleLocalId = saleLocalId;
  // Stored in normalized form, which is the text attempt validates and the signer and the report
  // later receive.
  row.receptorRut = normalizeRut(input.rut);
  row.receptorRazonSocial = input.razonSocial;
  row.giro = input.giro;
  row.direccion = input.direccion;
  row.comuna = input.comuna;
  row.ciudad = input.ciudad;
  row.fmaPago = input.fmaPago;
  row.detalleJson = detallesToJsonText(input.detalle);
  row.referenciasJson = referenciasToJsonText(input.referencias);
  row.detalleProductIdsJson = productIdsToJsonText(input.detalleProductIds);
  // A sale's factura carries the cart's prices, which include IVA; a credit note states
  // its prices as the document it refers to did; the invoice form's are net.
  row.mntBruto = input.mntBruto || (saleLocalId && !saleLocalId->isEmpty());
  return row;
}

}  // namespace

// Writes nothing: the row is handed back for the commit that closes the sale, and emit later finds
// it by the sale's id. None is returned without an organisation or an enrolled terminal, the same
// conditions under which emit refuses.
std::optional<db::ManualInvoiceData> FacturaEmissionServiceImpl::pendingRow(const FacturaEmissionInput& input,
                                                                            const QString& saleLocalId) {
  const auto org = c_.orgId();
  const auto terminal = c_.terminal();
  if (!org || !terminal || terminal->id.isEmpty()) return std::nullopt;
  return invoiceRow(input, *org, DteContext::environmentOf(terminal), saleLocalId, c_.clock->now());
}

Future<FacturaEmissionResult> FacturaEmissionServiceImpl::emit(const FacturaEmissionInput& input,
                                                                const std::optional<QString>& saleLocalId,
                                                                bool reportNow) {
  // Session and terminal are read once here and their values travel in the attempt, so a change of
  // session halfway does not mix two organisations in one document.
  const auto org = c_.orgId();
  const auto terminal = c_.terminal();
  if (auto refusal = facturaWithoutDocument(org.has_value(), terminal && !terminal->id.isEmpty()))
    return readyFuture(*refusal);
  auto a = std::make_shared<Attempt>();
  a->row = invoiceRow(input, *org, DteContext::environmentOf(terminal), saleLocalId, c_.clock->now());
  a->detalle = input.detalle;
  a->referencias = input.referencias;
  a->productIds = input.detalleProductIds;
  a->terminalId = terminal->id;
  a->reportNow = reportNow;
  // With no sale there is no earlier row to look for, so the new UUID stands and the row is first
  // written by a later step.
  if (!saleLocalId) return attempt(a);
  // The sale's closing commit wrote the row already: sign that one, and never a second
  // folio for a sale whose factura is issued.
  return thenOnUi(c_.database->manualInvoicesDao().getBySaleLocalId(*saleLocalId), this,
                  [this, a](const std::optional<db::ManualInvoicesLocalData>& stored) {
                    if (stored && stored->status == QLatin1String("issued") && stored->folio)
                      return readyFuture(facturaIssued(*stored->folio, stored->dteXml.value_or(QString())));
                    // Taking over the stored id makes the later writes fall on the sale's row;
                    // with the new UUID the sale would end up with two invoice rows. The remaining
                    // values still come from the input.
                    if (stored) a->row.id = stored->id;
                    return attempt(a);
                  });
}

// Rebuilds the document from its stored row, so it needs no form input, and does not look at the
// count of refusals. leaseWhenEmpty stays false: with an empty pool the row remains pending with
// that reason.
Future<FacturaEmissionResult> FacturaEmissionServiceImpl::retryForSale(const QString& saleLocalId) {
  const auto org = c_.orgId();
  const auto terminal = c_.terminal();
  if (!org || !terminal || terminal->id.isEmpty())
    return readyFuture(facturaNotIssued(QStringLiteral("dispositivo no registrado.")));
  return thenOnUi(c_.database->manualInvoicesDao().getBySaleLocalId(saleLocalId), this,
                  [=, this](const std::optional<db::ManualInvoicesLocalData>& stored)
                      -> Future<FacturaEmissionResult> {
                    if (!stored) return readyFuture(facturaNotIssued(QStringLiteral("La venta no tiene factura.")));
                    if (stored->status == QLatin1String("issued") && stored->folio)
                      return readyFuture(facturaIssued(*stored->folio, stored->dteXml.value_or(QString())));
                    std::shared_ptr<Attempt> a;
                    // Unreadable stored JSON is caught before a folio is involved. The parser's
                    // message becomes the row's error and the caller gets the same text.
                    try {
                      a = fromStored(*stored, *org, terminal->id);
                    } catch (const DteJsonError& e) {
                      return thenOnUi(c_.database->manualInvoicesDao().setError(stored->id, e.message()), this,
                                      [message = e.message()] { return facturaNotIssued(message); });
                    }
                    return attempt(a);
                  });
}

// Gives the caller the id it needs to retry or withdraw the document. The withdrawn set is read
// when the result arrives, not when the attempt starts, so a document given up in the meantime
// comes back without an id and cannot be offered for a retry.
Future<FacturaEmissionResult> FacturaEmissionServiceImpl::withRowId(QFuture<FacturaEmissionResult> result,
                                                                     const QString& id) {
  return thenOnUi(result, this, [this, id](FacturaEmissionResult r) {
    if (!withdrawn_.contains(id)) r.rowId = id;
    return r;
  });
}

// For documents the cashier sends and waits for. It differs from emit in that the row is found by
// its own id and not by a sale, an empty pool leads to a lease, and the result carries the row id.
// A first send passes no id and gets a new one; the following sends pass that one back.
Future<FacturaEmissionResult> FacturaEmissionServiceImpl::emitHeld(const FacturaEmissionInput& input,
                                                                    const std::optional<QString>& rowId) {
  const auto org = c_.orgId();
  const auto terminal = c_.terminal();
  if (auto refusal = facturaWithoutDocument(org.has_value(), terminal && !terminal->id.isEmpty()))
    return readyFuture(*refusal);
  auto a = std::make_shared<Attempt>();
  a->row = invoiceRow(input, *org, DteContext::environmentOf(terminal), std::nullopt, c_.clock->now());
  // A retry signs the row the first send wrote, so one send stays one document.
  if (rowId && !rowId->isEmpty()) a->row.id = *rowId;
  // A late retry of a document already given up stops here, before it can write the row again or
  // take a folio.
  if (withdrawn_.contains(a->row.id))
    return readyFuture(facturaNotIssued(withdrawnFacturaMessage(input.tipoDte)));
  a->detalle = input.detalle;
  a->referencias = input.referencias;
  a->productIds = input.detalleProductIds;
  a->terminalId = terminal->id;
  a->reportNow = true;
  a->leaseWhenEmpty = true;
  return withRowId(attempt(a), a->row.id);
}

Future<FacturaWithdrawal> FacturaEmissionServiceImpl::withdraw(const QString& rowId) {
  // The id goes into the set before the database is asked, so an attempt already under way sees
  // the withdrawal at its next check even while the delete is still queued. It stays there
  // afterwards: forgetting it would let a slow attempt write the row back through markPending.
  withdrawn_.insert(rowId);
  return thenOnUi(c_.database->manualInvoicesDao().withdrawPending(rowId), this,
                  [this, rowId](const std::optional<db::ManualInvoicesLocalData>& left) {
                    if (!left || left->status != QLatin1String("issued")) return FacturaWithdrawal{};
                    // Issued before the cashier gave it up: it stays, and is reported.
                    withdrawn_.remove(rowId);
                    return FacturaWithdrawal{false, left->folio, left->dteXml};
                  });
}

Future<FacturaEmissionResult> FacturaEmissionServiceImpl::retryWaiting(const QString& rowId) {
  // A second request for a row that is being retried joins the running one, so two quick presses
  // do not start two attempts on the same document.
  if (const auto running = retrying_.constFind(rowId); running != retrying_.cend()) return *running;
  const auto org = c_.orgId();
  const auto terminal = c_.terminal();
  if (auto refusal = facturaWithoutDocument(org.has_value(), terminal && !terminal->id.isEmpty()))
    return readyFuture(*refusal);
  const QString terminalId = terminal->id;
  auto result = thenOnUi(
      c_.database->manualInvoicesDao().get(rowId), this,
      [=, this](const std::optional<db::ManualInvoicesLocalData>& stored) -> Future<FacturaEmissionResult> {
        // The row can vanish or be withdrawn between the listing the cashier saw and this read.
        if (!stored || withdrawn_.contains(rowId))
          return readyFuture(facturaNotIssued(QStringLiteral("El documento ya no está pendiente.")));
        if (stored->status == QLatin1String("issued") && stored->folio)
          return readyFuture(facturaIssued(*stored->folio, stored->dteXml.value_or(QString())));
        std::shared_ptr<Attempt> a;
        try {
          a = fromStored(*stored, *org, terminalId);
        } catch (const DteJsonError& e) {
          return thenOnUi(c_.database->manualInvoicesDao().setError(stored->id, e.message()), this,
                          [message = e.message()] { return facturaNotIssued(message); });
        }
        // The cashier is waiting for this one, so an empty pool may ask the server for folios,
        // unlike the retry of a sale's factura.
        a->leaseWhenEmpty = true;
        return attempt(a);
      });
  // Both outcomes free the row's entry, and the failure is then thrown on to the caller. An entry
  // left behind would hand the old finished result to each later retry of that row.
  auto settled = thenOnUi(
      result, this,
      [this, rowId](const FacturaEmissionResult& r) {
        retrying_.remove(rowId);
        return r;
      },
      [this, rowId](const Failure& f) -> FacturaEmissionResult {
        retrying_.remove(rowId);
        throw f;
      });
  // The future kept for joiners is the one that completes after the entry is removed, so a caller
  // that reacts to the result by retrying starts a new attempt.
  retrying_.insert(rowId, settled);
  return withRowId(settled, rowId);
}

// Read afresh at each step and never cached in the attempt, since a withdrawal can arrive between
// two steps.
bool FacturaEmissionServiceImpl::dropped(const Attempt& a) const { return withdrawn_.contains(a.row.id); }

// Ends an attempt without a document. The row is inserted and its error set in one write, so a new
// document is not stored without its reason; retries come through here too, with a row that
// already exists. A withdrawn document writes nothing, or it would reappear in the pending list.
// Signer refusals take another path, recordRefusal in sign.
Future<FacturaEmissionResult> FacturaEmissionServiceImpl::markPending(std::shared_ptr<const Attempt> a,
                                                                       const QString& message) {
  if (dropped(*a)) return readyFuture(facturaNotIssued(message));
  const db::ManualInvoiceData row = a->row;
  auto written = c_.database->write(kInvoices, [row, message](db::SqliteConnection& c) {
    db::ManualInvoicesDao::insertPending(c, row);
    db::ManualInvoicesDao::setError(c, row.id, message);
  });
  return thenOnUi(written, this, [message] { return facturaNotIssued(message); });
}

// Runs the checks that need no folio first: the receiver's RUT, the emitter's data, the signer,
// then the certificate from the vault. A folio is obtained only after they pass, in withMaterial
// or fromPool, so keep new checks of this kind ahead of that point or a failure will cost a folio.
Future<FacturaEmissionResult> FacturaEmissionServiceImpl::attempt(std::shared_ptr<const Attempt> a) {
  // A receiver whose RUT cannot be right would be refused by the signer after the folio.
  if (!isValidRut(a->row.receptorRut)) return markPending(a, receptorRutRefusal(a->row.receptorRut));
  return thenOnUi(
      c_.database->siiEmisorConfigDao().get(a->row.orgId), this,
      [this, a](const std::optional<db::SiiEmisorConfigData>& emisor) -> Future<FacturaEmissionResult> {
        if (!emisor || emisor->rutEmisor.isEmpty() || emisor->certMaterialEnc.isEmpty()) {
          facturaLog(QStringLiteral("### FacturaEmissionService: configuración SII incompleta (emisor o certificado)."));
          // Tells the two incomplete cases apart. A stored certificate with an empty emitter RUT
          // is marked pending at once; a missing certificate first asks the vault whether the
          // keychain can be reached, because that may be the real cause.
          const bool noMaterial = !emisor || emisor->certMaterialEnc.isEmpty();
          if (!noMaterial) return markPending(a, QStringLiteral("configuración SII incompleta (emisor o certificado)."));
          // Without the keychain no certificate can be stored: that is the cause to name.
          auto cause = thenOnUi(
              c_.vault->checkKeyStore(), this,
              [] { return QStringLiteral("configuración SII incompleta (emisor o certificado)."); },
              [](const Failure& f) {
                // Only the unreachable keychain is turned into a message for the row; another
                // failure is thrown on.
                if (!SigningKeychainUnreachable::is(f)) throw f;
                return keychainUnreachableMessage();
              });
          return thenOnUi(cause, this, [this, a](const QString& text) { return markPending(a, text); });
        }
        // ensureOpen reports its problem by throwing directly and not through a future, which is
        // why it needs a try block while the vault's failure is handled in a callback.
        try {
          c_.signer->ensureOpen();
        } catch (const SiiSignerUnavailable& e) {
          facturaLog(QStringLiteral("### FacturaEmissionService: firmador no disponible: ") + e.message());
          return markPending(a, e.message());
        }
        return thenOnUi(
            c_.vault->open(a->row.orgId, emisor->certMaterialEnc), this,
            [this, a, emisor = *emisor](const SigningMaterial& material) { return withMaterial(a, emisor, material); },
            [this, a](const Failure& f) -> Future<FacturaEmissionResult> {
              // Failures other than unavailable signing material are not reasons a pending row can
              // explain, so they go on to the caller.
              if (!SigningMaterialUnavailable::is(f)) throw f;
              return markPending(a, signingMaterialProblem(f));
            });
      });
}

// Chooses where the folio comes from. Code 61 leases one from the server for this document and so
// needs the network; the other codes take theirs from the local pool and can be signed offline.
Future<FacturaEmissionResult> FacturaEmissionServiceImpl::withMaterial(std::shared_ptr<const Attempt> a,
                                                                        const db::SiiEmisorConfigData& emisor,
                                                                        const SigningMaterial& material) {
  const qint64 code = a->row.dteCode;
  if (code == 61) {
    // Credit-note folios are leased from the server one at a time.
    return thenOnUi(
        c_.sii->leaseFolios(a->terminalId, code, 1, a->row.environment), this,
        [=, this](const LeasedFolios& lease) -> Future<FacturaEmissionResult> {
          // The CAF that came with the lease is compared with the document code, the leased range
          // and the emitter's RUT before it is used. A mismatch leaves the row pending with the
          // refusal as its reason, and the signer is not called.
          const CafLease expected{code, lease.leaseStart, lease.leaseEnd, emisor.rutEmisor};
          if (const auto problem = cafProblem(lease.cafB64, expected))
            return markPending(a, cafRefusal(expected, *problem));
          // One folio was asked for, so the start of the lease is the folio: a lease from 40 to 40
          // signs with 40.
          return sign(a, emisor, material, lease.leaseStart, lease.cafB64);
        },
        [=, this](const Failure& f) -> Future<FacturaEmissionResult> {
          // A server error becomes the row's reason together with the document code; other
          // failures are thrown on.
          if (!f.is<SiiException>()) throw f;
          return markPending(a, QStringLiteral("No se pudo arrendar folio para DTE %1: %2").arg(code).arg(f.message()));
        });
  }
  // False marks the first pass over the pool, the one that may still ask for a lease.
  return fromPool(a, emisor, material, false);
}

// Takes a folio from the pool and calls itself at most once more. With an empty pool and
// leaseWhenEmpty set, the first pass asks for folios and, when the check is good, runs again with
// leased true; if the pool is still empty then, the row is marked pending instead of asking the
// server in a loop.
Future<FacturaEmissionResult> FacturaEmissionServiceImpl::fromPool(std::shared_ptr<const Attempt> a,
                                                                    const db::SiiEmisorConfigData& emisor,
                                                                    const SigningMaterial& material, bool leased) {
  const qint64 code = a->row.dteCode;
  // Checked on both passes, because the lease between them can take long enough for the cashier to
  // give up. Stopping here leaves the pool untouched.
  if (dropped(*a)) return readyFuture(facturaNotIssued(withdrawnFacturaMessage(static_cast<int>(code))));
  // The folio is taken and recorded on the invoice in one transaction.
  return thenOnUi(
      c_.database->manualInvoicesDao().reserveFolio(a->row), this,
      [=, this](const db::InvoiceFolio& reserved) -> Future<FacturaEmissionResult> {
        // Issued by another attempt (the outbox's and the counter's can meet): that is
        // the document, reported by the attempt that issued it.
        if (reserved.issued) return readyFuture(facturaIssued(reserved.issued->folio, reserved.issued->dteXml));
        if (const auto& folio = reserved.toSign) return sign(a, emisor, material, folio->folio, folio->cafB64);
        const QString none = QStringLiteral("Sin folios disponibles offline para DTE %1.").arg(code);
        if (leased || !a->leaseWhenEmpty) return markPending(a, none);
        // The cashier is waiting with the customer: ask the server for folios, as the
        // counter does before it charges, and take one of them at once.
        return thenOnUi(folios_->ensureFoliosFor(static_cast<int>(code)), this,
                        [=, this](const FolioCheck& check) -> Future<FacturaEmissionResult> {
                          if (check.ok) return fromPool(a, emisor, material, true);
                          // Being offline is reported as having no folios; the longer message is
                          // kept for a server that answered with an error.
                          if (check.offline || !check.error) return markPending(a, none);
                          return markPending(a, QStringLiteral("No se pudo arrendar folio para DTE %1: %2")
                                                    .arg(code)
                                                    .arg(*check.error));
                        });
      });
}

// Builds the signer's request and settles its answer. The texts are converted to Latin-1 in the
// request alone: the attempt and the stored row keep the original characters, and those are what
// the report sends.
Future<FacturaEmissionResult> FacturaEmissionServiceImpl::sign(std::shared_ptr<const Attempt> a,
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
  // A code that is not a whole number is sent as 0: " 123 " gives 123 once trimmed, while "12A"
  // fails to parse and gives 0.
  const qint64 acteco = emisor.actecoCode.trimmed().toLongLong(&actecoOk);
  f.emisor = {emisor.rutEmisor,
              toLatin1Text(emisor.razonSocial),
              toLatin1Text(emisor.giroEmis),
              toLatin1Text(emisor.fono),
              toLatin1Text(emisor.email),
              actecoOk ? acteco : 0,
              toLatin1Text(emisor.dirOrigen),
              toLatin1Text(emisor.cmnaOrigen),
              toLatin1Text(emisor.ciudadOrigen)};
  f.tipoDte = static_cast<int>(row.dteCode);
  f.folio = folio;
  // The date is that of the signing and not the row's createdAt: a factura stored at 23:58 and
  // signed at 00:05 carries the second day.
  f.fchEmis = c_.clock->now().date().toString(QStringLiteral("yyyy-MM-dd"));
  f.fmaPago = static_cast<int>(row.fmaPago);
  f.mntBruto = row.mntBruto;
  f.receptor = {row.receptorRut,          toLatin1Text(row.receptorRazonSocial), toLatin1Text(row.giro),
                toLatin1Text(row.direccion), toLatin1Text(row.comuna),           toLatin1Text(row.ciudad)};
  for (const FacturaDetalle& d : a->detalle) f.detalle.append(fitDetalle(d));
  f.referencias = a->referencias;
  for (FacturaReferencia& r : f.referencias)
    if (r.razonRef) r.razonRef = toLatin1Text(*r.razonRef);

  auto signing = thenOnUi(
      c_.signer->signFacturaInBackground(request), this,
      [=, this](const BoletaSignResult& answer) -> Future<FacturaEmissionResult> {
        // The signer answers in two ways: with the XML, which goes on to issued, or with an error
        // text, which is a refusal. A failed future is neither and is handled by the recovery at
        // the end.
        if (answer.succeeded()) return issued(a, folio, *answer.dteXml);
        const QString message = answer.error.value_or(QStringLiteral("error desconocido al firmar."));
        facturaLog(QStringLiteral("### FacturaEmissionService ERROR — folio %1 consumido sin reportar (%2): %3")
                       .arg(folio)
                       .arg(a->row.environment, message));
        // The local pool's folio is given up with the refusal (a credit note's leased
        // folio was never recorded on its row, which may not exist yet).
        const db::ManualInvoiceData row = a->row;
        // A withdrawn document is not written back, not even to record why it was refused.
        if (dropped(*a)) return readyFuture(facturaNotIssued(message));
        // The row and its refusal are stored in one write. Counting here is what lets
        // processPending stop retrying a document the signer keeps turning down.
        auto refused = c_.database->write(kInvoices, [row, message](db::SqliteConnection& c) {
          db::ManualInvoicesDao::insertPending(c, row);
          db::ManualInvoicesDao::recordRefusal(c, row.id, message);
        });
        return thenOnUi(refused, this, [message] {
          FacturaEmissionResult out = facturaNotIssued(message);
          out.refused = true;
          return out;
        });
      });
  // A failure that was thrown, unlike a refusal, ends in markPending: the reason is kept on the
  // row, but recordRefusal is not called and the result is not flagged as refused.
  return recoverOnUi(signing, this, [=, this](const Failure& failure) {
    const QString text = failure.message();
    facturaLog(QStringLiteral("### FacturaEmissionService excepción al firmar (folio %1 consumido sin reportar): %2")
                   .arg(folio)
                   .arg(text));
    AppLogger::error(QStringLiteral("FacturaEmissionService"), text);
    return markPending(a, text);
  });
}

Future<FacturaEmissionResult> FacturaEmissionServiceImpl::issued(std::shared_ptr<const Attempt> a, qint64 folio,
                                                                  const QString& xml) {
  // Withdrawn while the signer worked: the document is dropped with its folio, as after
  // any failed attempt, and never reported.
  if (dropped(*a)) return readyFuture(facturaNotIssued(withdrawnFacturaMessage(static_cast<int>(a->row.dteCode))));
  // Generated once for each issued document and stored with it by markIssued, so a report sent
  // again later carries the same code as the first.
  const qint64 internalCode = generateInternalCode();
  // The commit decides between attempts that meet. If one has issued the row with folio 120 and
  // this one arrives with 121, the kept document comes back with 120; the folios differ, so 120 is
  // returned to the caller and this attempt reports nothing.
  return thenOnUi(c_.database->manualInvoicesDao().markIssued(a->row, xml, folio, internalCode), this,
                  [=, this](const db::IssuedInvoice& kept) -> Future<FacturaEmissionResult> {
                    // Another attempt issued it first: its document stands, and it reports it.
                    if (kept.folio != folio || kept.dteXml != xml)
                      return readyFuture(facturaIssued(kept.folio, kept.dteXml));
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
                    // The document is already valid and stored, so a report the server did not
                    // accept does not turn the result into a failure. The row stays unreported and
                    // reportPending sends it again.
                    return recoverOnUi(reported, this, [=](const Failure& f) {
                      if (!f.is<InvoiceException>()) throw f;
                      facturaLog(QStringLiteral("### FacturaEmissionService: folio %1 firmado pero no reportado (%2); "
                                                "queda pendiente de reintento.")
                                     .arg(folio)
                                     .arg(f.message()));
                      return done;
                    });
                  });
}

// Sends one invoice and marks it reported only after the server has answered. If the program ends
// between the two, the row is still unreported and goes out again with the same folio and internal
// code.
Future<void> FacturaEmissionServiceImpl::report(const db::ManualInvoiceData& row, const QList<FacturaDetalle>& detalle,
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
  // An invoice that belongs to no sale is sent with an empty sale id.
  r.saleLocalId = row.saleLocalId.value_or(QString());
  const QString id = row.id;
  return thenOnUi(c_.invoices->createInvoice(r), this,
                  [this, id](const CreatedInvoice&) { return c_.database->manualInvoicesDao().markReported(id); });
}


// Turns a stored row back into an attempt under the same row id. The three JSON columns are parsed
// here and can throw DteJsonError, which the callers catch to record it on the row. The
// organisation is the session's, and leaseWhenEmpty stays false unless the caller sets it.
std::shared_ptr<FacturaEmissionServiceImpl::Attempt> FacturaEmissionServiceImpl::fromStored(
    const db::ManualInvoicesLocalData& stored, const QString& orgId, const QString& terminalId) {
  auto a = std::make_shared<Attempt>();
  a->row = rowValues(stored);
  a->row.orgId = orgId;
  a->terminalId = terminalId;
  a->reportNow = true;
  a->detalle = detallesFromJsonText(stored.detalleJson);
  a->referencias = referenciasFromJsonText(stored.referenciasJson);
  a->productIds = productIdsFromJsonText(stored.detalleProductIdsJson);
  return a;
}

// Signs the pending facturas of sales one after another: each link of the chain starts when the
// one before has finished, so two attempts of one run do not compete for the pool. Without an
// organisation or an enrolled terminal it completes at once and leaves the rows untouched.
Future<void> FacturaEmissionServiceImpl::processPending() {
  const auto org = c_.orgId();
  const auto terminal = c_.terminal();
  if (!org || !terminal || terminal->id.isEmpty()) return readyFuture();
  const QString environment = DteContext::environmentOf(terminal);
  const QString terminalId = terminal->id;
  return thenOnUi(c_.database->manualInvoicesDao().pending(), this,
                  [=, this](const QList<db::ManualInvoicesLocalData>& rows) {
                    Future<void> chain = readyFuture();
                    for (const db::ManualInvoicesLocalData& stored : rows) {
                      // Certification documents are never signed with production folios,
                      // nor the reverse: a row waits for its own environment.
                      if (stored.environment != environment) continue;
                      // A document the cashier sent is signed only when the cashier says
                      // so: one left from an earlier run waits in the pending list.
                      if (!stored.saleLocalId || stored.saleLocalId->isEmpty()) continue;
                      // The limit is 4, so a row with 3 refusals is tried once more and a row with
                      // 4 is passed over.
                      if (stored.refusals >= kMaxAutomaticRefusals) continue;  // waits for a retry by hand
                      std::shared_ptr<Attempt> a;
                      try {
                        a = fromStored(stored, *org, terminalId);
                      } catch (const DteJsonError& e) {
                        const QString id = stored.id;
                        const QString text = e.message();
                        // The error is written as a link of the chain, so the run does not
                        // complete before it is stored, and the rows after it are still processed.
                        chain = thenOnUi(chain, this,
                                         [this, id, text] { return c_.database->manualInvoicesDao().setError(id, text); });
                        continue;
                      }
                      chain = thenOnUi(chain, this, [this, a] {
                        // Checked when the row's turn comes and not when the list is read, as the
                        // rows ahead of it may take a while to sign.
                        if (dropped(*a)) return readyFuture();
                        // The result is dropped because the outcome is already on the row; a
                        // document left pending does not stop the next one.
                        return thenOnUi(attempt(a), this, [](const FacturaEmissionResult&) {});
                      });
                    }
                    return chain;
                  });
}

// Sends the issued invoices that were not reported, one call for each. Unlike the signing run it
// filters neither by environment nor by sale, so documents the cashier sent by hand are included
// once they are issued.
Future<void> FacturaEmissionServiceImpl::reportPending() {
  if (!c_.orgId()) return readyFuture();
  return thenOnUi(c_.database->manualInvoicesDao().unreported(), this,
                  [this](const QList<db::ManualInvoicesLocalData>& rows) {
                    // Read after the query, so the report carries the terminal enrolled at that
                    // moment.
                    const auto terminal = c_.terminal();
                    if (rows.isEmpty() || !terminal || terminal->id.isEmpty()) return readyFuture();
                    const QString terminalId = terminal->id;
                    Future<void> chain = readyFuture();
                    for (const db::ManualInvoicesLocalData& stored : rows) {
                      const db::ManualInvoiceData row = rowValues(stored);
                      QList<FacturaDetalle> detalle;
                      QList<FacturaReferencia> referencias;
                      QStringList ids;
                      // Unlike fromStored, no attempt is needed: the document is already signed,
                      // and the lists are parsed just to fill in the report. A row that cannot be
                      // read gets its error recorded and the others go on.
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
                      // The code stored when the document was issued is sent again, not a new one.
                      const qint64 code = stored.internalCode.value_or(0);
                      chain = thenOnUi(chain, this, [=, this] {
                        // The recovery wraps each report by itself, so an invoice the server turns
                        // down does not keep the ones behind it from being sent.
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
