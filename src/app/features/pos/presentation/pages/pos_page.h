#pragma once
// The selling screen: the bar with the way back, the status chips, the keyboard help and
// the actions menu; the catalogue panel with the code field; the cart panel; and the checkout
// summary, or in the wide market layout the checkout itself. Layouts follow the width:
// above 700 the cafe layout puts the cart in a card beside the catalogue and the market
// layout embeds the checkout; at 700 or less both are one column. The function keys,
// the screen-wide key routing to the cart and the scanner capture live here too; the
// code entry and charging logic is in PosCodeEntry and PosCharging.
#include "core/providers/scope.h"
#include "features/pos/domain/checkout/checkout_entry.h"
#include "features/pos/presentation/pages/pos_page_hooks.h"
#include "features/pos/presentation/providers/pos_screen_host.h"
#include "features/settings/domain/org_selling_settings.h"
#include "platform/future.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <memory>

class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace morvia {

class AppRouter;
class BoletaPrintService;
class Clock;
class CartPanel;
class CashSessionActions;
class CurrentCashSessionNotifier;
class CashStatusChip;
class CheckoutDialog;
class CheckoutSummary;
class DeviceInfoNotifier;
class OrgSellingSettingsNotifier;
class PosCatalogPanel;
class PosCharging;
class PosCodeEntry;
class PosConnectionChip;
class PosInputBar;
class PosNotifier;
class PosPrinterChip;
class PosSyncChip;
class ScannerKeyCapture;
class SearchTextField;
class SessionNotifier;
struct CheckoutDialogDeps;
struct PosSearchModalDeps;

enum class PosBodyMode { narrow, cafeWide, marketWide };

// The layout for a body `width` wide: wide is more than 700.
PosBodyMode posBodyModeFor(int width, PosLayout layout);
// The cafe layout's cart card: half the width, at most 500.
int posCartCardWidth(int width);
// The market layout's checkout card: 0.45 of the width, at most 520.
int posCheckoutCardWidth(int width);

enum class PosAction { reprint, manualInvoice, creditNote, openCash, closeCash, cashMovement, cashHistory };

class PosPage : public QWidget, public PosScreenHost {
  Q_OBJECT
 public:
  static constexpr int kWideAbove = 700;

  PosPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  ~PosPage() override;

  PosCodeEntry& codeEntry() const { return *codeEntry_; }
  PosCharging& charging() const { return *charging_; }
  SearchTextField* codeField() const;
  PosInputBar* inputBar() const { return inputBar_; }
  PosCatalogPanel* catalogPanel() const { return catalog_; }
  CartPanel* cartPanel() const { return cart_; }
  CheckoutSummary* summary() const { return summary_; }
  CheckoutDialog* embeddedCheckout() const { return embedded_; }
  QWidget* body() const { return body_; }
  PosBodyMode bodyMode() const { return mode_; }
  QFrame* cartCard() const { return cartCard_; }
  QFrame* checkoutCard() const { return checkoutCard_; }
  PosConnectionChip* connectionChip() const { return connectionChip_; }
  PosSyncChip* syncChip() const { return syncChip_; }
  PosPrinterChip* printerChip() const { return printerChip_; }
  CashStatusChip* cashChip() const { return cashChip_; }
  QToolButton* backButton() const { return backButton_; }
  QToolButton* helpButton() const { return helpButton_; }
  QToolButton* actionsButton() const { return actionsButton_; }
  // The actions menu while it is open.
  QMenu* actionsMenu() const { return menu_; }
  ScannerKeyCapture* scannerCapture() const { return scanner_; }

  // The actions menu's entries; `hasLastSale` and `hasOpenSession` enable the first and
  // the fourth.
  QMenu* buildActionsMenu(bool hasLastSale, bool hasOpenSession);
  // Opens the actions menu under its button (F10).
  void openActionsMenu();
  void runAction(PosAction action);

  // ---- PosScreenHost ----
  QString inputText() const override;
  void setInputText(const QString& text) override;
  void focusInput() override;
  bool isCurrentRoute() const override;
  bool inputHasFocus() const override;
  void showMessage(const PosMessage& message) override;
  Future<bool> ask(const PosQuestion& question) override;
  Future<std::optional<PosSearchHit>> openSearch(const QString& text, const QString& storeId) override;
  Future<std::optional<double>> askWeight(const ProductEntity& product, std::optional<double> initial) override;
  Future<std::optional<double>> askHours(const ServiceEntity& service, std::optional<double> initial) override;
  bool checkoutEmbedded() const override;
  Future<void> applyCheckoutEntry(const CheckoutEntry& entry) override;
  Future<std::optional<SubmitResult>> showCheckoutDialog(const CheckoutEntry& entry,
                                                          std::function<Future<ChargeAttempt>()> submit) override;
  Future<void> showSaleCompletedSheet(const SubmitResult& result, bool showPrintNotes) override;
  Future<TicketPreviewAnswer> showTicketPreview(const TicketPreviewRequest& request) override;
  Future<std::optional<FolioErrorAction>> askFolioError(const FolioErrorPrompt& prompt) override;
  void go(const QString& location) override;
  Future<void> pushAndWait(const QString& location) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* buildAppBar(Scope& scope);
  void bindShortcuts();
  // Repaints what took the theme's colours when it was built.
  void followTheme();
  void initPos();
  void relayout();
  void applyCardWidths();
  void editWeightAt(int index);
  // Opens checkout; a failure shows on the message line.
  void openCheckout(const CheckoutEntry& entry = {});
  void showShortcutsHelp();
  void openCashMovementSheet();
  void openInvoiceModal(bool creditNote);
  // The cart keys, for a key event that reached the screen or the empty code field.
  bool routeCartKey(QKeyEvent* event);

  AppRouter& router_;
  std::shared_ptr<PosNotifier> pos_;
  std::shared_ptr<OrgSellingSettingsNotifier> selling_;
  std::shared_ptr<PosPageHooks> hooks_;
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<DeviceInfoNotifier> device_;
  std::shared_ptr<CurrentCashSessionNotifier> cashSession_;
  std::shared_ptr<CashSessionActions> cashActions_;
  std::shared_ptr<BoletaPrintService> boletaPrint_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<PosSearchModalDeps> searchDeps_;
  std::unique_ptr<CheckoutDialogDeps> checkoutDeps_;
  PosCodeEntry* codeEntry_ = nullptr;
  PosCharging* charging_ = nullptr;
  ScannerKeyCapture* scanner_ = nullptr;

  PosConnectionChip* connectionChip_ = nullptr;
  PosSyncChip* syncChip_ = nullptr;
  PosPrinterChip* printerChip_ = nullptr;
  CashStatusChip* cashChip_ = nullptr;
  QToolButton* backButton_ = nullptr;
  QToolButton* helpButton_ = nullptr;
  QToolButton* actionsButton_ = nullptr;
  QPointer<QMenu> menu_;

  QWidget* body_ = nullptr;
  QWidget* frame_ = nullptr;  // the current layout's containers, rebuilt on a mode change
  PosInputBar* inputBar_ = nullptr;
  PosCatalogPanel* catalog_ = nullptr;
  CartPanel* cart_ = nullptr;
  CheckoutSummary* summary_ = nullptr;
  QWidget* summaryBox_ = nullptr;  // the summary with its padding
  CheckoutDialog* embedded_ = nullptr;
  QFrame* cartCard_ = nullptr;
  QFrame* checkoutCard_ = nullptr;
  PosBodyMode mode_ = PosBodyMode::narrow;
  bool laidOut_ = false;
};

}  // namespace morvia
