#pragma once
#include "platform/future.h"
// The confirmation before a cash session is closed: the counted amount, what closing
// means, and a warning when a sale in progress still has items.
#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <optional>

#include <cstdint>

class QLabel;
class QPushButton;

namespace morvia {

class CashCloseConfirm : public QWidget {
  Q_OBJECT
 public:
  CashCloseConfirm(int64_t countedCents, int pendingItems, std::optional<int64_t> expectedCents = std::nullopt,
                   QWidget* parent = nullptr);

  QLabel* warningLabel() const { return warning_; }  // null without a sale in progress
  QPushButton* backButton() const { return back_; }
  QPushButton* confirmButton() const { return confirm_; }
  QString bodyText() const;

 Q_SIGNALS:
  void answered(bool confirmed);

 private:
  QList<QLabel*> lines_;
  QLabel* warning_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* confirm_ = nullptr;
};

// The warning text for a sale in progress with `items` items.
QString cashPendingSaleWarning(int items);

// Opens the dialog over `context`'s window; true only for "Cerrar caja". The keyboard is on
// "Cerrar caja" when the count squares with `expectedCents`, else on "Volver a contar".
Future<bool> confirmCashClose(QWidget* context, int64_t countedCents, int pendingItems,
                              std::optional<int64_t> expectedCents = std::nullopt);
// What the count differs from the expected cash, as the confirmation states it:
// "Se esperaban $12.000: faltan $500." / "…: sobran $500." / "…: la caja cuadra."
QString cashCloseDifferenceText(int64_t countedCents, int64_t expectedCents);

}  // namespace morvia
