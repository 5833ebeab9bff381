#pragma once
// Goods reception of one purchase order, in a modal dialog: the destination location,
// the supplier invoice and one row per line (cumulative received quantity, cost and the
// new sale price for the catalogue or the store's price list). "Confirmar recepción"
// shows what the reception will do and, once confirmed, sends one update of the order
// with status "received"; the server decides whether it ends partial or received.
#include "core/providers/scope.h"
#include "features/purchases/domain/reception_rules.h"
#include "features/stock/domain/stock_entities.h"
#include "platform/clock.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class BusyButton;
class PurchaseFormNotifier;
class StoreLocationsNotifier;

class PurchaseReceptionPage : public QWidget {
  Q_OBJECT
 public:
  enum class View { loading, failure, loaded };

  PurchaseReceptionPage(Scope& scope, const PurchaseSummaryEntity& purchase,
                        std::shared_ptr<PurchaseFormNotifier> notifier = nullptr, QWidget* parent = nullptr);

  View view() const { return view_; }
  const QList<ReceptionEntry>& entries() const { return entries_; }
  QLabel* errorLabel() const { return error_; }
  QComboBox* locationBox() const { return locationBox_; }
  QLineEdit* referenceEdit() const { return reference_; }
  QLineEdit* amountEdit() const { return amount_; }
  QPushButton* suggestionButton() const { return suggestion_; }
  BusyButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }
  QList<QLineEdit*> quantityEdits() const { return qtyEdits_; }
  QList<QLineEdit*> costEdits() const { return costEdits_; }
  QList<QLineEdit*> priceEdits() const { return priceEdits_; }
  QLabel* listPriceNotice() const { return listNotice_; }

  void load();
  void setLocation(const QString& locationId);
  void setDueDate(const std::optional<QDate>& date);
  // After a refusal: the keyboard in what mends it, scrolled into view.
  void focusWhereItMends();
  void giveKeyboard(QWidget* field);
  void submit();
  qint64 suggestedInvoiceCents() const { return morvia::suggestedInvoiceCents(entries_); }
  // The whole pesos the suggestion button shows and writes.
  qint64 suggestedInvoicePesos() const;

  QSize sizeHint() const override { return {640, 820}; }

 Q_SIGNALS:
  void finished(bool saved);

 private:
  struct Loaded;
  void buildLoaded();
  void rebuild();
  void renderLocations();
  void renderSuggestion();
  void renderRow(int index);
  void onOutcome();
  std::optional<QString> locationName() const;

  Scope& scope_;
  std::shared_ptr<Clock> clock_;
  PurchaseSummaryEntity purchase_;
  std::shared_ptr<PurchaseFormNotifier> notifier_;
  std::shared_ptr<StoreLocationsNotifier> locations_;
  View view_ = View::loading;
  QString errorText_;
  std::optional<PurchaseDetailEntity> detail_;
  QList<ReceptionEntry> entries_;
  bool listPriceFailed_ = false;
  std::optional<QString> locationId_;
  std::optional<QDate> dueDate_;
  QString referenceText_;
  QString amountText_;
  SeededPesos invoiceSeed_;  // the invoice amount the order holds
  int loadGeneration_ = 0;

  QVBoxLayout* body_ = nullptr;
  QWidget* bottomBar_ = nullptr;
  QLabel* error_ = nullptr;
  QWidget* locationHost_ = nullptr;
  QComboBox* locationBox_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QPushButton* dueButton_ = nullptr;
  QPushButton* suggestion_ = nullptr;
  BusyButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* listNotice_ = nullptr;
  QList<QLineEdit*> qtyEdits_;
  QList<QLineEdit*> costEdits_;
  QList<QLineEdit*> priceEdits_;
  QList<QWidget*> rowChips_;
  QList<QLabel*> rowNotes_;
  QList<QLabel*> rowReceivedNow_;
};

// Opens the reception of `purchase` over `context`'s window; true when a reception was
// saved, false when the dialog closed in any other way. A tap outside does not close it.
[[nodiscard]] Future<bool> openPurchaseReception(Scope& scope, QWidget* context, const PurchaseSummaryEntity& purchase,
                                                  std::shared_ptr<PurchaseFormNotifier> notifier);

// The "5 mar 2026" form of a payment date.
QString shortInvoiceDate(const QDate& date);

}  // namespace morvia
