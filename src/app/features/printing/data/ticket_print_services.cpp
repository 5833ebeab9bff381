/*
 * Builds boleta, factura and cash count tickets from the local database and sends them to the
 * chosen printer. Each build gathers its rows in one database read, fills a builder input in a
 * following step on the UI side and yields bytes, or an empty optional when there is nothing to
 * print. sendBuilt() then passes those bytes to the dispatch and turns the result into a
 * `PrintOutcome`. The printForSale() and printForSession() methods turn errors into `failed`,
 * whereas reprintLast() and the build methods let them reach the caller. `PrintContext` holds the
 * shared providers' objects, whose current state is read at each request.
 */
#include "features/printing/data/ticket_print_services.h"

#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "database/daos/cash_sessions_dao.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"
#include "features/cash/domain/cash_movement.h"
#include "features/cash/domain/cash_session_entity.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/domain/entities/factura_detalle.h"
#include "features/dte/domain/entities/sii_document_type.h"
#include "features/printing/domain/printer_providers.h"
#include "features/tickets/domain/boleta_ticket_builder.h"
#include "features/tickets/domain/cash_arqueo_ticket_builder.h"
#include "features/tickets/domain/factura_ticket_builder.h"
#include "features/tickets/domain/timbre_render.h"

namespace morvia {

namespace {

using OptionalBytes = std::optional<QByteArray>;

// Everything the boleta ticket of one sale is made from, read in one go.
struct BoletaTicketSources {
  // An empty list means the sale has nothing to print, and the fields below were then not read at
  // all.
  QList<db::LocalSaleItem> items;
  std::optional<db::LocalSale> sale;
  std::optional<db::SiiEmisorConfigData> emitter;
  std::optional<db::SiiDteLocalData> document;
  QList<db::LocalPayment> payments;
};

struct FacturaTicketSources {
  // When this is empty the emitter is not looked up, and the build yields no bytes.
  std::optional<db::ManualInvoicesLocalData> invoice;
  std::optional<db::SiiEmisorConfigData> emitter;
};

struct ArqueoTicketSources {
  // When this is empty the totals and movements keep their defaults and must not be printed.
  std::optional<db::LocalShift> session;
  db::CashSessionTotals totals;
  std::optional<db::SiiEmisorConfigData> emitter;
  QList<db::LocalCashMovement> movements;
};

std::optional<db::SiiEmisorConfigData> emitterOf(db::SqliteConnection& c, const QString& orgId) {
  // When signed out there is no organisation to look up, so the ticket is laid out without emitter
  // data and the build goes on.
  if (orgId.isEmpty()) return std::nullopt;
  return db::SiiEmisorConfigDao::get(c, orgId);
}

// Sends the bytes a build gave to the chosen printer: `nothingToPrint` when it gave none.
Future<PrintOutcome> sendBuilt(QFuture<OptionalBytes> built, QObject* context, std::shared_ptr<PrinterDispatch> dispatch,
                                PrinterDevice printer) {
  // The printer is captured by value, so choosing another one while the ticket is being built does
  // not redirect this job.
  return thenOnUi(built, context, [context, dispatch, printer](const OptionalBytes& bytes) {
    // A build without bytes ends here and the dispatch is not called, so the printer receives no
    // empty job.
    if (!bytes) return readyFuture(PrintOutcome::nothingToPrint);
    return thenOnUi(dispatch->printBytes(printer, *bytes), context, [] { return PrintOutcome::printed; });
  });
}

// A print that never fails: any error on the way is `failed`.
Future<PrintOutcome> neverFailing(QObject* context, const std::function<Future<PrintOutcome>()>& start) {
  return recoverOnUi(attempt(start), context, [](const Failure&) { return PrintOutcome::failed; });
}

// The optional code and unit become empty strings. The base and discount amounts come from the
// entity's own calculations, so the ticket does not repeat that arithmetic.
FacturaTicketLine facturaTicketLineOf(const FacturaDetalle& d) {
  FacturaTicketLine line;
  line.nombre = d.nombre;
  line.codigo = d.codigo.value_or(QString());
  line.cantidad = d.cantidad.value();
  line.unidadMedida = d.unidadMedida.value_or(QString());
  line.precio = d.precio.value();
  line.baseMontoPesos = d.baseMontoPesos();
  line.descuentoPesos = d.descuentoPesos();
  line.exento = d.exento;
  return line;
}

FacturaTicketReference facturaTicketReferenceOf(const FacturaReferencia& r) {
  FacturaTicketReference ref;
  ref.tpoDocRef = r.tpoDocRef;
  // The readable name is filled in only for a document type that the lookup knows; for others the
  // reference still carries its code, folio and date.
  if (const auto type = siiDocumentTypeFor(r.tpoDocRef)) ref.tipoNombre = QString::fromUtf8(type->name);
  ref.folioRef = r.folioRef;
  ref.fchRef = r.fchRef.value_or(QString());
  ref.razonRef = r.razonRef.value_or(QString());
  return ref;
}

// The counted, expected and difference amounts are copied as they stand and nothing is recomputed
// here. Optional texts, such as the notes or the closing cashier's name, become empty strings.
CashArqueoSession arqueoSessionOf(const CashSessionEntity& e) {
  CashArqueoSession s;
  s.id = e.id;
  s.cashierName = e.cashierName;
  s.openingCashCents = e.openingCashCents;
  s.openingNotes = e.openingNotes.value_or(QString());
  s.openedAt = e.openedAt;
  s.closedByCashierName = e.closedByCashierName.value_or(QString());
  s.countedCashCents = e.countedCashCents;
  s.expectedCashCents = e.expectedCashCents;
  s.differenceCents = e.differenceCents;
  s.closingNotes = e.closingNotes.value_or(QString());
  s.closedAt = e.closedAt;
  return s;
}

CashArqueoMovement arqueoMovementOf(const db::LocalCashMovement& row) {
  // Both the direction and the label come from the movement's reason, while the amount is passed
  // on unchanged. The initialiser is positional, so its order must follow the fields of
  // `CashArqueoMovement`.
  const CashMovementEntity entity = toMovementEntity(row);
  return CashArqueoMovement{cashMovementIsIn(entity.reason), cashMovementLabel(entity.reason), entity.amountCents,
                            entity.notes.value_or(QString())};
}

}  // namespace

// ---- context ----

PrintContext PrintContext::from(Scope& scope) {
  // These are shared objects, not snapshots of their state: a new session or another chosen
  // printer is seen by the next print without rebuilding the service.
  PrintContext c;
  c.database = scope.read(db::appDatabaseProvider);
  c.session = scope.read(sessionProvider);
  c.device = scope.read(deviceInfoProvider);
  c.printer = scope.read(selectedPrinterProvider);
  c.dispatch = scope.read(printerDispatchProvider);
  return c;
}

QString PrintContext::orgId() const {
  const auto s = session->session();
  return s ? s->orgId : QString();
}

QString PrintContext::storeName() const {
  const auto terminal = device->record();
  return terminal ? terminal->storeName : QString();
}

QString PrintContext::terminalName() const {
  const auto terminal = device->record();
  return terminal ? terminal->name : QString();
}

// ---- boleta ----

BoletaPrintServiceImpl::BoletaPrintServiceImpl(PrintContext context, std::shared_ptr<BoletaTimbreService> timbre,
                                               std::shared_ptr<BoletaTicketBuilder> builder, QObject* parent)
    : QObject(parent), c_(std::move(context)), timbre_(std::move(timbre)), builder_(std::move(builder)) {}

Future<OptionalBytes> BoletaPrintServiceImpl::buildTicket(const QString& saleId) {
  // The organisation is read before the query and captured by value, so the database callback
  // works from plain values and does not touch the session.
  const QString orgId = c_.orgId();
  auto sources = c_.database->read([saleId, orgId](db::SqliteConnection& c) {
    BoletaTicketSources s;
    s.items = db::LocalSalesDao::getItemsForSale(c, saleId);
    // A sale without lines skips the remaining queries; the next step makes the same test and
    // turns it into an empty optional.
    if (s.items.isEmpty()) return s;
    s.sale = db::LocalSalesDao::getById(c, saleId);
    s.emitter = emitterOf(c, orgId);
    s.document = db::SiiDteLocalDao::get(c, saleId);
    s.payments = db::LocalPaymentsDao::getBySale(c, saleId);
    return s;
  });
  auto timbre = timbre_;
  auto builder = builder_;
  return thenOnUi(sources, this, [this, timbre, builder](BoletaTicketSources s) -> Future<OptionalBytes> {
    if (s.items.isEmpty()) return readyFuture(OptionalBytes());
    const auto& doc = s.document;
    // The stamp needs an issued document with both its folio and its XML. If one is missing the
    // ticket is still printed, without folio or timbre, but with the document's issue time and
    // internal code when there is a document.
    const bool stamped = doc && doc->status == QLatin1String("issued") && doc->folio && doc->dteXml;

    BoletaTicketInput input;
    for (const auto& item : s.items) input.totalCents += item.lineTotalCents;
    for (const auto& payment : s.payments) input.changeCents += payment.changeCents;
    // The paid amount is derived from the change, which is summed over all payments. Lines of 1500
    // and 2500 with a change of 1000 give a total of 4000 and 5000 paid; with no change it stays
    // 0, not 4000.
    input.paidCents = input.changeCents >= 1 ? input.totalCents + input.changeCents : 0;
    if (doc) {
      input.issuedAt = doc->issuedAt;
      input.internalCode = doc->internalCode;
    }
    input.emitter = s.emitter;
    input.items = s.items;
    // A missing sale row leaves this false, so the ticket is laid out as an ordinary boleta.
    input.manual = s.sale && s.sale->docType == QLatin1String("boleta_manual");
    if (!stamped) return readyFuture(OptionalBytes(builder->build(input)));
    input.folio = doc->folio;
    // The image arrives in a later step, after this function has returned, so the input is
    // captured by copy. The lambda is `mutable` because it moves the image into that copy.
    return thenOnUi(timbre->forBoleta(*doc->dteXml), this, [builder, input](QImage image) mutable {
      input.timbre = std::move(image);
      return OptionalBytes(builder->build(input));
    });
  });
}

Future<PrintOutcome> BoletaPrintServiceImpl::print(const QString& saleId) {
  // The printer is checked first, so no ticket is built or database read when none is chosen.
  // Errors are not caught here, which lets the two callers treat them differently.
  const auto printer = c_.printer->state();
  if (!printer) return readyFuture(PrintOutcome::noPrinter);
  return sendBuilt(buildTicket(saleId), this, c_.dispatch, *printer);
}

Future<PrintOutcome> BoletaPrintServiceImpl::printForSale(const QString& saleId) {
  return neverFailing(this, [this, saleId] { return print(saleId); });
}

Future<PrintOutcome> BoletaPrintServiceImpl::reprintLast() {
  // This goes through print(), not printForSale(), so that errors reach the caller. The sale is
  // looked up before the printer is checked: with neither present the answer is `nothingToPrint`,
  // not `noPrinter`.
  return thenOnUi(lastCompletedSaleId(), this, [this](const std::optional<QString>& saleId) {
    if (!saleId) return readyFuture(PrintOutcome::nothingToPrint);
    return print(*saleId);
  });
}

Future<std::optional<QString>> BoletaPrintServiceImpl::lastCompletedSaleId() {
  return c_.database->read([](db::SqliteConnection& c) -> std::optional<QString> {
    // A factura has its own ticket: "Reimprimir última boleta" reprints the last boleta.
    const auto sale = db::LocalSalesDao::lastCompletedBoleta(c);
    if (!sale) return std::nullopt;
    return sale->id;
  });
}

// ---- factura ----

FacturaThermalPrintServiceImpl::FacturaThermalPrintServiceImpl(PrintContext context,
                                                               std::shared_ptr<SiiDteSigner> signer,
                                                               std::shared_ptr<FacturaTicketBuilder> builder,
                                                               QObject* parent)
    : QObject(parent), c_(std::move(context)), signer_(std::move(signer)), builder_(std::move(builder)) {}

Future<OptionalBytes> FacturaThermalPrintServiceImpl::buildTicket(const QString& saleId) {
  const QString orgId = c_.orgId();
  auto sources = c_.database->read([saleId, orgId](db::SqliteConnection& c) {
    FacturaTicketSources s;
    s.invoice = db::ManualInvoicesDao::getBySaleLocalId(c, saleId);
    // The emitter is only needed for an existing invoice, so other sales cost a single query.
    if (s.invoice) s.emitter = emitterOf(c, orgId);
    return s;
  });
  return thenOnUi(sources, this, [this](const FacturaTicketSources& s) -> OptionalBytes {
    // A sale without an invoice row yields no bytes, which sendBuilt() reports as
    // `nothingToPrint`.
    if (!s.invoice) return std::nullopt;
    const auto& row = *s.invoice;
    FacturaTicketInput input;
    input.dteCode = static_cast<int>(row.dteCode);
    input.mntBruto = row.mntBruto;
    // The lines and references are stored as JSON text in the invoice row and are converted one by
    // one, keeping their stored order.
    for (const auto& line : detallesFromJsonText(row.detalleJson)) input.lines.append(facturaTicketLineOf(line));
    for (const auto& ref : referenciasFromJsonText(row.referenciasJson))
      input.references.append(facturaTicketReferenceOf(ref));
    input.emitter = s.emitter;
    input.receptorRut = row.receptorRut;
    input.receptorRazonSocial = row.receptorRazonSocial;
    input.giro = row.giro;
    input.direccion = row.direccion;
    input.comuna = row.comuna;
    input.ciudad = row.ciudad;
    // Store and terminal names are read now, after the query, so they are the terminal's current
    // ones and not those at the time of the sale.
    input.branchName = c_.storeName();
    input.terminalName = c_.terminalName();
    input.issuedAt = row.issuedAt;
    input.internalCode = row.internalCode;
    // Folio and timbre are set together or not at all, so a factura that is not yet issued still
    // prints, identified by its internal code. Unlike the boleta's timbre, this one is rendered
    // within the step, without waiting for another future.
    if (row.status == QLatin1String("issued") && row.folio && row.dteXml) {
      // The timbre is drawn by the signer on this terminal at every build.
      input.timbre = renderTimbre(*signer_, *row.dteXml);
      input.folio = row.folio;
    }
    return builder_->build(input);
  });
}

Future<PrintOutcome> FacturaThermalPrintServiceImpl::printForSale(const QString& saleId) {
  // The printer check runs inside the wrapper, so `noPrinter` comes back as a normal outcome, and
  // only errors become `failed`.
  return neverFailing(this, [this, saleId] {
    const auto printer = c_.printer->state();
    if (!printer) return readyFuture(PrintOutcome::noPrinter);
    return sendBuilt(buildTicket(saleId), this, c_.dispatch, *printer);
  });
}

// ---- any sale, for the screen ----

SaleTicketServiceImpl::SaleTicketServiceImpl(std::shared_ptr<db::AppDatabase> database,
                                             std::shared_ptr<BoletaPrintServiceImpl> boleta,
                                             std::shared_ptr<FacturaThermalPrintServiceImpl> factura, QObject* parent)
    : QObject(parent), database_(std::move(database)), boleta_(std::move(boleta)), factura_(std::move(factura)) {}

Future<OptionalBytes> SaleTicketServiceImpl::buildForSale(const QString& saleId) {
  auto sale = database_->read([saleId](db::SqliteConnection& c) { return db::LocalSalesDao::getById(c, saleId); });
  return thenOnUi(sale, this, [this, saleId](const std::optional<db::LocalSale>& row) {
    // Only "factura" selects the factura ticket. Every other type, and a sale whose row is not
    // found, goes to the boleta builder, which yields nothing when there are no lines. No printer
    // is involved.
    if (row && row->docType == QLatin1String("factura")) return factura_->buildTicket(saleId);
    return boleta_->buildTicket(saleId);
  });
}

// ---- cash count ----

CashArqueoPrintServiceImpl::CashArqueoPrintServiceImpl(PrintContext context,
                                                       std::shared_ptr<CashArqueoTicketBuilder> builder,
                                                       QObject* parent)
    : QObject(parent), c_(std::move(context)), builder_(std::move(builder)) {}

Future<PrintOutcome> CashArqueoPrintServiceImpl::printForSession(const QString& sessionId) {
  return neverFailing(this, [this, sessionId] {
    // The printer is fixed before the database work starts, and sendBuilt() below receives this
    // same choice.
    const auto printer = c_.printer->state();
    if (!printer) return readyFuture(PrintOutcome::noPrinter);
    const QString orgId = c_.orgId();
    auto sources = c_.database->read([sessionId, orgId](db::SqliteConnection& c) {
      ArqueoTicketSources s;
      s.session = db::CashSessionsDao::getById(c, sessionId);
      // An unknown session ends the read early; the step below turns it into an empty optional, so
      // the outcome is `nothingToPrint` and not `failed`.
      if (!s.session) return s;
      s.totals = db::CashSessionsDao::totalsFor(c, sessionId);
      s.emitter = emitterOf(c, orgId);
      s.movements = db::CashSessionsDao::movementsFor(c, sessionId);
      return s;
    });
    auto built = thenOnUi(sources, this, [this](const ArqueoTicketSources& s) -> OptionalBytes {
      if (!s.session) return std::nullopt;
      CashArqueoTicketInput input;
      input.emitter = s.emitter;
      for (const auto& row : s.movements) input.movements.append(arqueoMovementOf(row));
      // The database row becomes a cash session entity first and only then the ticket's own
      // structure, so the ticket uses the entity's values and not the raw columns.
      input.session = arqueoSessionOf(toEntity(*s.session));
      input.storeName = c_.storeName();
      input.terminalName = c_.terminalName();
      input.totals = s.totals;
      return builder_->build(input);
    });
    return sendBuilt(built, this, c_.dispatch, *printer);
  });
}

}  // namespace morvia
