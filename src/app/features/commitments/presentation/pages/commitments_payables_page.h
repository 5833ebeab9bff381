#pragma once
// The supplier invoices that are payable or were paid, by status, under their total:
// a tap opens the mark-paid sheet, and the list is asked again after a change.
#include "features/commitments/domain/calendar_logic.h"
#include "features/commitments/presentation/pages/commitment_editors.h"
#include "features/commitments/presentation/providers/payables_notifier.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class ListStateView;
class PagedRowList;
class EntryStatusPill;
class Scope;
class SessionNotifier;

// One invoice: supplier, reference line, status pill, amount and a chevron.
class PayableCard : public QWidget {
  Q_OBJECT
 public:
  PayableCard(const PayableEntity& payable, QDate today, QWidget* parent = nullptr);
  const PayableEntity& payable() const { return payable_; }
  QString referenceText() const;
  QString pillText() const;
  EntryStatus pillStatus() const;
  QString amountText() const;

 Q_SIGNALS:
  void opened(const morvia::PayableEntity& payable);

 private:
  PayableEntity payable_;
  QLabel* reference_ = nullptr;
  QLabel* amount_ = nullptr;
  EntryStatusPill* pill_ = nullptr;
};

// "$12.000" over "1 factura · pendientes", with " · 2 sin monto" when some have none.
QString payablesCountLine(const PayablesState& state);

class CommitmentsPayablesPage : public QWidget {
  Q_OBJECT
 public:
  CommitmentsPayablesPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  QList<QPushButton*> chips() const { return chips_; }
  ListStateView* body() const { return body_; }
  QLabel* totalLabel() const { return total_; }
  QLabel* countLabel() const { return count_; }
  QList<PayableCard*> cards() const;

  void choose(PayableFilter filter);
  void refresh();
  void open(const PayableEntity& payable);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString orgId() const;
  void render();
  QWidget* payablesHeader(const PayablesState& s);

  std::shared_ptr<PayablesNotifier> payables_;
  std::shared_ptr<SessionNotifier> session_;
  CommitmentEditorDeps editors_;
  bool loadedOnce_ = false;
  QList<QPushButton*> chips_;
  ListStateView* body_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* count_ = nullptr;
  PagedRowList* list_ = nullptr;
  std::optional<PayableFilter> shownFilter_;  // the filter of the invoices shown
};

}  // namespace morvia
