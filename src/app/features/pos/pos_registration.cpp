/*
 * Connects the selling page to the features it opens. The page's hooks are a set of functions
 * built from the scope: they read and watch the selected printer, and open the ticket preview, the
 * invoice and credit-note modals and the panel of waiting documents. Registration puts the factory
 * of those hooks in the scope and adds the page under its name, so the page depends on the hooks
 * and not on the widgets behind them.
 */
#include "features/pos/pos_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/dte/presentation/widgets/credit_note_modal.h"
#include "features/dte/presentation/widgets/factura_preview_modal.h"
#include "features/dte/presentation/widgets/manual_invoice_modal.h"
#include "features/dte/presentation/widgets/waiting_facturas_panel.h"
#include "features/pos/presentation/pages/pos_entry_page.h"
#include "features/pos/presentation/pages/pos_page_hooks.h"
#include "features/printing/domain/printer_providers.h"
#include "features/printing/presentation/ticket_preview_dialog.h"

namespace morvia {

namespace {

// A preview closed without a result and one that is simply done both give the default answer; only
// a scan carries a code along.
TicketPreviewAnswer posTicketPreviewAnswerFor(const std::optional<TicketPreviewResult>& result) {
  if (!result) return {};
  switch (result->kind) {
    case TicketPreviewResult::Kind::scanned: return {TicketPreviewAnswer::Kind::scanned, result->code};
    case TicketPreviewResult::Kind::reprint: return {TicketPreviewAnswer::Kind::reprint, {}};
    case TicketPreviewResult::Kind::configurePrinter: return {TicketPreviewAnswer::Kind::configurePrinter, {}};
    case TicketPreviewResult::Kind::done: break;
  }
  return {};
}

// The hooks live in the scope, so the scope outlives every call through them.
std::shared_ptr<PosPageHooks> makePosPageHooks(Scope& s) {
  Scope* owner = &s;
  // The two printer hooks each hold this shared pointer, which keeps the notifier alive as long as
  // they are.
  std::shared_ptr<SelectedPrinterNotifier> printer = s.read(selectedPrinterProvider);
  auto hooks = std::make_shared<PosPageHooks>();
  hooks->selectedPrinter = [printer]() -> std::optional<PosPrinterInfo> {
    const auto& device = printer->state();
    if (!device) return std::nullopt;
    return PosPrinterInfo{device->name, device->label};
  };
  hooks->watchPrinter = [printer](QObject* context, std::function<void()> changed) {
    // With `context` as the receiver, Qt drops the connection when that object is destroyed, so
    // `changed` is not called for a widget that is gone.
    QObject::connect(printer.get(), &NotifierBase::changed, context, std::move(changed));
  };
  hooks->ticketPreview = [owner](QWidget* context, const TicketPreviewRequest& request) {
    // The mapping only copies values, so it runs directly in the thread that finishes the preview
    // instead of being queued.
    return showTicketPreview(*owner, context, request.saleId, request.outcome, request.dtePending, request.title)
        .then(QtFuture::Launch::Sync, posTicketPreviewAnswerFor);
  };
  hooks->manualInvoice = [owner](QWidget* context, const QString& orgId) {
    return showManualInvoiceModal(context, *owner, orgId);
  };
  hooks->creditNote = [owner](QWidget* context, const QString& orgId) {
    return showCreditNoteModal(context, *owner, orgId);
  };
  hooks->facturaPreview = [owner](QWidget* context, const FacturaDraft& document) {
    return showFacturaPreviewModal(context, *owner, document);
  };
  hooks->waitingDocuments = [owner](QWidget* parent) -> QWidget* {
    return new WaitingFacturasPanel(*owner, WaitingFacturasPlace::sellingScreen, parent);
  };
  return hooks;
}

}  // namespace

void registerPosFeature(Scope& scope, PageRegistry& pages) {
  scope.overrideFactory(posPageHooksProvider, Provider<PosPageHooks>::Factory(makePosPageHooks));
  // The router is read when a page is built, not at registration.
  pages.add(QStringLiteral("PosEntryPage"),
            [](Scope& s, const RouteMatch&) { return new PosEntryPage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
