#pragma once
// The "Órdenes" section of the purchases module: the orders of the terminal's store with
// a search, a status filter and one card per order. A card opens the editor in a dialog;
// "Recibir" on an order that awaits goods opens the goods reception. The list is asked
// again after either closes.
#include "core/providers/scope.h"
#include "features/purchases/domain/purchase_entities.h"

#include <QtCore/QPointer>

#include <optional>
#include <utility>
#include <QtWidgets/QFrame>

class QPushButton;

namespace morvia {

class AppRouter;
class PurchaseFormPage;
class PurchaseListNotifier;
class PurchasesListFrame;

class PurchaseCard : public QFrame {
  Q_OBJECT
 public:
  PurchaseCard(const PurchaseSummaryEntity& purchase, QWidget* parent = nullptr);
  const PurchaseSummaryEntity& purchase() const { return purchase_; }
  // "Recibir", for an order that awaits goods; none otherwise (a chevron instead).
  QPushButton* receiveButton() const { return receive_; }
  QString detailText() const;
  QString totalText() const;

 Q_SIGNALS:
  void clicked();
  void receiveRequested();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PurchaseSummaryEntity purchase_;
  QPushButton* receive_ = nullptr;
};

// The status pill of an order.
QWidget* makePurchaseStatusChip(const QString& status, QWidget* parent);

class PurchasesPage : public QWidget {
  Q_OBJECT
 public:
  PurchasesPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  PurchasesListFrame* frame() const { return frame_; }
  QList<QPushButton*> statusChips() const { return chips_; }
  QList<PurchaseCard*> cards() const;
  PurchaseFormPage* openForm() const { return form_.data(); }
  void openFormFor(const std::optional<PurchaseSummaryEntity>& purchase);
  void receive(const PurchaseSummaryEntity& purchase);

 private:
  QString storeId() const;
  void render();
  void refreshWithCurrentSearch();

  Scope& scope_;
  std::shared_ptr<PurchaseListNotifier> list_;
  PurchasesListFrame* frame_ = nullptr;
  std::optional<std::pair<QString, QString>> shownQuery_;  // search and status of the cards shown
  QList<QPushButton*> chips_;
  QPointer<PurchaseFormPage> form_;
};

}  // namespace morvia
