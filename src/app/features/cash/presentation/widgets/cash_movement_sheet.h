#pragma once
// The movement sheet: money that enters or leaves the drawer outside of a sale, with
// its reason, amount and an optional detail. Recorded through the cash session actions.
#include "features/cash/domain/cash_movement.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace morvia {

class CashSessionActions;
class ClpPriceField;
class ModalOverlay;

class CashMovementSheet : public QWidget {
  Q_OBJECT
 public:
  CashMovementSheet(std::shared_ptr<CashSessionActions> actions, QString sessionId, QWidget* parent = nullptr);

  std::optional<CashMovementReason> reason() const { return reason_; }
  int64_t amountCents() const;
  const QList<QPushButton*>& reasonChips() const { return chips_; }
  ClpPriceField* amountField() const { return amount_; }
  QLineEdit* detailField() const { return detail_; }
  QPushButton* saveButton() const { return save_; }

  void choose(CashMovementReason reason);
  void save();

 Q_SIGNALS:
  // The movement was recorded.
  void recorded();

 private:
  void render();

  std::shared_ptr<CashSessionActions> actions_;
  QString sessionId_;
  std::optional<CashMovementReason> reason_;
  bool saving_ = false;
  QList<QPushButton*> chips_;
  ClpPriceField* amount_ = nullptr;
  QLineEdit* detail_ = nullptr;
  QPushButton* save_ = nullptr;
};

// Opens the sheet over `context`'s window; true when a movement was recorded, false
// when the sheet was closed without one.
Future<bool> showCashMovementSheet(QWidget* context, std::shared_ptr<CashSessionActions> actions,
                                    const QString& sessionId);

}  // namespace morvia
