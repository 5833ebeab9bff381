/*
 * Builds the stock screen: counter cards that filter, a strip of locations, a search box and a
 * list of rows. The constructor lays out the fixed parts and queues the first load; later a
 * settled search text or a tapped counter ends in load(), which asks for the counts and the list
 * in two independent requests. The list's answer comes through the notifier's change signal and is
 * drawn by renderList() with tileFor(); the counts are drawn by the callback inside renderStats().
 * filter_ and search_ feed the query, so they must be set before load() is called.
 */
#include "features/stock/presentation/pages/stock_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/router/app_router.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "core/widgets/search_text_field.h"
#include "features/stock/presentation/providers/stock_lists.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/pack_stock_tab.h"
#include "features/stock/presentation/widgets/stock_views.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// Ties a card's label and colours to the filter value the list query carries. The same value is
// compared with filter_ to mark the chosen card.
struct Counter {
  const char* label;
  StockLevel level;
  const char* filter;
};
// The order must match the numbers array in renderStats(), which pairs a count with its card by
// index.
const Counter kCounters[] = {{"En stock", StockLevel::ok, "in_stock"},
                             {"Stock bajo", StockLevel::warning, "low_stock"},
                             {"Sin stock", StockLevel::critical, "out_of_stock"}};

// A store has a handful of locations; the server may send any number. The strip shows
// the first ones and says how many more there are, and a tile its first chips: a widget
// per location would make the page as slow and heavy as the answer is long.
constexpr qsizetype kMostLocationCards = 24;
// Applies to one tile: a product held in 8 locations shows 6 chips and a last one reading "+2".
constexpr qsizetype kMostLocationChips = 6;

// The units are read apart from the list, so a product may be missing from the map; it is then
// shown in "unit" until the map arrives and the rows are drawn again.
QString unitOf(const QMap<QString, QString>& units, const QString& productId) {
  return units.value(productId, QStringLiteral("unit"));
}

// A row's pill takes the theme's colours as it is built: the list builds its rows again
// after a theme switch.
QLabel* pillLabel(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent) {
  auto* label = serverLabel(text, parent);
  label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 8px; }")
                           .arg(background.name(), foreground.name()));
  return label;
}

// A counter card in its level's colours, now and after a theme switch: its border marks
// the chosen filter, and a ring of the text's colour where the keyboard is.
void paintCounterCard(QPushButton* card, StockLevel level, bool selected) {
  // Looked up on each call instead of being passed in, so one function serves both the first paint
  // and the repaint after a switch.
  const AppTheme theme = AppTheme::of(card);
  const LevelColors colors = levelColors(level, theme);
  // An unselected card has a border of 0 px, which hides its accent colour. The focus rule brings
  // its own 2 px border, so it shows on an unselected card too and replaces the accent border on a
  // selected one.
  card->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px; border: %3px solid %4;"
                                     " font-weight: 800; font-size: 16px; padding: 8px; }"
                                     " QPushButton:focus { border: 2px solid %5; }")
                          .arg(colors.background.name(), colors.text.name(), selected ? "2" : "0", colors.accent.name(),
                               theme.colors.onSurface.name()));
}

}  // namespace

StockPage::StockPage(Scope& scope, AppRouter& router, QString filter, QWidget* parent)
    : QWidget(parent),
      list_(scope.read(stockListProvider)),
      repository_(scope.read(locationsRepoProvider)),
      filter_(std::move(filter)),
      debounce_(scope.read(clockProvider).get(), this, kSearchDebounceMs) {
  setObjectName(QStringLiteral("StockPage"));
  router_ = &router;
  const TerminalStore store = terminalStoreOf(scope);
  storeId_ = store.storeId;
  orgId_ = store.orgId;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The constructor stops after the notice, leaving body_, field_ and dashboard_ null and nothing
  // connected. Code that uses them has to check storeId_ or the pointer first.
  if (storeId_.isEmpty()) {
    outer->addWidget(new PageSkeleton(
        router, QStringLiteral("Stock"),
        new NoStoreNotice(QStringLiteral("El stock se lleva por tienda. Registra este dispositivo para ver el consolidado."))),
        1);
    return;
  }
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new StoreScopeBar(QStringLiteral("Stock en "), store.storeName, content));
  dashboard_ = new QWidget(content);
  dashboardColumn_ = new QVBoxLayout(dashboard_);
  dashboardColumn_->setContentsMargins(16, 12, 16, 0);
  column->addWidget(dashboard_);
  field_ = new SearchTextField(QStringLiteral("Buscar producto…"), false, content);
  auto* fieldBox = new QHBoxLayout();
  fieldBox->setContentsMargins(16, 10, 16, 6);
  fieldBox->addWidget(field_);
  column->addLayout(fieldBox);
  // search_ changes when the delayed step runs, not while typing, so a counter tapped in between
  // still queries with the previous text and the delayed load follows with the new one.
  connect(field_, &SearchTextField::changed, this, [this](const QString& text) {
    debounce_.schedule([this, text] {
      search_ = text;
      load();
    });
  });
  connect(field_, &SearchTextField::cleared, this, [this] {
    // Drops a search still waiting; otherwise it would run after this load and put the old text
    // back into search_.
    debounce_.cancel();
    search_.clear();
    load();
  });

  // The list's own states: loading, its failure, "Sin resultados", the rows.
  body_ = new StockListBody(QStringLiteral("Sin resultados"), [this] { load(); }, content);
  column->addWidget(body_, 1);
  outer->addWidget(
      new PageSkeleton(router, QStringLiteral("Stock"), content, {refreshAction(this, [this] { refresh(); })}), 1);

  connect(list_.get(), &NotifierBase::changed, this, &StockPage::renderList);
  // Rows may already be on screen when the units arrive. A tile reads units_ while it is being
  // built, so the rows have to be built again to show the right unit.
  readStockUnits(scope, this, [this](QMap<QString, QString> units) {
    units_ = std::move(units);
    renderList();
  });
  // Draws the state the notifier holds now, since the signal connected above reports later
  // changes.
  renderList();
  // Runs from the event loop, after construction has finished. With the page as context, the call
  // is dropped if the page is destroyed first.
  QTimer::singleShot(0, this, [this] { load(); });
}

// With "low_stock" applied, tapping that card empties filter_ and the list is asked for
// unfiltered, while tapping "out_of_stock" replaces it. The marks on the cards are not changed
// here: load() has the cards built anew from filter_.
void StockPage::onStockFilterChanged(const QString& value) {
  filter_ = filter_ == value ? QString() : value;
  load();
}

// Neither request waits for the other, so the list can show its rows even when the counts fail.
void StockPage::load() {
  if (storeId_.isEmpty()) return;
  renderStats();
  // The query is filled by position with four strings, so swapping two of them would still
  // compile.
  runUnawaited(list_->load({orgId_, search_, filter_, storeId_}), this, QStringLiteral("stock list"), {});
}

// Goes through the notifier's reload() instead of building a query from the page's fields, so a
// search text still waiting in the debounce is not part of it.
void StockPage::refresh() {
  if (storeId_.isEmpty()) return;
  renderStats(true);
  runUnawaited(list_->reload(), this, QStringLiteral("stock list"), {});
}

// Asks for the counts by store alone, so neither the search nor the filter narrows them. load()
// still needs this call, because the mark on the chosen card is set while the cards are built.
void StockPage::renderStats(bool keepShown) {
  // A refresh keeps the counters on screen until the new ones arrive.
  if (!keepShown || dashboardColumn_->count() == 0) {
    // Also reached by a refresh when the dashboard is empty, as after a failed request: there is
    // nothing to keep, so the busy indicator is shown.
    clearLayout(dashboardColumn_);
    // With orgId_ empty the dashboard stays blank and no counts are asked for, though the list
    // request is still made.
    if (orgId_.isEmpty()) return;
    dashboardColumn_->addWidget(new BusyIndicator(20, 2, dashboard_), 0, Qt::AlignLeft);
  }
  // Numbers this request. If a second one starts before the first has answered, the first holds 1
  // while statsGeneration_ is 2, so its late answer or failure is ignored and cannot replace the
  // newer cards.
  const int generation = ++statsGeneration_;
  onUi(
      repository_->getStockStats(storeId_), this,
      [this, generation](const StockStatsEntity& stats) {
        if (generation != statsGeneration_) return;
        // Takes away the busy indicator or, after a refresh, the previous cards; the new ones
        // would otherwise be added below them.
        clearLayout(dashboardColumn_);
        auto* cards = new QHBoxLayout();
        cards->setSpacing(10);
        const int64_t numbers[] = {stats.inStock, stats.lowStock, stats.outOfStock};
        for (int i = 0; i < 3; ++i) {
          const auto& counter = kCounters[i];
          // A filter from the route that matches none of the counters leaves every card unmarked,
          // though the list is still queried with it.
          const bool selected = filter_ == QLatin1String(counter.filter);
          auto* card = new QPushButton(dashboard_);
          card->setObjectName(QStringLiteral("StatCard_") + QLatin1String(counter.filter));
          card->setCheckable(true);
          card->setChecked(selected);
          card->setText(formatThousands(numbers[i]) + QLatin1Char('\n') + QString::fromUtf8(counter.label) +
                        (selected ? QStringLiteral("  ✓") : QString()));
          card->setMinimumHeight(72);
          card->setAutoDefault(false);
          paintCounterCard(card, counter.level, selected);
          // The captured selected stays right for as long as the card exists, because a change of
          // filter builds new cards instead of repainting these.
          redrawOnThemeChange(card, [card, level = counter.level, selected] { paintCounterCard(card, level, selected); });
          connect(card, &QPushButton::clicked, this, [this, f = QString::fromLatin1(counter.filter)] { onStockFilterChanged(f); });
          cards->addWidget(card, 1);
        }
        // setLayout() moves the cards from dashboard_ to row, so the dashboard's column holds them
        // as a single item.
        auto* row = new QWidget(dashboard_);
        row->setLayout(cards);
        cards->setContentsMargins(0, 0, 0, 0);
        dashboardColumn_->addWidget(row);
        if (stats.locations.isEmpty()) return;
        auto* caption = new QLabel(QStringLiteral("POR DEPÓSITO"), dashboard_);
        caption->setObjectName(QStringLiteral("ByLocationCaption"));
        applyTextStyle(caption, AppTextStyles::sectionLabel());
        dashboardColumn_->addWidget(caption);
        auto* strip = new QWidget;
        auto* line = new QHBoxLayout(strip);
        line->setContentsMargins(0, 0, 0, 0);
        // first() needs a length within the list, hence the min(): 5 locations give 5 cards, 30
        // give 24.
        for (const auto& l : stats.locations.first(std::min(stats.locations.size(), kMostLocationCards))) {
          auto* card = serverLabel(QString(), strip);
          card->setProperty("card", true);
          card->setObjectName(QStringLiteral("LocationStatCard"));
          // The server's total for a location adds pieces, grams and millilitres alike,
          // which reads as no quantity at all: the card counts the products it holds.
          card->setText(serverText(l.locationName) + QStringLiteral("  [") + serverText(l.locationCode) + QStringLiteral("]\n") +
                        countText(l.productCount, QStringLiteral("producto"), QStringLiteral("productos")));
          card->setContentsMargins(10, 6, 10, 6);
          line->addWidget(card);
        }
        // The difference is signed: 5 locations give -19 and no label, 30 give 6 for the label to
        // state.
        if (const qsizetype more = stats.locations.size() - kMostLocationCards; more > 0) {
          auto* rest = new QLabel(QStringLiteral("y ") + countText(more, QStringLiteral("depósito más"),
                                                                   QStringLiteral("depósitos más")),
                                  strip);
          rest->setObjectName(QStringLiteral("MoreLocations"));
          applyTextStyle(rest, AppTextStyles::productSub());
          line->addWidget(rest);
        }
        line->addStretch();
        auto* scroll = new QScrollArea(dashboard_);
        // The scroll area takes ownership of strip, which was created without a parent.
        scroll->setWidget(strip);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Read once the cards and the label are in the strip, since the hint depends on them. The
        // vertical bar is off, so too small a height would cut the cards.
        scroll->setFixedHeight(strip->sizeHint().height() + 8);
        dashboardColumn_->addWidget(scroll);
      },
      [this, generation](const Failure&) {
        // A failure of the counts hides the dashboard without a message.
        if (generation != statsGeneration_) return;
        // A failed refresh ends here too, so the counters it had kept on screen go away.
        clearLayout(dashboardColumn_);
      });
}

void StockPage::renderList() {
  if (body_) body_->show(list_->state(), [this](const StockItemEntity& item) { return tileFor(item); });
}

// Builds a row from the item, units_ and the theme as they are now. Nothing in the tile follows
// later changes, so a change to any of them needs renderList() again.
QWidget* StockPage::tileFor(const StockItemEntity& item) {
  const QString unit = unitOf(units_, item.productId);
  const StockLevel level = stockLevelOf(item);
  const LevelColors colors = levelColors(level, this);
  const auto theme = AppTheme::of(this).colors;
  // Copies the id, because the tap comes after this call has returned and item is just a
  // reference.
  auto* tile = makeTapFrame([this, id = item.productId] { router_->push(QStringLiteral("/catalog/") + id); });
  tile->setObjectName(QStringLiteral("StockTile"));
  tile->setProperty("card", true);
  tile->setProperty("level", static_cast<int>(level));
  auto* column = new QVBoxLayout(tile);
  auto* top = new QHBoxLayout();
  auto* names = new QVBoxLayout();
  auto* name = serverLine(item.productName, tile);
  applyTextStyle(name, AppTextStyles::productName());
  // Lets the layout give the name less width than its text asks for, so a long product name does
  // not push the pills out of the row.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  names->addWidget(name);
  auto* sku = serverLine(QStringLiteral("SKU: ") + serverText(item.productSku), tile);
  sku->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(sku, AppTextStyles::productSub());
  names->addWidget(sku);
  top->addLayout(names, 1);
  // The warning sign marks the low and out-of-stock levels in the text as well, so the level does
  // not rest on colour alone.
  auto* stock = pillLabel((level == StockLevel::ok ? QString() : QStringLiteral("⚠ ")) +
                              stockQtyText(item.stock, unit, QString()),
                          colors.background, colors.text, tile);
  stock->setObjectName(QStringLiteral("StockQty"));
  top->addWidget(stock);
  auto* minimum = pillLabel(QStringLiteral("mín ") + formatThousands(item.lowStockThreshold), theme.outlineVariant,
                            theme.onSurface, tile);
  minimum->setObjectName(QStringLiteral("StockMin"));
  top->addWidget(minimum);
  column->addLayout(top);
  if (!item.locationStocks.isEmpty()) {
    auto* chips = new QHBoxLayout();
    for (const auto& l : item.locationStocks.first(std::min(item.locationStocks.size(), kMostLocationChips))) {
      // The colours follow this location's own amount, not the level of the tile: anything other
      // than zero, a negative amount included, takes the primary colours.
      auto* chip = pillLabel(serverText(l.locationCode) + QStringLiteral(": ") + stockQtyText(l.stock, unit, QString()),
                             l.stock != 0 ? theme.primaryContainer : theme.outlineVariant,
                             l.stock != 0 ? theme.onPrimaryContainer : theme.onSurface, tile);
      chip->setObjectName(QStringLiteral("LocationChip"));
      chips->addWidget(chip);
    }
    if (const qsizetype more = item.locationStocks.size() - kMostLocationChips; more > 0) {
      auto* rest = pillLabel(QStringLiteral("+") + formatThousands(more), theme.outlineVariant, theme.onSurface, tile);
      rest->setObjectName(QStringLiteral("MoreLocationChips"));
      chips->addWidget(rest);
    }
    // Takes up the spare width, so the chips stay together at the left.
    chips->addStretch();
    column->addLayout(chips);
  }
  return tile;
}

}  // namespace morvia
