#pragma once
// The back-office list of the organisation's promotions, a page of cards at a time:
// search, the choice to list deactivated ones too, and the form to create or edit one. The list state lives in the
// shared promotions list, so the last answer shows at once when the page comes back.
#include "core/widgets/list_state_view.h"
#include "core/providers/scope.h"
#include "features/promotions/data/promotion_grpc_datasource.h"
#include "features/promotions/presentation/pages/promotion_form_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class AppShellPageBar;
class ModalOverlay;
class PagedRowList;
class PromotionListNotifier;
class SearchTextField;

// One listed promotion, clickable as a whole.
class PromotionCard : public QFrame {
  Q_OBJECT
 public:
  explicit PromotionCard(const PromotionSyncItem& item, QWidget* parent = nullptr);
  const PromotionSyncItem& item() const { return item_; }
  QString nameText() const;
  QString summaryText() const;
  bool showsInactive() const;
  // "P3", "Exclusiva"; empty when the chip row is hidden.
  QStringList chipTexts() const { return chips_; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PromotionSyncItem item_;
  QLabel* name_ = nullptr;
  QLabel* summary_ = nullptr;
  QString summaryText_;
  QLabel* inactive_ = nullptr;
  QStringList chips_;
};

class PromotionsPage : public QWidget {
  Q_OBJECT
 public:
  using Shown = ListStateView::Shown;

  PromotionsPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  Shown shown() const { return body_->shown(); }
  SearchTextField* searchField() const { return search_; }
  QPushButton* inactiveChip() const { return inactiveChip_; }
  QWidget* filterBar() const { return filterBar_; }
  QLabel* countLabel() const { return count_; }
  ListStateView* states() const { return body_; }
  QList<PromotionCard*> cards() const;
  // The form opened over the window, while it is open.
  PromotionFormPage* openForm() const;
  // Opens the form for an item (none: a new promotion); the list reloads when it closes.
  void openFormFor(const std::optional<PromotionSyncItem>& item);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void placePrimaryAction();

  AppRouter* router_;
  std::shared_ptr<PromotionListNotifier> list_;
  PromotionFormDeps formDeps_;
  std::optional<bool> desktop_;
  QVBoxLayout* outer_ = nullptr;
  AppShellPageBar* bar_ = nullptr;
  QPointer<QPushButton> fab_;
  SearchTextField* search_ = nullptr;
  QWidget* filterBar_ = nullptr;
  QPushButton* inactiveChip_ = nullptr;
  QLabel* count_ = nullptr;
  ListStateView* body_ = nullptr;
  PagedRowList* listArea_ = nullptr;
  // The search and the choice of the list on screen.
  std::optional<std::pair<QString, bool>> shownQuery_;
  QPointer<PromotionFormPage> form_;
};

}  // namespace morvia
