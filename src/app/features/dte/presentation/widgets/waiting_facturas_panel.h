#pragma once
// The documents the cashier sent that are still pending, where the cashier works (the
// selling screen, the manual invoice): each with its receiver, amount and age, the reason
// it was not issued, "Reintentar" and "Retirar". Hidden while there is none.
#include "core/providers/clock.h"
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

// Each row's "Reintentar" and "Retirar" act once per intent (core/widgets/once_per_intent.h):
// the second press of a double click, which lands on the next row once the first row is
// gone, does nothing, nor does a press while the row's retry or withdrawal runs, nor one
// within the settle time after the rows went or moved. "Retirar" asks first. A row
// drawn again under the keyboard keeps it on the same button, or the next row's, and the
// view stays where it was.
class WaitingFacturasPanel : public QFrame {
  Q_OBJECT
 public:
  // On the selling screen, a screen shorter than this keeps the list folded to one line
  // ("Ver" opens it over the screen): its rows would squeeze the cart's totals.
  static constexpr int kFoldBelowHeight = 820;

  WaitingFacturasPanel(Scope& scope, WaitingFacturasPlace place, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  // The buttons of the row of a document, by their text.
  QPushButton* rowButton(const QString& rowId, const QString& text) const;
  QList<QWidget*> rows() const;
  // Folded to its one line (the selling screen when short); "Ver" opens the list.
  bool isFolded() const { return folded_; }
  QPushButton* openListButton() const { return open_; }
  void openList();

  void retry(const QString& rowId);
  // "Retirar": asks first (the keyboard on "Cancelar"), since the draft is gone after it.
  void askToWithdraw(const QString& rowId);
  void withdraw(const QString& rowId);
  // Whether the row's retry or withdrawal is running.
  bool running(const QString& rowId) const { return busy_.contains(rowId); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void fold();
  int tipoOf(const QString& rowId) const;
  // Where the keyboard goes when the list it was in went away: the first control after
  // the panel in what holds it.
  QWidget* controlAfter() const;

  Scope& scope_;
  std::shared_ptr<WaitingFacturasNotifier> waiting_;
  std::shared_ptr<FacturaEmissionService> emission_;
  std::shared_ptr<Clock> clock_;
  QLabel* title_ = nullptr;
  QPushButton* open_ = nullptr;
  QWidget* rowsBox_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  WaitingFacturasPlace place_;
  QScrollArea* scroll_ = nullptr;
  TimerHandle ages_;  // the ages move on, on the clock
  bool folded_ = false;
  // Rows whose retry or withdrawal is running: a press on their buttons does nothing.
  QSet<QString> busy_;
  QStringList shownIds_;  // the rows drawn last, in order
};

}  // namespace morvia
