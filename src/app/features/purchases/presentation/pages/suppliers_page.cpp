/*
 * Shows the suppliers as clickable cards and keeps them in step with a list notifier. Search text,
 * refreshes and closed dialogs all end in a fetch; the answer changes the notifier's state, and
 * render() turns that state into a ring, a message or cards. A card carries its own supplier, so a
 * click can open the form without going back to the list.
 */
#include "features/purchases/presentation/pages/suppliers_page.h"
#include "core/utils/number_text.h"

#include "core/theme/app_theme.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/small_views.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "features/purchases/presentation/pages/supplier_form_page.h"
#include "features/purchases/presentation/providers/purchase_providers.h"
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"
#include "features/purchases/presentation/widgets/purchases_list_frame.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

SupplierCard::SupplierCard(const SupplierEntity& supplier, QWidget* parent) : QFrame(parent), supplier_(supplier) {
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  activatesByKeys(this, [this] { Q_EMIT clicked(); });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(14);
  row->addWidget(makeCardBadge([](const QColor& colour, int size,
                                   qreal ratio) { return purchaseIconPixmap(PurchaseIcon::truck, colour, size, ratio); },
                                this));

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  QLabel* name = elidedLine(supplier.name, this);
  applyTextStyle(name, AppTextStyles::productName());
  nameRow->addWidget(name);
  if (!supplier.active) {
    // The effect is set on the name alone, so the pill beside it keeps its full strength.
    auto* dim = new QGraphicsOpacityEffect(name);
    dim->setOpacity(0.4);
    name->setGraphicsEffect(dim);
    nameRow->addWidget(makeInactivePill(this));
    inactive_ = true;
  }
  nameRow->addStretch(1);
  column->addLayout(nameRow);
  QLabel* sub = elidedLine(supplierSubtitle(supplier), this);
  sub->setProperty("muted", true);
  applyTextStyle(sub, AppTextStyles::productSub());
  column->addWidget(sub);
  row->addLayout(column, 1);
  auto* chevron = new QLabel(this);
  followThemeWithIcon(chevron, PurchaseIcon::chevron, [](const AppTheme& t) { return t.colors.onSurfaceVariant; }, 20);
  row->addWidget(chevron);
}

void SupplierCard::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // Qt sends the release to the card that was pressed even when the pointer has left it, so the
  // position is tested: dragging off the card before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

SuppliersPage::SuppliersPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      list_(scope.read(supplierListNotifierProvider)),
      newForm_(*scope.read(supplierFormNotifierProvider)) {
  setObjectName(QStringLiteral("SuppliersPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new PurchasesListFrame(router, PurchasesTab::proveedores, QStringLiteral("Nuevo proveedor"),
                                  QStringLiteral("Buscar por nombre, RUT o email…"),
                                  [this] { openFormFor(std::nullopt); }, this);
  layout->addWidget(frame_);
  frame_->setOnRefresh([this] { refreshWithCurrentSearch(); });
  frame_->setFocus();
  connect(frame_->searchField(), &SearchTextField::changed, this, [this](const QString& text) { list_->fetch(text); });
  connect(list_.get(), &NotifierBase::changed, this, &SuppliersPage::render);
  render();
  // After the first frame: the previous list shows for that frame, then the ring.
  QTimer::singleShot(0, this, [this] { list_->load(); });
}

QList<SupplierCard*> SuppliersPage::cards() const {
  // Finds the cards by parentage, which works because render() creates them as children of this
  // canvas.
  return frame_->cardsCanvas()->findChildren<SupplierCard*>();
}

void SuppliersPage::render() {
  const SupplierListState& s = list_->state();
  const bool loaded = s.kind == SupplierListState::Kind::loaded;
  // The count uses the total, not the number of cards: with 73 suppliers and 50 cards it speaks of
  // 73.
  frame_->setLoadedExtras(loaded, loaded ? countText(s.total, QStringLiteral("proveedor"), QStringLiteral("proveedores")) : QString());
  switch (s.kind) {
    case SupplierListState::Kind::loading: frame_->showLoading(); return;
    case SupplierListState::Kind::failure:
      frame_->showFailure(s.message, [this] { list_->load(); });
      return;
    case SupplierListState::Kind::loaded: break;
  }
  if (s.suppliers.isEmpty()) {
    // Judged by the search the answer belongs to, not by the text now in the field, which may be
    // newer.
    if (!s.search.isEmpty()) {
      frame_->showEmpty(PurchaseIcon::searchOff, QStringLiteral("Sin resultados para esta búsqueda."),
                        QStringLiteral("Limpiar búsqueda"), [this] {
                            {
                              // Blocked so that clearing the field does not start a fetch of its
                              // own beside the one below. The inner braces lift the block before
                              // that fetch.
                              const QSignalBlocker quiet(frame_->searchField());
                              frame_->searchField()->clear();
                            }
                            list_->fetch(QString());
                          });
    } else {
      frame_->showEmpty(PurchaseIcon::truck, QStringLiteral("Aún no hay proveedores.\nCrea el primero."));
    }
    return;
  }
  // Tells showCards a refresh from a new search, so the comparison has to come before the
  // assignment. shownSearch_ starts without a value, so the first cards give false even for an
  // empty search; a refresh then gives true, and typing "ana" gives false.
  const bool samePlace = shownSearch_ == s.search;
  shownSearch_ = s.search;
  // The builder holds its own copy of the list, so it does not depend on the state s refers to.
  frame_->showCards(
      static_cast<int>(s.suppliers.size()),
      [this, suppliers = s.suppliers](int i) -> QWidget* {
        const SupplierEntity& supplier = suppliers.at(i);
        auto* card = new SupplierCard(supplier, frame_->cardsCanvas());
        // supplier is a reference here, but capturing it by copy stores the entity itself, so the
        // click still works after the list is gone.
        connect(card, &SupplierCard::clicked, this, [this, supplier] { openFormFor(supplier); });
        return card;
      },
      samePlace);
}

void SuppliersPage::refreshWithCurrentSearch() { list_->fetch(list_->currentSearch()); }

void SuppliersPage::openFormFor(const std::optional<SupplierEntity>& supplier) {
  auto* form = new SupplierFormPage(newForm_(), supplier);
  applyThemeTo(form, AppTheme::dialogPage(this));
  auto* dialog = new AppDialog(this, form, 620);
  form_ = form;
  // The form knows nothing of its dialog: its request dismisses the overlay, whose closedWith then
  // refreshes the list. Both connections are in place before present().
  connect(form, &SupplierFormPage::closeRequested, dialog, &ModalOverlay::dismiss);
  connect(dialog, &ModalOverlay::closedWith, this, &SuppliersPage::refreshWithCurrentSearch);
  dialog->present();
}

}  // namespace morvia
