/*
 * Takes a sale from the cart through checkout to what the cashier sees afterwards. Opening
 * checkout first checks the tax id, then hands over to the embedded checkout or shows a dialog
 * that charges through submitSale. Submitting is a chain of futures (tax id, cash session, folios,
 * the sale itself) in which a false stops the later steps. After a sale the checkout is reset and
 * its outcome goes to the message line, the change sheet or the ticket preview, all through the
 * host. The flags for an open dialog and a running charge, with the last known total, decide how a
 * change in the cart is treated.
 */
#include "features/pos/presentation/providers/pos_charging.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "core/utils/money.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/presentation/providers/cash_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/domain/dte_services.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/presentation/providers/pos_code_entry.h"
#include "features/pos/presentation/providers/pos_grid_providers.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/pos/presentation/providers/pos_screen_host.h"
#include "features/printing/domain/print_services.h"
#include "features/tickets/domain/printer_exception.h"
#include "features/pos/domain/checkout/checkout_entry.h"
#include "features/pos/domain/checkout/checkout_notifier.h"

namespace morvia {

namespace {

constexpr int kChargeMessageMs = 4000;
constexpr int kChargeWarningMs = 6000;

// Lowers checkout's "obtaining folios" flag when the last holder lets go: after the
// answer, and also when the screen goes first or the request fails.
class ObtainingFoliosFlag {
 public:
  // The weak pointer keeps the flag from prolonging the checkout's life; a checkout already gone
  // is skipped.
  explicit ObtainingFoliosFlag(std::weak_ptr<CheckoutNotifier> checkout) : checkout_(std::move(checkout)) {
    if (auto c = checkout_.lock()) c->setObtainingFolios(true);
  }
  ~ObtainingFoliosFlag() { lower(); }
  // A copy would lower the flag on its own destruction while the first holder still waits.
  ObtainingFoliosFlag(const ObtainingFoliosFlag&) = delete;
  ObtainingFoliosFlag& operator=(const ObtainingFoliosFlag&) = delete;
  // Letting go of the pointer makes a second call do nothing. This matters on a retry: the old
  // holder may be destroyed after a new one has raised the flag, and must not lower it again.
  void lower() {
    if (auto c = checkout_.lock()) c->setObtainingFolios(false);
    checkout_.reset();
  }

 private:
  std::weak_ptr<CheckoutNotifier> checkout_;
};

// A manual boleta needs no name of its own here, since submitSale requests no folios for it.
QString folioDocumentName(const CheckoutState& state) {
  if (state.docType == SaleDocType::factura) return facturaTipoLabel(state.tipoFactura);
  return QStringLiteral("boleta afecta");
}

// Picks one cause in a fixed order: a terminal that cannot sign comes before being offline, and
// anything else counts as no folios. The error, if there is one, becomes its own paragraph, and
// the closing text explains what charging anyway means.
FolioErrorPrompt folioErrorPrompt(const CheckoutState& state, const FolioCheck& answer) {
  const QString name = folioDocumentName(state);
  const std::optional<QString>& error = answer.error;
  const bool offline = answer.offline;
  FolioErrorPrompt prompt;
  prompt.offline = offline;
  QString text;
  if (answer.cannotSign) {
    prompt.title = QStringLiteral("Este terminal no puede firmar");
    text = QStringLiteral("No se pidieron folios de ") + name + QStringLiteral(": este terminal no podría firmarlos.");
  } else if (offline) {
    prompt.title = QStringLiteral("Sin conexión para obtener folios");
    text = QStringLiteral("El terminal no pudo comunicarse con el servidor para obtener un folio de ") + name +
           QLatin1Char('.');
  } else {
    prompt.title = QStringLiteral("Sin folios disponibles");
    text = QStringLiteral("No se pudo obtener un folio para ") + name + QLatin1Char('.');
  }
  if (error) text += QStringLiteral("\n\n") + *error;
  text += QStringLiteral("\n\nSi cobras igual, la venta se registra pero el documento tributario queda pendiente "
                         "de emisión.");
  prompt.text = text;
  return prompt;
}

// The sale id is part of the test because callers dereference it to open the preview. An outcome
// of nothingToPrint is not a problem.
bool isPrintProblem(const SubmitResult& result) {
  return result.saleId && (result.printOutcome == PrintOutcome::noPrinter || result.printOutcome == PrintOutcome::failed);
}

}  // namespace

// Designated initialisers have to follow the order in which PosChargingDeps declares its members.
// Device, session, quickProducts, selectedCategory and sales are tested for null before use; the
// others are dereferenced directly and must be set.
PosChargingDeps posChargingDeps(Scope& scope) {
  return PosChargingDeps{
      .pos = scope.read(posNotifierProvider),
      .checkout = scope.read(checkoutProvider),
      .device = scope.read(deviceInfoProvider),
      .session = scope.read(sessionProvider),
      .database = scope.read(db::appDatabaseProvider),
      .cashParameters = scope.read(cashParametersProvider),
      .cashSessions = scope.read(cashSessionActionsProvider),
      .folios = scope.read(folioOrchestratorProvider),
      .boletaPrint = scope.read(boletaPrintServiceProvider),
      .quickProducts = scope.read(posQuickProductsProvider),
      .selectedCategory = scope.read(posSelectedCategoryProvider),
      .sales = scope.read(activeSaleLocalDatasourceProvider),
  };
}

PosCharging::PosCharging(PosChargingDeps deps, PosScreenHost& host, PosCodeEntry& codeEntry, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), host_(host), codeEntry_(codeEntry) {
  // Taken before connecting, so a cart that already has items is the starting point and not a
  // change.
  lastTotal_ = deps_.pos->state().totalCents();
  // The signal reports a change of the notifier, not of the total; onCartTotal filters out those
  // that leave the total as it was.
  connect(deps_.pos.get(), &NotifierBase::changed, this, [this] { onCartTotal(deps_.pos->state().totalCents()); });
}

PosCharging::~PosCharging() = default;

// Empty when nobody is signed in; ensureOrgTaxId then has nothing to check and lets the sale go
// on.
QString PosCharging::orgId() const {
  const auto session = deps_.session ? deps_.session->session() : std::nullopt;
  return session ? session->orgId : QString();
}

// Empty while the device has no record; submitSale refuses to charge in that case.
QString PosCharging::terminalId() const {
  const auto record = deps_.device ? deps_.device->record() : std::nullopt;
  return record ? record->id : QString();
}

// checkoutOpen_ is raised only for the dialog, so with the embedded checkout just the cart and a
// running submission decide.
bool PosCharging::canCharge() const {
  const auto& state = deps_.pos->state();
  return !state.items.isEmpty() && !state.isSubmitting && !checkoutOpen_;
}

Future<void> PosCharging::openCheckout() { return openCheckout(CheckoutEntry{}); }

Future<void> PosCharging::openCheckout(const CheckoutEntry& entry) {
  // Finishes at once and without a message, so a key pressed on an empty cart or during a charge
  // has no effect.
  if (!canCharge()) return readyFuture();
  return thenOnUi(ensureOrgTaxId(), this, [this, entry](bool ready) -> Future<void> {
    if (!ready) {
      codeEntry_.resetInput();
      return readyFuture();
    }
    if (host_.checkoutEmbedded()) return host_.applyCheckoutEntry(entry);
    // A dialog left earlier without charging leaves nothing behind: its document type,
    // its customer and any refusal are not this checkout's.
    deps_.checkout->startFor(deps_.pos->state().customer);
    // Raised before the dialog is shown: from here a second opening is refused, and onCartTotal
    // leaves the message line and the focus alone.
    checkoutOpen_ = true;
    auto shown = attempt([&] { return host_.showCheckoutDialog(entry, [this] { return submitSale(); }); });
    return thenOnUi(
        shown, this,
        [this](std::optional<SubmitResult> result) {
          checkoutOpen_ = false;
          // No result means the dialog closed without a sale, so the payments applied in it are
          // cancelled and the code field is made ready again.
          if (!result) {
            deps_.checkout->cancelPayments();
            codeEntry_.resetInput();
            return;
          }
          afterSale(*result);
        },
        [this](const Failure& failure) {
          // The flag has to fall on failure too, or canCharge would refuse every later checkout.
          // The failure is thrown on for the caller to report.
          checkoutOpen_ = false;
          throw failure;
        });
  });
}

// Answers in three ways: a result when the sale was registered, an error text when it was refused,
// and an empty attempt when an earlier step stopped it, for which the cashier has already been
// asked. A failure in a step travels on through the future.
Future<ChargeAttempt> PosCharging::submitSale() {
  const QString terminal = terminalId();
  if (terminal.isEmpty()) return readyFuture(ChargeAttempt{.error = QStringLiteral("Dispositivo no registrado.")});

  auto cashReady = thenOnUi(ensureOrgTaxId(), this, [this, terminal](bool ok) -> Future<bool> {
    if (!ok) return readyFuture(false);
    return ensureOpenCashSession(terminal);
  });
  // An earlier false is passed along without asking for folios, so none are requested for a sale
  // that cannot go on.
  auto foliosReady = thenOnUi(cashReady, this, [this](bool ok) -> Future<bool> {
    if (!ok) return readyFuture(false);
    // A manual boleta has no document code and needs no folio.
    if (const auto code = deps_.checkout->state().dteCode()) return ensureFolios(*code);
    return readyFuture(true);
  });
  return thenOnUi(foliosReady, this, [this](bool ok) -> Future<ChargeAttempt> {
    if (!ok) return readyFuture(ChargeAttempt{});
    // Copied only now, after the questions of the earlier steps, so customer, document type and
    // payments all come from the same moment.
    const CheckoutState state = deps_.checkout->state();
    // Raised before submit so that a total changing during the charge is not taken for an edit by
    // the cashier; otherwise onCartTotal would report it to checkout, which can drop the applied
    // payments.
    charging_ = true;
    auto submitted = attempt([&] {
      return deps_.pos->submit(state.customer, state.docType, state.payments(), state.tipoFactura);
    });
    return thenOnUi(
        submitted, this,
        [this](SubmitResult result) {
          charging_ = false;
          if (result.ok) return ChargeAttempt{.result = result};
          return ChargeAttempt{.error = result.message.value_or(QStringLiteral("Error al registrar la venta."))};
        },
        [this](const Failure& failure) -> ChargeAttempt {
          charging_ = false;
          throw failure;
        });
  });
}

// True means the sale may go on. Without an organisation there is nothing to look up, and the
// answer is true.
Future<bool> PosCharging::ensureOrgTaxId() {
  const QString org = orgId();
  if (org.isEmpty()) return readyFuture(true);
  return thenOnUi(deps_.database->siiEmisorConfigDao().lacksTaxId(org), this, [this](bool lacks) -> Future<bool> {
    if (!lacks) return readyFuture(true);
    const PosQuestion question{
        .title = QStringLiteral("Falta el RUT de tu negocio"),
        .text = QStringLiteral("Antes de vender necesitas ingresar el RUT de la empresa en Configuración → Compañía."),
        .noLabel = QStringLiteral("Ahora no"),
        .yesLabel = QStringLiteral("Ir a Compañía")};
    return thenOnUi(host_.ask(question), this, [this](bool go) -> Future<bool> {
      if (!go) return readyFuture(false);
      // Coming back from settings answers false even if the tax id was entered there; the cashier
      // charges again and the check runs anew.
      return thenOnUi(host_.pushAndWait(QStringLiteral("/settings")), this, [] { return false; });
    });
  });
}

// True at once when the organisation does not require an open shift; otherwise the terminal must
// have a current session.
Future<bool> PosCharging::ensureOpenCashSession(const QString& terminal) {
  if (!deps_.cashParameters->state().requireOpenShift) return readyFuture(true);
  return thenOnUi(deps_.cashSessions->currentSessionId(terminal), this,
                  [this](std::optional<QString> session) -> Future<bool> {
                    if (session) return readyFuture(true);
                    const PosQuestion question{
                        .title = QStringLiteral("La caja está cerrada"),
                        .text = QStringLiteral("Esta organización exige abrir la caja antes de cobrar, para que el "
                                               "cierre pueda cuadrar contra el efectivo del cajón."),
                        .noLabel = QStringLiteral("Cancelar"),
                        .yesLabel = QStringLiteral("Abrir caja")};
                    return thenOnUi(host_.ask(question), this, [this](bool open) -> Future<bool> {
                      if (!open) return readyFuture(false);
                      // Opening the cash session does not resume the charge either: the next
                      // attempt looks the session up again.
                      return thenOnUi(host_.pushAndWait(QStringLiteral("/cash/open")), this, [] { return false; });
                    });
                  });
}

Future<bool> PosCharging::ensureFolios(int dteCode) {
  // Both continuations hold this one flag through the shared pointer, as the flag itself cannot be
  // copied.
  auto flag = std::make_shared<ObtainingFoliosFlag>(deps_.checkout);
  auto check = attempt([&] { return deps_.folios->ensureFoliosFor(dteCode); });
  return thenOnUi(
      check, this,
      [this, flag, dteCode](FolioCheck answer) -> Future<bool> {
        // Lowered before any prompt, so checkout does not claim to be obtaining folios while the
        // cashier decides.
        flag->lower();
        if (answer.ok) return readyFuture(true);
        const auto prompt = folioErrorPrompt(deps_.checkout->state(), answer);
        return thenOnUi(host_.askFolioError(prompt), this,
                        [this, dteCode](std::optional<FolioErrorAction> action) -> Future<bool> {
                          // A retry starts the whole request again with a new flag. There is no
                          // limit on attempts, but each one needs the cashier's choice.
                          if (action == FolioErrorAction::retry) return ensureFolios(dteCode);
                          // A prompt closed without a choice holds no action, compares unequal and
                          // so stops the charge.
                          return readyFuture(action == FolioErrorAction::chargeAnyway);
                        });
      },
      [flag](const Failure& failure) -> Future<bool> {
        flag->lower();
        throw failure;
      });
}

// Runs once the sale is registered, so nothing here can undo it. Failing to mark the outcome as
// shown is only logged; the sale may then be announced again by announceUnshownSale.
void PosCharging::afterSale(const SubmitResult& result) {
  // Remembered before anything else is shown: the cashier has the outcome on screen.
  if (deps_.sales && result.saleId)
    onUi(deps_.sales->markOutcomeShown(*result.saleId), this, [] {}, [](const Failure& f) {
      AppLogger::error(QStringLiteral("PosCharging"), QStringLiteral("no se guardó la venta como mostrada: ") + f.message());
    });
  // Prepares the counter for the next sale before the outcome is shown: checkout is reset, the
  // quick products are reloaded and no category stays selected.
  deps_.checkout->reset();
  if (deps_.quickProducts) deps_.quickProducts->refresh();
  if (deps_.selectedCategory) deps_.selectedCategory->select(std::nullopt);

  const bool printProblem = isPrintProblem(result);
  // A completed sale's own note (its document's state could not be read) stays on the
  // counter's line after whatever else the sale shows.
  const QString note = result.message.value_or(QString());
  // Without change to hand back the sheet is skipped. With changeCents at 0 and a failed print the
  // preview opens directly; with changeCents at 50000 the sheet comes first and the preview
  // follows it.
  if (result.changeCents < 1) {
    if (printProblem) {
      // This path has no other place for the document's state, so documentNote fills in when the
      // sale has no message. The code field is not reset here because the preview does that when
      // it is answered.
      openTicketPreview(*result.saleId, result.printOutcome, note.isEmpty() ? result.documentNote() : note);
    } else {
      showSaleOutcome(result);
      codeEntry_.resetInput();
    }
    return;
  }
  // The sheet leaves out the print notes when there is a print problem, since the preview that
  // follows carries the outcome.
  onAnswer(
      host_.showSaleCompletedSheet(result, !printProblem), this,
      [this, result, printProblem, note] {
        // isPrintProblem has already required a sale id, so the dereference holds. The preview is
        // not awaited, and the note below is set while it may still be open.
        if (printProblem) openTicketPreview(*result.saleId, result.printOutcome, note);
        else codeEntry_.resetInput();
        if (!note.isEmpty())
          host_.showMessage(PosMessage{.text = QStringLiteral("Venta registrada. ") + note,
                                       .tone = PosMessageTone::warning,
                                       .durationMs = kChargeWarningMs});
      });
}

// A factura with folio 120 ends in "factura 120", and one without a folio in "factura pendiente de
// emisión". A manual boleta gets neither ending, as it has no folio to wait for.
QString PosCharging::unshownSaleNotice(const UnshownSale& sale) {
  QString document;
  switch (sale.docType) {
    case SaleDocType::boletaManual: document = QStringLiteral("boleta manual"); break;
    case SaleDocType::boletaAfecta: document = QStringLiteral("boleta"); break;
    case SaleDocType::factura: document = QStringLiteral("factura"); break;
  }
  if (sale.docType != SaleDocType::boletaManual)
    document += sale.folio ? QLatin1Char(' ') + QString::number(*sale.folio) : QStringLiteral(" pendiente de emisión");
  return QStringLiteral("La última venta se registró: ") + formatCLP(sale.totalCents) + QStringLiteral(", ") + document;
}

// Here the sale is marked first and shown only once that has succeeded, so a failed marking shows
// nothing and fails the future. Without a sales source or an unshown sale it finishes quietly.
Future<void> PosCharging::announceUnshownSale() {
  if (!deps_.sales) return readyFuture();
  auto sales = deps_.sales;
  return thenOnUi(sales->lastUnshownSale(), this, [this, sales](const std::optional<UnshownSale>& sale) -> Future<void> {
    if (!sale) return readyFuture();
    return thenOnUi(sales->markOutcomeShown(sale->saleId), this, [this, sale = *sale] {
      host_.showMessage(PosMessage{.text = unshownSaleNotice(sale), .tone = PosMessageTone::warning,
                                   .durationMs = kChargeWarningMs});
      const bool pending = sale.docType != SaleDocType::boletaManual && !sale.folio;
      // No print is attempted here, so the preview receives printed as its outcome and a missing
      // folio is told through the separate pending text.
      openTicketPreview(sale.saleId, PrintOutcome::printed,
                        pending ? QStringLiteral("El documento tributario quedó pendiente de emisión.") : QString(),
                        QStringLiteral("Última venta"));
    });
  });
}

// The short success message needs both a clean result and no message; otherwise the notes are
// gathered into one warning.
void PosCharging::showSaleOutcome(const SubmitResult& result) {
  if (result.isClean() && !result.message) {
    host_.showMessage(PosMessage{.text = QStringLiteral("Venta registrada correctamente."),
                                 .tone = PosMessageTone::success,
                                 .durationMs = kChargeMessageMs});
    return;
  }
  QStringList notes;
  if (result.printOutcome == PrintOutcome::noPrinter)
    notes << QStringLiteral("No se imprimió: el terminal no tiene impresora configurada.");
  if (result.printOutcome == PrintOutcome::failed) notes << QStringLiteral("No se pudo imprimir el documento.");
  if (const QString note = result.documentNote(); !note.isEmpty()) notes << note;
  if (result.message) notes << *result.message;
  std::optional<PosMessageAction> action;
  // The message carries one action, chosen in order: reprint, configure a printer, retry the
  // document. A sale with both a failed print and a refused document therefore offers only the
  // reprint.
  if (result.printOutcome == PrintOutcome::failed)
    action = PosMessageAction{QStringLiteral("Reimprimir"), [this] {
                                runReported(reprintLastBoleta(), QStringLiteral("[POS] reimpresión falló"));
                              }};
  else if (result.printOutcome == PrintOutcome::noPrinter)
    action = PosMessageAction{QStringLiteral("Configurar"), [this] { host_.go(QStringLiteral("/settings/peripherals")); }};
  else if (result.dteRefusal && result.saleId)
    action = PosMessageAction{QStringLiteral("Reintentar"), [this, saleId = *result.saleId] { retryDocument(saleId); }};
  host_.showMessage(PosMessage{.text = QStringLiteral("Venta registrada. ") + notes.join(QLatin1Char(' ')),
                               .tone = PosMessageTone::warning,
                               .durationMs = kChargeWarningMs,
                               .action = action});
}

void PosCharging::openTicketPreview(const QString& saleId, PrintOutcome outcome, const QString& dtePending,
                                    const QString& title) {
  onUi(
      host_.showTicketPreview(TicketPreviewRequest{saleId, outcome, title, dtePending}), this,
      [this](TicketPreviewAnswer answer) {
        // Comes before the answer is acted on, so the reset cannot wipe what handling a scanned
        // code puts in the field.
        codeEntry_.resetInput();
        switch (answer.kind) {
          case TicketPreviewAnswer::Kind::scanned:
            codeEntry_.runReported(codeEntry_.onScannedCode(answer.code), QStringLiteral("[POS] código escaneado"));
            break;
          case TicketPreviewAnswer::Kind::configurePrinter: host_.go(QStringLiteral("/settings/peripherals")); break;
          case TicketPreviewAnswer::Kind::reprint:
            runReported(reprintLastBoleta(), QStringLiteral("[POS] reimpresión falló"));
            break;
          case TicketPreviewAnswer::Kind::none: break;
        }
      },
      [this](const Failure&) { codeEntry_.resetInput(); });
}

// Each outcome leads to a message or, without a printer, to the last sale on screen. The preview
// is not awaited, so the future finishes once it has been opened.
Future<void> PosCharging::reprintLastBoleta() {
  auto reprint = attempt([&] { return deps_.boletaPrint->reprintLast(); });
  return thenOnUi(
      reprint, this,
      [this](PrintOutcome outcome) -> Future<void> {
        switch (outcome) {
          case PrintOutcome::printed:
            host_.showMessage(PosMessage{.text = QStringLiteral("Reimprimiendo última boleta…"),
                                         .durationMs = kChargeMessageMs});
            break;
          case PrintOutcome::noPrinter:
            // With no completed sale the lookup gives no id and nothing is shown.
            return thenOnUi(deps_.boletaPrint->lastCompletedSaleId(), this, [this, outcome](std::optional<QString> id) {
              if (id) openTicketPreview(*id, outcome, QString(), QStringLiteral("Última venta"));
            });
          case PrintOutcome::nothingToPrint:
            showError(QStringLiteral("No hay ninguna boleta reciente para reimprimir."));
            break;
          case PrintOutcome::failed: showError(QStringLiteral("No se pudo imprimir el documento.")); break;
        }
        return readyFuture();
      },
      [this](const Failure& failure) {
        // Printer errors are shown here and count as handled; any other failure goes on to the
        // caller, where runReported shows it.
        if (!failure.is<PrinterException>()) throw failure;
        showError(failure.message());
      });
}

// For work nobody waits on: a failure ends as an error on the message line.
void PosCharging::runReported(QFuture<void> work, const QString& what) {
  runUnawaited(std::move(work), this, what, [this](const Failure& failure) { showError(failure.message()); });
}

// One item gets the singular text, and 3 items give "Se quitarán los 3 productos…". The cart is
// untouched until the cashier confirms.
Future<void> PosCharging::confirmVoid(int64_t itemCount) {
  const QString text = itemCount == 1 ? QStringLiteral("Se quitará el producto del carrito y la venta quedará vacía.")
                                      : QStringLiteral("Se quitarán los %1 productos del carrito y la venta quedará vacía.")
                                            .arg(itemCount);
  const PosQuestion question{.title = QStringLiteral("¿Anular la venta?"),
                             .text = text,
                             .noLabel = QStringLiteral("Volver"),
                             .yesLabel = QStringLiteral("Anular venta"),
                             .destructive = true};
  return thenOnUi(host_.ask(question), this, [this](bool yes) -> Future<void> {
    if (!yes) return readyFuture();
    return deps_.pos->voidSale();
  });
}

// The optional holds the reason for a refusal, so an empty one means that the document was issued.
void PosCharging::retryDocument(const QString& saleId) {
  onUi(
      deps_.pos->retryDocument(saleId), this,
      [this](const std::optional<QString>& refusal) {
        if (refusal) {
          showError(QStringLiteral("Documento no emitido: ") + *refusal);
          return;
        }
        host_.showMessage(PosMessage{.text = QStringLiteral("Documento emitido."),
                                     .tone = PosMessageTone::success,
                                     .durationMs = kChargeMessageMs});
      },
      [this](const Failure& failure) { showError(failure.message()); });
}

void PosCharging::showError(const QString& text) {
  host_.showMessage(PosMessage{.text = text, .tone = PosMessageTone::error, .durationMs = kChargeMessageMs});
}

// Runs on each change of the notifier but acts only when the total differs. A cart going from
// 100000 to 120000 cents makes checkout review its payments; replacing an item by another of equal
// price does nothing.
void PosCharging::onCartTotal(int64_t totalCents) {
  if (lastTotal_ == totalCents) return;
  // Stored before the test for a running charge, so a total that changed during it is not treated
  // as new afterwards.
  lastTotal_ = totalCents;
  if (charging_) return;
  // Checkout is told even while its dialog is open; only the message and the focus below are held
  // back, because moving the focus would take the keys from the dialog.
  const bool dropped = deps_.checkout->onCartChanged(totalCents);
  if (checkoutOpen_) return;
  if (dropped) showError(QStringLiteral("Se quitaron los pagos aplicados: el total de la venta cambió."));
  host_.focusInput();
}

}  // namespace morvia
