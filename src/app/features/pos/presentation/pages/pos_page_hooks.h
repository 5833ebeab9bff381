#pragma once
// What the selling screen opens of the printing and tax-document screens, bound by the
// application (those features' pages come after this one). Unbound, the defaults show
// nothing: no selected printer, a ticket preview that closes at once with nothing, and
// no invoice modals.
#include "core/providers/scope.h"
#include "features/dte/domain/factura_types.h"
#include "features/pos/presentation/providers/pos_screen_host.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace morvia {

struct PosPrinterInfo {
  QString name;
  QString label;
};

struct PosPageHooks {
  // The terminal's selected printer, or none; `watchPrinter` calls back after each change
  // for as long as the context lives.
  std::function<std::optional<PosPrinterInfo>()> selectedPrinter;
  std::function<void(QObject* context, std::function<void()> changed)> watchPrinter;
  std::function<Future<TicketPreviewAnswer>(QWidget* context, const TicketPreviewRequest& request)> ticketPreview;
  // The document to review, or none.
  std::function<Future<std::optional<FacturaDraft>>(QWidget* context, const QString& orgId)> manualInvoice;
  std::function<Future<std::optional<FacturaDraft>>(QWidget* context, const QString& orgId)> creditNote;
  // Reviews, signs and prints the document.
  std::function<Future<void>(QWidget* context, const FacturaDraft& document)> facturaPreview;
  // The documents sent earlier and still pending, with their retry and withdrawal, shown
  // under the bar while there are any; none unbound.
  std::function<QWidget*(QWidget* parent)> waitingDocuments;
};

inline const Provider<PosPageHooks> posPageHooksProvider{[](Scope&) { return std::make_shared<PosPageHooks>(); },
                                                         "posPageHooksProvider"};

}  // namespace morvia
