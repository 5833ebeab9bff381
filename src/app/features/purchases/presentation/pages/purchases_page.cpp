/*
 * Shows the purchase orders of the terminal's store as a list of cards and opens the dialogs that
 * edit or receive them. Chips, search field, refresh and retry only ask the shared list notifier
 * for data; its changed signal then runs render, which draws the frame from the notifier's state.
 * A card holds a copy of its order and only emits signals, which the page turns into dialogs. The
 * list is asked again when the editor closes for whatever reason, but after a reception only if
 * one was saved.
 */
#include "features/purchases/presentation/pages/purchases_page.h"
#include "core/utils/wire_text.h"
#include "core/utils/number_text.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/purchases/presentation/pages/purchase_form_page.h"
#include "features/purchases/presentation/pages/purchase_reception_page.h"
#include "features/purchases/presentation/providers/purchase_providers.h"
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"
#include "features/purchases/presentation/widgets/purchases_list_frame.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

struct ChipColors {
  QColor background;
  QColor text;
};

// Statuses are compared as plain strings, and one that matches no known constant falls through to
// the neutral field colours, so a new server status still gets a readable chip. Received has its
// own fixed greens, one pair for dark and one for light.
ChipColors chipColors(const QString& status, const AppTheme& theme) {
  const auto& c = theme.colors;
  if (status == purchase_status::kPending) return {c.secondaryContainer, c.onSecondaryContainer};
  if (status == purchase_status::kPartial) return {c.tertiaryContainer, c.onTertiaryContainer};
  if (status == purchase_status::kReceived) {
    return theme.isDark() ? ChipColors{QColor(0x0C, 0x2B, 0x20), QColor(0x6F, 0xD3, 0xA8)}
                          : ChipColors{QColor(0xDC, 0xEF, 0xE5), QColor(0x0A, 0x52, 0x38)};
  }
  if (status == purchase_status::kCancelled) return {c.errorContainer, c.onErrorContainer};
  return {theme.textFieldFill(), c.onSurfaceVariant};
}

}  // namespace

QWidget* makePurchaseStatusChip(const QString& status, QWidget* parent) {
  auto* chip = new QLabel(purchaseStatusLabel(status), parent);
  chip->setObjectName(QStringLiteral("PurchaseStatusChip"));
  applyTextStyle(chip, AppTextStyles::sectionLabel());
  // The colours are passed as functions of the theme, not as values picked once. The status is
  // captured by copy because the functions can outlive the caller's reference.
  setThemedTextColor(
      chip, [status](const AppTheme& theme) { return chipColors(status, theme).text; },
      [status](const AppTheme& theme) { return chipColors(status, theme).background; },
      QStringLiteral("border-radius: 10px; padding: 2px 8px;"));
  return chip;
}

PurchaseCard::PurchaseCard(const PurchaseSummaryEntity& purchase, QWidget* parent)
    : QFrame(parent), purchase_(purchase) {
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  // Keyboard activation emits the same signal as a mouse click, so the page needs a single
  // connection for both.
  activatesByKeys(this, [this] { Q_EMIT clicked(); });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 12, 12);
  row->setSpacing(14);
  auto* badge = new QLabel(this);
  badge->setFixedSize(44, 44);
  badge->setAlignment(Qt::AlignCenter);
  // The icon's colour and pixel density are fixed in the pixmap when it is drawn, so the same
  // lambda runs once now and again on a theme change. It captures the pointer by value because the
  // local variable is gone by then.
  const auto paintBadge = [badge] {
    const AppTheme theme = AppTheme::of(badge);
    badge->setPixmap(purchaseIconPixmap(PurchaseIcon::receipt, theme.colors.primary, 22, badge->devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 12px; }")
                             .arg(theme.isDark() ? QStringLiteral("#0C2B20") : QStringLiteral("#DCEFE5")));
  };
  paintBadge();
  redrawOnThemeChange(badge, paintBadge);
  row->addWidget(badge, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* first = new QHBoxLayout;
  QLabel* number = elidedLine(purchase.purchaseNumber, this);
  applyTextStyle(number, AppTextStyles::productName());
  first->addWidget(number, 1);
  first->addWidget(makePurchaseStatusChip(purchase.status, this));
  column->addLayout(first);
  QLabel* supplier = elidedLine(purchase.supplierName, this);
  column->addWidget(supplier);
  auto* third = new QHBoxLayout;
  QLabel* detail = elidedLine(detailText(), this);
  detail->setProperty("muted", true);
  applyTextStyle(detail, AppTextStyles::productSub());
  third->addWidget(detail, 1);
  // An order with a total of 0 gets no amount at all rather than a zero.
  if (purchase.totalCents > 0) {
    auto* total = new QLabel(totalText(), this);
    total->setObjectName(QStringLiteral("PurchaseTotal"));
    total->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
    third->addWidget(total);
  }
  column->addLayout(third);
  row->addLayout(column, 1);

  // receive_ stays null in the other branch, so users of receiveButton() must check it. The button
  // consumes its own left clicks, so pressing it emits receiveRequested without also opening the
  // editor through the card's mouse handler.
  if (purchaseAwaitsGoods(purchase.status)) {
    receive_ = new QPushButton(QStringLiteral("Recibir"), this);
    receive_->setProperty("variant", QStringLiteral("outlined"));
    receive_->setCursor(Qt::PointingHandCursor);
    setPurchaseButtonIcon(receive_, PurchaseIcon::box, [](const AppTheme& t) { return t.colors.primary; }, 18);
    connect(receive_, &QPushButton::clicked, this, &PurchaseCard::receiveRequested);
    row->addWidget(receive_);
  } else {
    auto* chevron = new QLabel(this);
    followThemeWithIcon(chevron, PurchaseIcon::chevron, [](const AppTheme& t) { return t.colors.onSurfaceVariant; }, 20);
    row->addWidget(chevron);
  }
}

QString PurchaseCard::detailText() const {
  const auto& p = purchase_;
  // The date is taken after converting to local time: an order placed on 6 March at 01:30 UTC
  // reads 05/03 on a terminal three hours behind UTC.
  return joinPresent({p.storeName, countText(p.itemCount, QStringLiteral("producto"), QStringLiteral("productos")),
                      p.orderedAt.at.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"))},
                     QStringLiteral("  ·  "));
}

QString PurchaseCard::totalText() const { return formatCLP(purchase_.totalCents); }

void PurchaseCard::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // Releasing outside the card cancels the click, as with a button. The signal is emitted last, so
  // nothing touches the card after the slots have run.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

PurchasesPage::PurchasesPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), scope_(scope), list_(scope.read(purchaseListNotifierProvider)) {
  setObjectName(QStringLiteral("PurchasesPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new PurchasesListFrame(router, PurchasesTab::ordenes, QStringLiteral("Nueva orden"),
                                  QStringLiteral("Buscar por número, proveedor o tienda…"),
                                  [this] { openFormFor(std::nullopt); }, this);
  layout->addWidget(frame_);
  frame_->setOnRefresh([this] { refreshWithCurrentSearch(); });
  frame_->setFocus();
  QList<QWidget*> chipWidgets;
  // Chips are appended in the order of purchaseStatusFilters(); render pairs them with the filters
  // by index and depends on that.
  for (const PurchaseStatusFilter& f : purchaseStatusFilters()) {
    QPushButton* chip = makeFilterChip(f.label, list_->status() == f.value);
    const QString value = f.value;
    connect(chip, &QPushButton::clicked, this, [this, value] { list_->filterByStatus(storeId(), value); });
    chips_ << chip;
    chipWidgets << chip;
  }
  frame_->setChips(chipWidgets);
  connect(frame_->searchField(), &SearchTextField::changed, this,
          [this](const QString& text) { list_->search(storeId(), text); });
  connect(list_.get(), &NotifierBase::changed, this, &PurchasesPage::render);
  render();
  // The first request waits for the event loop, after construction has finished and changed is
  // connected. With the page as context, it is dropped if the page is destroyed first.
  QTimer::singleShot(0, this, [this] { list_->load(storeId()); });
}

// Read anew for each request, not cached; without a device record it yields an empty string.
QString PurchasesPage::storeId() const {
  const auto record = scope_.read(deviceInfoProvider)->record();
  return record ? record->storeId : QString();
}

QList<PurchaseCard*> PurchasesPage::cards() const {
  return frame_->cardsCanvas()->findChildren<PurchaseCard*>();
}

void PurchasesPage::render() {
  const PurchaseListState& s = list_->state();
  const bool loaded = s.kind == PurchaseListState::Kind::loaded;
  frame_->setLoadedExtras(loaded, loaded ? countText(s.total, QStringLiteral("orden"), QStringLiteral("órdenes")) : QString());
  if (loaded) {
    const auto& filters = purchaseStatusFilters();
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(filters[i].value == s.status);
  }
  // Only the loaded state goes past this switch, so shownQuery_ keeps describing the last cards
  // shown while a request is loading or has failed.
  switch (s.kind) {
    case PurchaseListState::Kind::loading: frame_->showLoading(); return;
    case PurchaseListState::Kind::failure:
      frame_->showFailure(s.message, [this] { list_->load(storeId()); });
      return;
    case PurchaseListState::Kind::loaded: break;
  }
  if (s.purchases.isEmpty()) {
    if (!s.search.isEmpty()) {
      frame_->showEmpty(PurchaseIcon::searchOff, QStringLiteral("Sin resultados para esta búsqueda."),
                        QStringLiteral("Limpiar búsqueda"), [this] {
                            {
                              // Blocks the field's changed signal while it is cleared, so that it
                              // does not start a search of its own. The inner scope ends the block
                              // before the one explicit search below.
                              const QSignalBlocker quiet(frame_->searchField());
                              frame_->searchField()->clear();
                            }
                            list_->search(storeId(), QString());
                          });
    } else {
      frame_->showEmpty(PurchaseIcon::receipt, QStringLiteral("Aún no hay órdenes de compra.\nCrea la primera."));
    }
    return;
  }
  // Compare before overwriting. A refresh with the same search and status gives true, a switch of
  // status gives false, and the first list gives false because shownQuery_ is still empty.
  const bool samePlace = shownQuery_ == std::pair(s.search, s.status);
  shownQuery_ = std::pair(s.search, s.status);
  frame_->showCards(
      static_cast<int>(s.purchases.size()),
      [this, purchases = s.purchases](int i) -> QWidget* {
        const PurchaseSummaryEntity& purchase = purchases.at(i);
        auto* card = new PurchaseCard(purchase, frame_->cardsCanvas());
        connect(card, &PurchaseCard::clicked, this, [this, purchase] { openFormFor(purchase); });
        connect(card, &PurchaseCard::receiveRequested, this, [this, purchase] { receive(purchase); });
        return card;
      },
      samePlace);
}

void PurchasesPage::refreshWithCurrentSearch() { list_->search(storeId(), list_->currentSearch()); }

void PurchasesPage::openFormFor(const std::optional<PurchaseSummaryEntity>& purchase) {
  auto* form = new PurchaseFormPage(scope_, purchase);
  applyThemeTo(form, AppTheme::dialogPage(this));
  auto* dialog = new AppDialog(this, form, 760);
  // A QPointer, so openForm() returns null once the form is destroyed.
  form_ = form;
  connect(form, &PurchaseFormPage::closeRequested, dialog, &ModalOverlay::dismiss);
  connect(dialog, &ModalOverlay::closedWith, this, &PurchasesPage::refreshWithCurrentSearch);
  dialog->present();
}

void PurchasesPage::receive(const PurchaseSummaryEntity& purchase) {
  onAnswer(
      openPurchaseReception(scope_, this, purchase, nullptr), this,
      [this](bool saved) {
        if (saved) refreshWithCurrentSearch();
      });
}

}  // namespace morvia
