#pragma once
// The money of a sale around checkout: the total plate (full in the checkout dialog,
// compact in the checkout summary), the cafe layout's checkout summary with its charge
// button, and the sheet that tells the change to hand over after a charged sale.
#include "core/providers/scope.h"
#include "features/pos/domain/pos_state.h"
#include "features/pos/domain/submit_result.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace morvia {

class CheckoutNotifier;
class PosKeyCap;
class PosNotifier;

// The total of a sale with its discounts, tax split and, once payments are committed,
// the amount still to pay. Redrawn from the sale state it is given and the checkout state.
class CheckoutTotalPlate : public QWidget {
  Q_OBJECT
 public:
  CheckoutTotalPlate(std::shared_ptr<CheckoutNotifier> checkout, bool compact, QWidget* parent = nullptr);
  ~CheckoutTotalPlate() override;

  void setSale(const PosState& sale);
  bool isCompact() const { return compact_; }

  // The texts as shown, for tests: "TOTAL"/"Total" row, tax line(s), "Restante" row.
  QString totalText() const;
  QString taxText() const;  // full form: the one tax line; compact: its lines joined by "\n"
  std::optional<QString> remainingText() const;
  std::optional<QString> discountsText() const;

 private:
  void render();

  std::shared_ptr<CheckoutNotifier> checkout_;
  bool compact_;
  PosState sale_;
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The cafe layout's checkout panel: the compact plate of the live sale, the "Cobrar"
// button (Enter) and the "F1 Ayuda" hint.
class CheckoutSummary : public QWidget {
  Q_OBJECT
 public:
  CheckoutSummary(Scope& scope, std::function<void()> openCheckout, std::function<void()> help,
                  QWidget* parent = nullptr);

  QPushButton* chargeButton() const { return charge_; }
  CheckoutTotalPlate* plate() const { return plate_; }
  // The button's colours from the theme now in force (after a theme switch too).
  void restyleCharge();

 private:
  void render();
  // The button's text and key cap: white on the brand colour; while there is nothing to
  // charge, the page's surface colour, so the dark theme's grey button reads as disabled too.
  void paintChargeText();

  std::shared_ptr<PosNotifier> sale_;
  CheckoutTotalPlate* plate_ = nullptr;
  QPushButton* charge_ = nullptr;
  QLabel* chargeText_ = nullptr;
  PosKeyCap* chargeCap_ = nullptr;
};

// The print and tax-document notes of the sheet, in order.
QStringList saleCompletedWarnings(const SubmitResult& result, bool showPrintWarnings);

// "Venta cobrada" with the change to hand over, in a bottom sheet; the button, Enter
// and Esc close it. Finishes when it is closed.
Future<void> showSaleCompletedSheet(QWidget* context, const SubmitResult& result, bool showPrintWarnings);

}  // namespace morvia
