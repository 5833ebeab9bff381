#pragma once
// The documents the cashier sent that are still pending, where the cashier works (the
// selling screen, the manual invoice): each with its receiver, amount and age, the reason
// it was not issued, "Reintentar" and "Retirar". Hidden while there is none.
#include "core/providers/scope.h"
#include "features/dte/domain/dte_services.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace morvia {

class Clock;
class WaitingFacturasNotifier;

// "recién", "hace 5 min", "hace 3 h", "hace 1 día", "hace 4 días"; empty without a time.
QString waitingAgeText(const std::optional<QDateTime>& since, const QDateTime& now);
// What the cashier is told after giving a document up: "La factura no se emitió.", or
// that it had been issued meanwhile, with its folio.
QString facturaWithdrawalText(int tipoDte, const FacturaWithdrawal& withdrawal);

// Where the list stands. On the selling screen its rows scroll inside it past a few and
// its buttons never take the keyboard from the code field (the scanner types there); in a
// form it grows with its rows and its buttons are in the Tab chain.
enum class WaitingFacturasPlace { sellingScreen, form };

class WaitingFacturasPanel : public QFrame {
  Q_OBJECT
 public:
  WaitingFacturasPanel(Scope& scope, WaitingFacturasPlace place, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  // The buttons of the row of a document, by their text.
  QPushButton* rowButton(const QString& rowId, const QString& text) const;
  QList<QWidget*> rows() const;

  void retry(const QString& rowId);
  void withdraw(const QString& rowId);

 private:
  void render();
  int tipoOf(const QString& rowId) const;

  std::shared_ptr<WaitingFacturasNotifier> waiting_;
  std::shared_ptr<FacturaEmissionService> emission_;
  std::shared_ptr<Clock> clock_;
  QLabel* title_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  WaitingFacturasPlace place_;
  QScrollArea* scroll_ = nullptr;
  QTimer* ages_ = nullptr;
  // Rows whose retry or withdrawal is running: their buttons wait.
  QSet<QString> busy_;
};

}  // namespace morvia
