/*
 * Draws the promotions list and opens the form that creates or edits an entry. The page holds a
 * shared list notifier and redraws from its state: a change signal runs render(), which picks the
 * loading, failure, empty or card view. Input travels the other way, as calls to the notifier's
 * setSearch, setOnlyActive and load, and the page shows the outcome when the next change arrives.
 * A click on a card or on the primary action opens the form in a dialog, and closing that dialog
 * loads the list again.
 */
#include "features/promotions/presentation/pages/promotions_page.h"
#include "core/utils/number_text.h"

#include "core/theme/app_theme.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/overlays.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "core/widgets/elided_text.h"
#include "features/promotions/presentation/pages/promotion_form_page.h"
#include "features/promotions/presentation/pages/promotion_form_widgets.h"
#include "features/promotions/presentation/providers/promotion_list_notifier.h"
#include "features/promotions/presentation/providers/promotion_summary.h"
#include "features/promotions/presentation/widgets/promotion_preview_note.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

using namespace promotion_ui;

// The card keeps its own copy of the item, so it does not depend on the list state it was built
// from. The pill and the chip row are created only when there is something to show in them; an
// active promotion with priority 0 that is not exclusive has neither.
PromotionCard::PromotionCard(const PromotionSyncItem& item, QWidget* parent) : QFrame(parent), item_(item) {
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  const PromotionEntity& p = item.promotion;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 12, 14);
  row->setSpacing(14);
  row->addWidget(makeCardBadge([](const QColor& colour, int size,
                                   qreal ratio) { return promoIconPixmap(PromoIcon::offerTag, colour, size, ratio); },
                                this),
                 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  // One line, cut with an ellipsis when narrower than the name.
  name_ = serverLine(p.name, this);
  name_->setObjectName(QStringLiteral("PromotionName"));
  applyTextStyle(name_, AppTextStyles::productName());
  nameRow->addWidget(name_);
  if (!item.active) {
    inactive_ = makeInactivePill(this);
    nameRow->addWidget(inactive_);
  }
  // The stretch takes the spare width, which keeps the pill next to the name instead of at the far
  // edge.
  nameRow->addStretch(1);
  column->addLayout(nameRow);
  // The text is kept beside the label so that summaryText() does not depend on how much of it the
  // label has room to draw.
  summaryText_ = serverText(promotionSummary(item), kServerNoteLimit);
  summary_ = new ElidedLabel(summaryText_, 2, this);
  summary_->setProperty("muted", true);
  column->addWidget(summary_);
  // Only 0 counts as no priority: 3 gives "P3", and a negative value would get its chip too.
  if (p.priority != 0) chips_ << QStringLiteral("P") + QString::number(p.priority);
  if (p.exclusive) chips_ << QStringLiteral("Exclusiva");
  if (!chips_.isEmpty()) {
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    for (const QString& text : chips_) chipRow->addWidget(makeSmallChip(text, this));
    chipRow->addStretch(1);
    column->addLayout(chipRow);
  }
  row->addLayout(column, 1);
  QLabel* chevron = iconLabel(PromoIcon::chevron, AppTheme::of(this).colors.onSurfaceVariant, 20, this);
  // A pixmap has its colour and pixel ratio baked in, so the chevron must be drawn again with the
  // new theme. The theme is read inside the callback, because the one used above belongs to the
  // moment of construction.
  redrawOnThemeChange(chevron, [chevron] {
    chevron->setPixmap(promoIconPixmap(PromoIcon::chevron, AppTheme::of(chevron).colors.onSurfaceVariant, 20,
                                       chevron->devicePixelRatioF()));
  });
  row->addWidget(chevron);
}

QString PromotionCard::nameText() const { return serverText(item_.promotion.name); }
QString PromotionCard::summaryText() const { return summaryText_; }
// The pill exists only for an inactive item, so its pointer doubles as the flag.
bool PromotionCard::showsInactive() const { return inactive_ != nullptr; }

// A click counts on release and only with the left button still over the card, so pressing and
// then dragging off the card cancels it.
void PromotionCard::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// The order matters: placePrimaryAction() and render() use the filter bar, the count, the list
// area and the body, so all of these are created before the first of those calls.
PromotionsPage::PromotionsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      router_(&router),
      list_(scope.read(promotionListProvider)),
      formDeps_(PromotionFormDeps::from(scope)) {
  // The search field waits for a click: the page itself holds the first focus.
  holdsKeyboardWithoutStop(this);
  setFocus();
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);
  search_ = new SearchTextField(QStringLiteral("Buscar promoción"), /*autofocus=*/false, content);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 0, 16, 0);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);
  connect(search_, &SearchTextField::changed, this, [this](const QString& text) { list_->setSearch(text); });

  inactiveChip_ = makeFilterChip(QStringLiteral("Ver dadas de baja"), false);
  // The chip and the state are opposites: a checked chip asks for onlyActive false. Qt emits
  // clicked for a user's click but not for setChecked(), so render() can set the chip without
  // starting another request.
  connect(inactiveChip_, &QPushButton::clicked, this, [this](bool selected) { list_->setOnlyActive(!selected); });
  filterBar_ = new FilterChipBar({inactiveChip_}, nullptr, QMargins(16, 8, 16, 0), content);
  column->addWidget(filterBar_);
  count_ = muted(QString(), content, true);
  count_->setContentsMargins(20, 4, 20, 4);
  column->addWidget(count_);

  listArea_ = new PagedRowList;
  listArea_->widget()->setObjectName(QStringLiteral("AppScaffold"));
  listArea_->column()->setSpacing(10);
  body_ = new ListStateView(listArea_, QString(), [this] { list_->load(); }, content);
  column->addWidget(body_, 1);

  // F5 and Ctrl+R ask the server again, as the bar's refresh does.
  bindRefreshKeys(this, [this] { list_->load(); });
  outer_->addWidget(new QWidget(this));  // the page bar's place, filled by placePrimaryAction
  outer_->addWidget(new DesktopConstrained(content, DesktopConstrained::kMaxWidth, this), 1);
  placePrimaryAction();

  // The signal tells only of later changes, so whatever the notifier already holds is drawn once
  // by hand.
  connect(list_.get(), &NotifierBase::changed, this, &PromotionsPage::render);
  render();
}

// Runs on each resize but does its work only when the desktop answer changes. desktop_ starts
// empty, which equals neither true nor false, so the first call always goes through.
void PromotionsPage::placePrimaryAction() {
  const bool desktop = ListPrimaryAction::isDesktop(this);
  if (desktop_ == desktop) return;
  desktop_ = desktop;
  const ListPrimaryAction action{QStringLiteral("Nueva promoción"), [this] { openFormFor(std::nullopt); }};
  bar_ = action.placePageBar(*router_, QStringLiteral("Promociones"), outer_, fab_, this,
                             {new RefreshButton([this] { list_->load(); }, this)});
  // The list's bottom padding is worked out in render(), so a new placement needs another pass.
  if (listArea_) render();
}

void PromotionsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePrimaryAction();
}

// isVisibleTo() looks at hiding between the card and the list area, so the answer holds even while
// the page itself is off screen.
QList<PromotionCard*> PromotionsPage::cards() const {
  QList<PromotionCard*> shown;
  for (PromotionCard* card : listArea_->widget()->findChildren<PromotionCard*>())
    if (card->isVisibleTo(listArea_->widget())) shown << card;  // rows of a list replaced wait hidden to go
  return shown;
}

// The filter bar and the count stay visible for a loaded list with no rows, so a filter that
// matches nothing can still be changed. Loading and failure return early and leave the rows and
// shownQuery_ as they were.
void PromotionsPage::render() {
  const PromotionListState& s = list_->state();
  const AppTheme theme = AppTheme::of(this);
  const bool loaded = s.kind == PromotionListState::Kind::loaded;
  filterBar_->setVisible(loaded);
  count_->setVisible(loaded);
  if (loaded) {
    inactiveChip_->setChecked(!s.onlyActive);
    const auto n = s.promotions.size();
    count_->setText(countText(n, QStringLiteral("promoción"), QStringLiteral("promociones")));
  }
  switch (s.kind) {
    case PromotionListState::Kind::loading: body_->showLoading(); return;
    case PromotionListState::Kind::failure:
      body_->showFailure(ListStateMessage{stateIcon(promoIconPixmap, PromoIcon::cloudOff),
                                          QStringLiteral("No se pudieron cargar las promociones"), s.message, {}, {}, {}});
      return;
    case PromotionListState::Kind::loaded: break;
  }
  if (s.promotions.isEmpty()) {
    body_->showEmpty(ListStateMessage{stateIcon(promoIconPixmap, PromoIcon::offerTag), QStringLiteral("Sin promociones"),
                                      QStringLiteral("Una promoción baja el precio en la caja automáticamente: un "
                                                     "3x2, un porcentaje por categoría, un combo."),
                                      {}, {}, {}});
    return;
  }
  // The same list answered again (the form closed, a resize) keeps its place.
  const bool samePlace = body_->shown() == Shown::loaded && shownQuery_ == std::pair(list_->search(), s.onlyActive);
  // Saved only after the comparison above; done earlier, each query would match itself and a new
  // search would keep the old scroll place.
  shownQuery_ = std::pair(list_->search(), s.onlyActive);
  listArea_->column()->setContentsMargins(16, 8, 16, ListPrimaryAction::listBottomPadding(this));
  // The row builder holds its own copy of the list, because `s` refers to the notifier's state,
  // which may be replaced before a later row is built. QList shares its data, so the copy is
  // cheap.
  listArea_->setRows(
      static_cast<int>(s.promotions.size()),
      [this, promotions = s.promotions](int i) -> QWidget* {
        const PromotionSyncItem& item = promotions.at(i);
        auto* card = new PromotionCard(item, listArea_->rowsWidget());
        // The item is captured by value, so the form opens with the promotion as this card shows
        // it.
        connect(card, &PromotionCard::clicked, this, [this, item] { openFormFor(item); });
        return card;
      },
      samePlace);
  body_->showLoaded();
}


// Null before the first form and again once the form is destroyed, since a QPointer clears itself.
PromotionFormPage* PromotionsPage::openForm() const { return form_.data(); }

// Closing runs in a chain: the form's closeRequested dismisses the overlay, and the overlay's
// closedWith reloads the list. The reload hangs on the overlay rather than the form, so it also
// covers a dialog closed without the form asking. Both connections are made before present().
void PromotionsPage::openFormFor(const std::optional<PromotionSyncItem>& item) {
  auto* form = new PromotionFormPage(formDeps_, item);
  // A dialog over the page, as every other editor opens: the window's title bar (sync
  // state, notifications, account) stays in sight above it.
  auto* overlay = new AppDialog(this, form, PromotionFormPage::kMaxWidth + 48);
  form_ = form;
  connect(form, &PromotionFormPage::closeRequested, overlay, &ModalOverlay::dismiss);
  // Closed in any way, saved or not: the list is asked again while this page is shown.
  connect(overlay, &ModalOverlay::closedWith, this, [this] { list_->load(); });
  overlay->present();
}

}  // namespace morvia
