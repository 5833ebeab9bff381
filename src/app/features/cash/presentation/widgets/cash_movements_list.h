#pragma once
// A session's cash movements, oldest first, following the table: the reason's arrow
// and label, its note, and the signed amount in the arrow's colour. Takes no space
// while there is no movement.
#include <QtWidgets/QWidget>

#include <memory>

class QVBoxLayout;

namespace morvia {

class CashMovementsNotifier;

class CashMovementsList : public QWidget {
  Q_OBJECT
 public:
  // `movements`: the session's movements (makeCashMovements).
  explicit CashMovementsList(std::shared_ptr<CashMovementsNotifier> movements, QWidget* parent = nullptr);

  // Each shown row as "label|notes|amount".
  const QStringList& rowTexts() const { return rows_; }

 private:
  void render();

  std::shared_ptr<CashMovementsNotifier> movements_;
  QVBoxLayout* column_ = nullptr;
  QStringList rows_;
};

}  // namespace morvia
