#pragma once
// The selling screen's side of charging: when checkout may open and how (a modal dialog,
// or the view embedded in the wide market layout), the checks that run when the cashier
// confirms the payment (an enrolled terminal, the organisation's tax id, an open cash
// session where the organisation requires one, folios for the tax document), completing
// the sale, and what the cashier sees afterwards: a message, the sale completed sheet or
// the ticket preview. Also the reprint of the last boleta, voiding the whole sale, and
// checkout's reaction to a cart total that changes under it.
#include "features/pos/domain/submit_result.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvia {

class BoletaPrintService;
class CashParametersNotifier;
class CashSessionActions;
class CheckoutNotifier;
class DeviceInfoNotifier;
class FolioOrchestrator;
class PosCodeEntry;
class PosNotifier;
class PosQuickProductsNotifier;
class PosScreenHost;
class PosSelectedCategoryNotifier;
class Scope;
class SessionNotifier;
class ActiveSaleLocalDatasource;
struct CheckoutEntry;
struct UnshownSale;
struct ChargeAttempt;
namespace db {
class AppDatabase;
}

struct PosChargingDeps {
  std::shared_ptr<PosNotifier> pos;
  std::shared_ptr<CheckoutNotifier> checkout;
  std::shared_ptr<DeviceInfoNotifier> device;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<db::AppDatabase> database;  // the emitter row's tax id
  std::shared_ptr<CashParametersNotifier> cashParameters;
  std::shared_ptr<CashSessionActions> cashSessions;
  std::shared_ptr<FolioOrchestrator> folios;
  std::shared_ptr<BoletaPrintService> boletaPrint;
  std::shared_ptr<PosQuickProductsNotifier> quickProducts;
  std::shared_ptr<PosSelectedCategoryNotifier> selectedCategory;
  std::shared_ptr<ActiveSaleLocalDatasource> sales;  // the last sale's shown mark
};

PosChargingDeps posChargingDeps(Scope& scope);

// Lives with the screen (a child of it); answers that arrive after it are dropped.
class PosCharging : public QObject {
 public:
  PosCharging(PosChargingDeps deps, PosScreenHost& host, PosCodeEntry& codeEntry, QObject* parent = nullptr);
  ~PosCharging() override;

  // The cart has lines, it is not being submitted, and no modal checkout is open.
  bool canCharge() const;
  // Opens checkout (nothing while it may not); the future finishes when the modal
  // checkout has closed and what follows it has been started.
  [[nodiscard]] Future<void> openCheckout(const CheckoutEntry& entry);
  [[nodiscard]] Future<void> openCheckout();
  // The submit callback of both checkout views.
  [[nodiscard]] Future<ChargeAttempt> submitSale();
  // What follows a completed sale.
  void afterSale(const SubmitResult& result);
  // When the selling screen starts: a sale completed but never shown as completed (the
  // program stopped in between) is told once, with its ticket preview, so that the
  // cashier does not charge it again.
  [[nodiscard]] Future<void> announceUnshownSale();
  // "La última venta se registró: $7.596, boleta 1234".
  static QString unshownSaleNotice(const UnshownSale& sale);
  [[nodiscard]] Future<void> reprintLastBoleta();
  // Signs the sale's pending document again (the cashier's retry after a refusal) and
  // says how it went.
  void retryDocument(const QString& saleId);
  // Asks, then voids the sale.
  [[nodiscard]] Future<void> confirmVoid(int64_t itemCount);
  void showError(const QString& text);
  // Lets `work` started by the cashier (checkout, a reprint) run on without waiting for
  // it: its failure is logged as `what` and its message shown on the message line.
  void runReported(QFuture<void> work, const QString& what);

  // The checks; each answers whether charging may go on.
  [[nodiscard]] Future<bool> ensureOrgTaxId();
  [[nodiscard]] Future<bool> ensureOpenCashSession(const QString& terminalId);
  [[nodiscard]] Future<bool> ensureFolios(int dteCode);

  bool checkoutOpen() const { return checkoutOpen_; }
  bool charging() const { return charging_; }

 private:
  void showSaleOutcome(const SubmitResult& result);
  void openTicketPreview(const QString& saleId, PrintOutcome outcome, const QString& dtePending = {},
                         const QString& title = QStringLiteral("Venta cobrada"));
  void onCartTotal(int64_t totalCents);
  QString orgId() const;
  QString terminalId() const;

  PosChargingDeps deps_;
  PosScreenHost& host_;
  PosCodeEntry& codeEntry_;
  bool checkoutOpen_ = false;
  bool charging_ = false;
  std::optional<int64_t> lastTotal_;
};

}  // namespace morvia
