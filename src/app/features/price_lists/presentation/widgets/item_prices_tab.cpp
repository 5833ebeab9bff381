/*
 * Shows what one item costs: the tab has a tile for the general price and one for each list that
 * prices the item, and the note is a short text with an icon. Both read the item's shared list
 * prices and draw themselves again when these or the theme change. The tab also follows the
 * stores, which its subtitles need, and the permissions, which decide whether a tile opens its
 * list. Its render() chooses between a busy page, a failure page and the tiles.
 */
#include "features/price_lists/presentation/widgets/item_prices_tab.h"

#include "core/permissions/module_permissions_provider.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "features/price_lists/domain/price_list_exception.h"
#include "features/price_lists/domain/price_list_texts.h"
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>

namespace morvia {

namespace {

// One card, with title and subtitle on the left and the price on the right, above the difference
// when there is one. The tap function decides look and behaviour together: when it is empty the
// tile has no chevron, keeps the normal cursor and does nothing on a click.
class PriceTile : public QFrame {
 public:
  PriceTile(const QString& title, const QString& value, const QString& subtitle, const QString& diff,
            std::function<void()> onTap, QWidget* parent)
      : QFrame(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("PriceTile"));
    setProperty("card", true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 16, 14);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    // A list's name from the server: one line, cut with an ellipsis to the tile's width,
    // whatever lines or length it comes with.
    auto* t = serverLine(title, this);
    applyTextStyle(t, AppTextStyles::productName());
    t->setObjectName(QStringLiteral("TileTitle"));
    setPriceTone(t, PriceTone::normal);
    left->addWidget(t);
    // Store names: at most two lines of the tile's width.
    auto* s = priceLabel(QString(), AppTextStyles::productSub(), this);
    s->setObjectName(QStringLiteral("TileSubtitle"));
    s->setWordWrap(true);
    setServerText(s, subtitle);
    setPriceTone(s, PriceTone::muted);
    left->addWidget(s);
    // The texts take the spare width, while the price column keeps the width its figures need.
    row->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    auto* v = priceLabel(value, AppTextStyles::price(), this);
    v->setObjectName(QStringLiteral("TileValue"));
    v->setAlignment(Qt::AlignRight);
    setPriceTone(v, PriceTone::normal);
    right->addWidget(v);
    if (!diff.isEmpty()) {
      auto* d = priceLabel(diff, AppTextStyles::productSub().tabular(), this);
      d->setObjectName(QStringLiteral("TileDiff"));
      d->setAlignment(Qt::AlignRight);
      setPriceTone(d, PriceTone::muted);
      right->addWidget(d);
    }
    row->addLayout(right);
    if (onTap_) {
      auto* chevron = priceLabel(QStringLiteral("›"), AppTextStyles::headerTitle().withSize(22), this);
      chevron->setObjectName(QStringLiteral("Chevron"));
      setPriceTone(chevron, PriceTone::muted);
      row->addWidget(chevron);
      setCursor(Qt::PointingHandCursor);
    }
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (onTap_ && event->button() == Qt::LeftButton) onTap_();
    QFrame::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

// The general price is copied in as a number, so a later change of it does not reach a tab that is
// already open. The router is kept by reference and must outlive the tab.
ItemPricesTab::ItemPricesTab(Scope& scope, AppRouter& router, const PriceItemRef& ref, int64_t generalCents,
                             const QString& unitSuffix, QWidget* parent)
    : QWidget(parent),
      router_(router),
      ref_(ref),
      generalCents_(generalCents),
      unitSuffix_(unitSuffix),
      prices_(scope.read(itemListPricesProvider, ref)),
      stores_(scope.read(orgStoresProvider)),
      permissions_(scope.read(modulePermissionsProvider)) {
  setObjectName(QStringLiteral("ItemPricesTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The order in which pages are added fixes the indexes render() uses: 0 busy, 1 failed, 2 tiles.
  body_ = new QStackedWidget(this);
  auto* loading = new QWidget(body_);
  (new QVBoxLayout(loading))->addWidget(new BusyIndicator(40, 4, loading), 0, Qt::AlignCenter);
  body_->addWidget(loading);
  auto* failedPage = new QWidget(body_);
  auto* failedColumn = new QVBoxLayout(failedPage);
  failedColumn->addStretch(1);
  failed_ = priceLabel(QString(), AppTextStyles::bodyMedium(), failedPage);
  failed_->setObjectName(QStringLiteral("ItemPricesFailed"));
  failed_->setAlignment(Qt::AlignCenter);
  failedColumn->addWidget(failed_);
  auto* retry = new QPushButton(QStringLiteral("Reintentar"), failedPage);
  retry->setProperty("variant", "outlined");
  retry->setAutoDefault(false);
  connect(retry, &QPushButton::clicked, this, [this] { prices_->reload(); });
  failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
  failedColumn->addStretch(1);
  body_->addWidget(failedPage);
  // The general price and a page of lists at a time: a product may be in any number of lists.
  rows_ = new PagedRowList(body_);
  rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_->column()->setContentsMargins(16, 12, 16, 16);
  rows_->column()->setSpacing(10);
  body_->addWidget(rows_);
  column->addWidget(body_);
  // A value kept from an earlier view may predate edits of the lists: fetch it again.
  if (!prices_->state().isLoading()) prices_->reload();
  connect(prices_.get(), &NotifierBase::changed, this, &ItemPricesTab::render);
  connect(stores_.get(), &NotifierBase::changed, this, &ItemPricesTab::render);
  connect(permissions_.get(), &NotifierBase::changed, this, &ItemPricesTab::render);
  // The signals tell only of later changes, so the state at hand is drawn once here.
  render();
  // The tiles take the theme's colours when built: a new theme builds them again.
  redrawOnThemeChange(this, [this] { render(); });
  // Asked for after the connection above, so that the arrival of the stores redraws the subtitles.
  // The prices do not wait for it.
  stores_->ensureLoaded();
}

QList<QWidget*> ItemPricesTab::listTiles() const {
  QList<QWidget*> out;
  // A redraw may have deleted a tile since it was recorded; its QPointer is then null and is left
  // out.
  for (const QPointer<QWidget>& tile : tiles_)
    if (tile) out.append(tile);
  return out;
}


void ItemPricesTab::render() {
  const auto& value = prices_->state();
  // The error is tested first; whatever else is not loaded data shows the busy page, also during a
  // reload.
  if (value.hasError()) {
    // Only a PriceListException has its own message shown; other failures get the fixed sentence.
    failed_->setText(value.error().is<PriceListException>() ? value.error().message()
                                                            : QStringLiteral("No se pudieron cargar los precios por sucursal."));
    body_->setCurrentIndex(1);
    return;
  }
  if (value.kind() != AsyncValue<QList<ItemListPriceEntity>>::Kind::Data) {
    body_->setCurrentIndex(0);
    return;
  }
  // The builder below records the tiles afresh, so those of the last drawing are forgotten first.
  tiles_.clear();
  const auto& s = stores_->state();
  // The builder can run after this method has returned, when a further page of rows is wanted, so
  // it shares ownership of its data instead of referring to the notifiers' states. Stores that are
  // not loaded or have failed count as an empty list.
  auto stores = std::make_shared<const QList<StoreEntity>>(s.hasValue() && !s.hasError() ? s.value()
                                                                                         : QList<StoreEntity>{});
  auto prices = std::make_shared<const QList<ItemListPriceEntity>>(value.value());
  // Fixed for this drawing; a change of permissions calls render() again and so gives the tiles a
  // new answer.
  const bool canOpen = permissions_->state().allows(QStringLiteral("catalog.prices"));
  // Row 0 is the general price; then a tile per list, or the note that there is none.
  const int count = 1 + std::max<int>(1, int(prices->size()));
  // True when the tiles are already on show, so setRows can tell a redraw from a first drawing or
  // one that follows the busy or failure page.
  const bool again = body_->currentIndex() == 2;
  rows_->setRows(count, [this, stores, prices, canOpen](int index) -> QWidget* {
    QWidget* into = rows_->rowsWidget();
    // No tap function here, as there is no list behind the general price.
    if (index == 0)
      return new PriceTile(QStringLiteral("Precio general"), formatCLP(generalCents_) + unitSuffix_,
                           generalTileSubtitle(*stores, *prices), QString(), nullptr, into);
    if (prices->isEmpty()) {
      auto* none = priceLabel(QStringLiteral("Ninguna lista de precios le pone un precio distinto: todas las sucursales "
                                             "cobran el precio general."),
                              AppTextStyles::bodyMedium(), into);
      none->setObjectName(QStringLiteral("NoListPrices"));
      none->setWordWrap(true);
      none->setAlignment(Qt::AlignCenter);
      setPriceTone(none, PriceTone::muted);
      return none;
    }
    // Row 0 is taken by the general price, so row 3 shows the price at index 2.
    const ItemListPriceEntity& price = prices->at(index - 1);
    std::function<void()> tap;
    if (canOpen) {
      // Over the item's page, which stays as it was (what is typed in its other tabs too):
      // the list's ← comes back to it.
      tap = [this, id = price.priceListId] { router_.push(QStringLiteral("/catalog/prices/") + id); };
    }
    auto* tile = new PriceTile(price.priceListName, formatCLP(price.unitPriceCents) + unitSuffix_,
                               listTileSubtitle(price, *stores), listTileDiff(price, generalCents_), tap, into);
    // Only list tiles are recorded; the general tile and the note are not.
    tiles_.append(tile);
    return tile;
  }, again);
  rows_->finishBuilding();
  body_->setCurrentIndex(2);
}

// Unlike the tab, the note starts no reload of its own: it draws what the shared value holds and
// follows its changes.
ListPricesNote::ListPricesNote(Scope& scope, const PriceItemRef& ref, QWidget* parent)
    : QWidget(parent), prices_(scope.read(itemListPricesProvider, ref)) {
  setObjectName(QStringLiteral("ListPricesNote"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 0, 0);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  icon_->setFixedSize(14, 14);
  row->addWidget(icon_, 0, Qt::AlignTop);
  text_ = priceLabel(QString(), AppTextStyles::labelSmall(), this);
  text_->setWordWrap(true);
  row->addWidget(text_, 1);
  connect(prices_.get(), &NotifierBase::changed, this, &ListPricesNote::render);
  render();
  redrawOnThemeChange(this, [this] { render(); });
}

// isHidden() tells whether render() hid the note. isVisible() would also be false while the form
// around it is not yet on screen.
QString ListPricesNote::text() const { return isHidden() ? QString() : text_->text(); }


void ListPricesNote::render() {
  const auto& value = prices_->state();
  // The kind is tested before the value is read. Loading, failure and an empty list all hide the
  // note, so it takes no room in the form.
  const bool shown = value.kind() == AsyncValue<QList<ItemListPriceEntity>>::Kind::Data && !value.value().isEmpty();
  if (!shown) {
    hide();
    return;
  }
  setServerText(text_, listPricesNoteText(value.value()), kServerNoteLimit);
  setPriceTone(text_, PriceTone::muted);
  // The pixmap has the theme's colour and the screen's pixel ratio drawn into it, so it is made
  // again at each drawing.
  icon_->setPixmap(iconPixmap(AppIcon::info, priceToneColor(this, PriceTone::muted), 14, devicePixelRatioF()));
  show();
}

}  // namespace morvia
