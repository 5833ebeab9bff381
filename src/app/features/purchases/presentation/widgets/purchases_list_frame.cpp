/*
 * Builds the shared page around a purchases list and switches its body between loading, failure,
 * empty view and cards. The constructor stacks the search row, the count line and the state view
 * in one column, hands that column to the page skeleton and then places the primary action. The
 * retry and refresh callbacks live in members and are looked up when they fire, so they can be set
 * after construction. The primary action is rebuilt when the window crosses between the desktop
 * and the narrow layout, which desktop_ remembers.
 */
#include "features/purchases/presentation/widgets/purchases_list_frame.h"

#include "core/theme/app_theme.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {


// Card lines show the server's names and notes.
QLabel* elidedLine(const QString& text, QWidget* parent) { return serverLine(text, parent); }

QString purchasesTabTitle(PurchasesTab tab) {
  return tab == PurchasesTab::ordenes ? QStringLiteral("Órdenes") : QStringLiteral("Proveedores");
}

PurchasesListFrame::PurchasesListFrame(AppRouter& router, PurchasesTab tab, const QString& primaryLabel,
                                       const QString& searchHint, std::function<void()> onPrimary, QWidget* parent)
    : QWidget(parent), router_(router), tab_(tab), primaryLabel_(primaryLabel), onPrimary_(std::move(onPrimary)) {
  // The search field waits for a click: the page itself holds the first focus.
  holdsKeyboardWithoutStop(this);
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);

  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 8, 0, 0);
  column_->setSpacing(4);
  search_ = new SearchTextField(searchHint, /*autofocus=*/false, content);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 0, 16, 0);
  searchRow->addWidget(search_);
  column_->addLayout(searchRow);
  count_ = new QLabel(content);
  count_->setProperty("muted", true);
  count_->setContentsMargins(20, 4, 20, 4);
  count_->hide();
  column_->addWidget(count_);

  listArea_ = new PagedRowList;
  listArea_->widget()->setObjectName(QStringLiteral("AppScaffold"));
  // The view is built before showFailure supplies a retry, so the handler reads onRetry_ at the
  // moment it runs and does nothing while it is empty.
  body_ = new ListStateView(listArea_, QString(), [this] {
    if (onRetry_) onRetry_();
  }, content);
  column_->addWidget(body_, 1);

  skeleton_ = new PageSkeleton(router_, purchasesTabTitle(tab_), content, {}, DesktopConstrained::kMaxWidth, this);
  outer_->addWidget(skeleton_);
  // Runs last because it uses skeleton_ and listArea_, both created above. desktop_ is still
  // unset, so this first call always builds the action.
  placePrimaryAction();
}

void PurchasesListFrame::setChips(const QList<QWidget*>& chips) {
  chips_ = new FilterChipBar(chips, nullptr, QMargins(16, 8, 16, 0), this);
  chips_->hide();
  // Index 1 is the slot right after the search row, so the chips land above the count line.
  column_->insertWidget(1, chips_);
}

void PurchasesListFrame::setLoadedExtras(bool visible, const QString& countText) {
  if (chips_) chips_->setVisible(visible);
  count_->setVisible(visible);
  count_->setText(countText);
}

void PurchasesListFrame::placePrimaryAction() {
  const bool desktop = ListPrimaryAction::isDesktop(this);
  // An unset desktop_ equals neither true nor false, so resetting it forces a rebuild. Resizes
  // that stay within one layout end here and leave the buttons alone.
  if (desktop_ == desktop) return;
  desktop_ = desktop;
  const ListPrimaryAction action{primaryLabel_, [this] { onPrimary_(); }};
  QList<QWidget*> actions = action.appBarActions(this);
  if (onRefresh_) actions.prepend(new RefreshButton(onRefresh_));
  skeleton_->setActions(actions);
  // The old button is deleted once control returns to the event loop, and the QPointer reads as
  // null if it was already destroyed.
  if (fab_) fab_->deleteLater();
  fab_ = action.fab(this);
  listArea_->column()->setContentsMargins(16, 8, 16, ListPrimaryAction::listBottomPadding(this));
}

void PurchasesListFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePrimaryAction();
}

void PurchasesListFrame::showLoading() { body_->showLoading(); }

void PurchasesListFrame::showFailure(const QString& message, std::function<void()> retry) {
  onRetry_ = std::move(retry);
  body_->showFailure(ListStateMessage{stateIcon(purchaseIconPixmap, PurchaseIcon::cloudOff, StateIconTone::error), {},
                                      message, {}, {}, {}});
}

void PurchasesListFrame::showEmpty(PurchaseIcon icon, const QString& text, const QString& action,
                                   std::function<void()> onAction) {
  body_->showEmpty(ListStateMessage{stateIcon(purchaseIconPixmap, icon), {}, text, {}, action, std::move(onAction)});
}


void PurchasesListFrame::showCards(int count, std::function<QWidget*(int)> cardFor, bool samePlace) {
  // Must be read before showLoaded changes the state. The place is kept only when cards are on
  // screen now; after a loading, failure or empty view the rows are set as a new list even if
  // samePlace is true.
  const bool again = samePlace && shown() == Shown::loaded;
  listArea_->setRows(count, std::move(cardFor), again);
  body_->showLoaded();
}

QWidget* PurchasesListFrame::cardsCanvas() const { return listArea_->rowsWidget(); }

void PurchasesListFrame::setOnRefresh(std::function<void()> onRefresh) {
  onRefresh_ = std::move(onRefresh);
  bindRefreshKeys(this, [this] { onRefresh_(); });
  // Forgets the layout so that placePrimaryAction does not stop early in an unchanged window;
  // without this the refresh button would wait for the next layout change.
  desktop_.reset();
  placePrimaryAction();
}

}  // namespace morvia
