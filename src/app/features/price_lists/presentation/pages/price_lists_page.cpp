/*
 * Shows the price lists as a column of cards, headed by one for the general price, and opens the
 * editor for a new list or for the card that is tapped. Two providers feed it, the lists and the
 * organisation's stores, and render() needs both before it shows a card, because the cards tell
 * which stores use which price. Each visit to the editor leaves a watch on the router, which
 * reloads the lists once the user is back. The window's width decides whether the new-list action
 * sits in the bar or floats.
 */
#include "features/price_lists/presentation/pages/price_lists_page.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "features/price_lists/domain/price_list_texts.h"
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace morvia {

namespace {

// A card of the overview; tappable when it has an action.
class PriceCard : public QFrame {
 public:
  // A null onTap gives a plain card with no hand cursor and no keyboard activation, as the general
  // price card uses it. With an action, keyboard and mouse run the same function.
  PriceCard(const QString& objectName, std::function<void()> onTap, QWidget* parent)
      : QFrame(parent), onTap_(std::move(onTap)) {
    setObjectName(objectName);
    setProperty("card", true);
    if (onTap_) {
      setCursor(Qt::PointingHandCursor);
      activatesByKeys(this, [this] { onTap_(); });
    }
  }

 protected:
  // Acts on release and only inside the card, so a press can still be called off by dragging the
  // pointer out before letting go.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
    QFrame::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> onTap_;
};

// Styles a label made elsewhere and returns the same pointer, so the call can be nested inside
// addWidget(). The name must be Latin-1 text.
QLabel* styled(QLabel* l, const TextStyle& style, PriceTone tone, const char* name) {
  applyTextStyle(l, style);
  l->setObjectName(QString::fromLatin1(name));
  setPriceTone(l, tone);
  return l;
}

// Plain text is set explicitly because a QLabel otherwise guesses the format and could read a text
// with tags as markup.
QLabel* line(QWidget* parent, const QString& text, const TextStyle& style, PriceTone tone, const char* name) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  return styled(l, style, tone, name);
}

// Store names as the server sends them, on at most two lines; a name's own line breaks
// read as spaces (they would spend both lines on its first words).
QLabel* storesText(QWidget* parent, const QString& text, const TextStyle& style, PriceTone tone) {
  return styled(new ElidedLabel(oneLineText(serverText(text)), 2, parent), style, tone, "CardStores");
}

// The first card: the general price and the stores that use it.
QWidget* generalCard(const QList<PriceListEntity>& all, const QList<StoreEntity>& orgStores, QWidget* parent) {
  // Needs all the lists as well as the stores, since which stores use the general price depends on
  // what the lists cover.
  auto* general = new PriceCard(QStringLiteral("GeneralPriceCard"), nullptr, parent);
  auto* generalColumn = new QVBoxLayout(general);
  generalColumn->setContentsMargins(20, 16, 20, 16);
  generalColumn->setSpacing(4);
  generalColumn->addWidget(line(general, QStringLiteral("Precio general"), AppTextStyles::headerTitle(), PriceTone::normal, "CardTitle"));
  generalColumn->addWidget(
      storesText(general, generalPriceStoresLine(all, orgStores), AppTextStyles::bodyMedium(), PriceTone::normal));
  auto* note = line(general,
                    QStringLiteral("Es el precio de cada producto en el Catálogo. Una lista solo guarda los productos que cambian."),
                    AppTextStyles::productSub(), PriceTone::muted, "CardNote");
  note->setWordWrap(true);
  generalColumn->addWidget(note);
  return general;
}

// Under the general card while there is no list.
QWidget* emptyHint(QWidget* parent) {
  auto* hint = new QWidget(parent);
  hint->setObjectName(QStringLiteral("EmptyHint"));
  auto* hintColumn = new QVBoxLayout(hint);
  hintColumn->setContentsMargins(24, 32, 24, 0);
  auto* title = line(hint, QStringLiteral("Sin listas de precios"), AppTextStyles::headerTitle(), PriceTone::normal, "HintTitle");
  title->setAlignment(Qt::AlignCenter);
  hintColumn->addWidget(title);
  auto* text = line(hint,
                    QStringLiteral("Crea una lista cuando una sucursal tenga que cobrar distinto: solo agregas los "
                                   "productos que cambian."),
                    AppTextStyles::bodyMedium(), PriceTone::muted, "HintText");
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  hintColumn->addWidget(text);
  return hint;
}

}  // namespace

// Builds both forms of the new-list action and the card column, then connects the providers and
// draws what they already hold.
PriceListsPage::PriceListsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), router_(router), lists_(scope.read(priceListsProvider)), stores_(scope.read(orgStoresProvider)) {
  setObjectName(QStringLiteral("PriceListsPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The primary action sits in the bar on a desktop-sized window and floats otherwise;
  // both exist and the window's width picks one (the page is built before it is sized).
  const ListPrimaryAction primary{QStringLiteral("Nueva lista"), [this] { open(); }};
  barAction_ = new QPushButton(primary.label, this);
  barAction_->setObjectName(QStringLiteral("NewListButton"));
  barAction_->setProperty("variant", QStringLiteral("filled"));
  // The icon is drawn in a theme colour and does not change by itself, so the same function runs
  // now and on each theme change. It holds its own copy of the button pointer because it outlives
  // the constructor.
  const auto paintBarAction = [button = barAction_] {
    button->setIcon(appIcon(AppIcon::add, AppTheme::of(button).colors.onPrimary, 20));
  };
  paintBarAction();
  redrawOnThemeChange(barAction_, paintBarAction);
  barAction_->setAutoDefault(false);
  barAction_->setCursor(Qt::PointingHandCursor);
  connect(barAction_, &QPushButton::clicked, this, [this] { open(); });
  fab_ = primary.fab(this);

  cards_ = new PagedRowList;
  cards_->column()->setContentsMargins(16, 12, 16, 16);
  cards_->column()->setSpacing(12);
  // No list is not an empty page: the general price card stays, with a hint under it.
  body_ = new ListStateView(new DesktopConstrained(cards_), QString(), [this] { retry(); });
  // F5, Ctrl+R and the bar's refresh ask the server again: another terminal may have
  // changed a list.
  column->addWidget(
      new PageSkeleton(router, QStringLiteral("Precios"), body_, {refreshAction(this, [this] { retry(); }), barAction_}, 0, this),
      1);

  // Either provider may finish first. Each arrival calls render(), which keeps the loading view
  // until the second one is there too.
  connect(lists_.get(), &NotifierBase::changed, this, &PriceListsPage::render);
  connect(stores_.get(), &NotifierBase::changed, this, &PriceListsPage::render);
  render();
}

// Reloads both providers, because an error in either one is enough for render() to show the
// failure view.
void PriceListsPage::retry() {
  stores_->reload();
  lists_->reload();
}

// An empty id opens the editor for a new list. The depth is taken before the push: with 2 pages on
// the stack it is 2, and the editor then makes it 3.
void PriceListsPage::open(const QString& listId) {
  const int depth = static_cast<int>(router_.state().stack.size());
  router_.push(listId.isEmpty() ? QStringLiteral("/catalog/prices/new") : QStringLiteral("/catalog/prices/") + listId);
  watchReturn(depth);
}

// Waits until the stack is back at `depth` or below. With depth 2, changes while the editor stands
// at 3, or opens something above itself, are ignored; the first change that finds 2 or fewer
// reloads the lists. An earlier watch is dropped first, so there is one at a time.
void PriceListsPage::watchReturn(int depth) {
  disconnect(returnWatch_);
  returnWatch_ = connect(&router_, &NotifierBase::changed, this, [this, depth] {
    if (router_.state().stack.size() > depth) return;
    // Dropped before the reload, so one visit to the editor gives one reload and later navigation
    // gives none.
    disconnect(returnWatch_);
    lists_->reload();
  });
}

// Shows exactly one of the two buttons when both exist and replaces the bottom margin set in the
// constructor with the one that fits this width. The other three margins are read back and kept.
void PriceListsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool desktop = ListPrimaryAction::isDesktop(this);
  barAction_->setVisible(desktop);
  if (fab_) fab_->setVisible(!desktop);
  if (cards_) {
    auto m = cards_->column()->contentsMargins();
    m.setBottom(ListPrimaryAction::listBottomPadding(this));
    cards_->column()->setContentsMargins(m);
  }
}

void PriceListsPage::render() {
  const auto& lists = lists_->state();
  const auto& stores = stores_->state();
  // Errors are checked before values, so a failed load shows the failure view even if the other
  // provider has its data. When both fail, the message is that of the lists.
  if (lists.hasError() || stores.hasError()) {
    body_->showFailure(ListStateMessage{{}, QStringLiteral("No se pudieron cargar las listas de precios."),
                                        (lists.hasError() ? lists.error() : stores.error()).message(), {}, {}, {}});
    return;
  }
  if (!lists.hasValue() || !stores.hasValue()) {
    body_->showLoading();
    return;
  }
  // A refresh (the editor left, "Reintentar") keeps the cards shown and their place.
  const bool samePlace = body_->shown() == ListStateView::Shown::loaded;
  const QList<PriceListEntity>& all = lists.value();
  // The general card, the hint when there is no list, then a card per list.
  const int lead = all.isEmpty() ? 2 : 1;
  // With no lists there are 2 + 0 = 2 rows, the general card and the hint. With 3 lists there are
  // 1 + 3 = 4: row 0 is the general card and rows 1 to 3 show lists 0 to 2, hence the i - 1 below.
  cards_->setRows(
      lead + static_cast<int>(all.size()),
      [this, all, orgStores = stores.value()](int i) -> QWidget* {
        // The builder holds its own copies of the lists and stores, so a row made after this
        // render ends still matches the row count given above, even if the providers have new data
        // by then.
        QWidget* into = cards_->rowsWidget();
        if (i == 0) return generalCard(all, orgStores, into);
        if (all.isEmpty()) return emptyHint(into);
        return listCard(all.at(i - 1), orgStores, into);
      },
      samePlace);
  // Comes last because samePlace has to see which view was shown before this render.
  body_->showLoaded();
}

// Builds the card of one list: name, number of own prices, stores, and an arrow at the right. A
// tap anywhere on the card opens the editor for it.
QWidget* PriceListsPage::listCard(const PriceListEntity& list, const QList<StoreEntity>& orgStores, QWidget* parent) {
  // The tap handler lives as long as the card, while `list` is only a reference, so the id is
  // copied for it.
  const QString id = list.id;
  auto* card = new PriceCard(QStringLiteral("PriceListCard"), [this, id] { open(id); }, parent);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(20, 16, 16, 16);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(styled(serverLine(list.name, card), AppTextStyles::headerTitle(), PriceTone::normal, "CardTitle"));
  texts->addWidget(line(card, ownPricesLine(list.entryCount, list.includeTax), AppTextStyles::bodyMedium(),
                        PriceTone::muted, "CardCount"));
  // Without a line for the stores, the card shows the kListWithoutStores text in the error tone,
  // so that such a list stands out.
  const auto storesLine = listStoresLine(list, orgStores);
  texts->addWidget(storesText(card, storesLine.value_or(QString::fromUtf8(kListWithoutStores)),
                              AppTextStyles::productSub(), storesLine ? PriceTone::normal : PriceTone::error));
  // The texts take all the free width, which keeps the arrow at the right edge however short the
  // name is.
  row->addLayout(texts, 1);
  row->addWidget(line(card, QStringLiteral("›"), AppTextStyles::headerTitle().withSize(24), PriceTone::muted, "Chevron"));
  return card;
}

}  // namespace morvia
