/*
 * Shows the sales summary of a period: key figures, alerts, charts, payments, top products and a
 * table of stores. ReportLoad fetches the report for the current scope, and its changed signal
 * drives render(), which shows a spinner, an error message or a dashboard built anew from the
 * answer. The last good answer is kept in shown_, so that a resize across a width limit can build
 * the page again without a fetch. The figures and the stores table rebuild themselves in the same
 * way at their own limits.
 */
#include "features/reports/presentation/pages/sales_summary_tab.h"
#include "core/utils/number_text.h"
#include "core/widgets/layout_clear.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "features/reports/domain/report_texts.h"
#include "features/reports/presentation/pages/top_products_tab.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_views.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <limits>

namespace morvia {

namespace {

// The margins are part of the holder, so the line brings its 16 px of air above and below into
// layouts that have no spacing of their own.
QWidget* rule(QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 16, 0, 16);
  auto* line = new QFrame(holder);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;").arg(AppTheme::of(parent).colors.outline.name()));
  column->addWidget(line);
  return holder;
}

// Alerts of one kind told once: the server may repeat a kind, and the band holds one row
// per kind (four at most) with the counts and amounts of its repeats added up.
QList<SalesAlertEntity> alertsByKind(const QList<SalesAlertEntity>& alerts) {
  QList<SalesAlertEntity> out;
  for (const SalesAlertEntity& alert : alerts) {
    // A linear search is enough, as the output holds one entry per kind. Kinds keep the order in
    // which they first appear.
    auto same = std::find_if(out.begin(), out.end(), [&](const SalesAlertEntity& a) { return a.kind == alert.kind; });
    if (same == out.end()) {
      out.append(alert);
      continue;
    }
    // Added in 64 bits and capped, because two int counts can pass the int range: 2147483647 + 1
    // stays 2147483647 instead of turning negative. Counts of 3 and 2 simply give 5.
    same->count = static_cast<int>(std::min<int64_t>(int64_t{same->count} + alert.count, std::numeric_limits<int>::max()));
    same->amountCents = saturatingAdd(same->amountCents, alert.amountCents);
  }
  return out;
}

QLabel* smallCaps(const QString& text, QWidget* parent) {
  auto* label = mutedLabel(text, parent, 8);
  QFont f = label->font();
  f.setWeight(QFont::DemiBold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  label->setFont(f);
  return label;
}

}  // namespace

// The layout is installed before build(), which casts layout() and fills it. Later builds reuse
// the same layout, since a widget takes one at a time.
KpiHeader::KpiHeader(SalesKpis current, SalesKpis previous, SalesPeriod period, QWidget* parent)
    : QWidget(parent), current_(current), previous_(previous), period_(std::move(period)) {
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  build();
}

// Collects the labels at any depth below the header, in the order findChildren gives them, and
// leaves out the empty ones.
QStringList KpiHeader::texts() const {
  QStringList out;
  for (auto* label : findChildren<QLabel*>())
    if (!label->text().isEmpty()) out << label->text();
  return out;
}

// Rebuilds when a limit is crossed, not on each pixel. At 600 px the margin stands beside the
// total and the tiles form a row; at 400 the margin goes below; at 300 the tiles are stacked too.
void KpiHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool beside = width() >= 560;
  const bool row = width() >= 360;
  if (beside != marginBeside_ || row != tilesInRow_) {
    marginBeside_ = beside;
    tilesInRow_ = row;
    build();
  }
}

// Clears the layout and builds all the content again from the stored figures, with marginBeside_
// and tilesInRow_ choosing the arrangement. It can therefore run any number of times.
void KpiHeader::build() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  clearLayout(column);
  column->setSpacing(0);
  const AppTheme theme = AppTheme::of(this);

  auto* headline = new QWidget(this);
  auto* h = new QVBoxLayout(headline);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);
  h->addWidget(smallCaps(QStringLiteral("VENTAS DEL PERÍODO"), headline));
  auto* totalRow = new QHBoxLayout;
  auto* total = reportLabel(formatCLP(current_.totalCents), headline, 26, QFont::Bold);
  total->setFont(tabularFont(total->font()));
  totalRow->addWidget(total);
  totalRow->addSpacing(8);
  totalRow->addWidget(
      new DeltaBadge(deltaPct(static_cast<double>(current_.totalCents), static_cast<double>(previous_.totalCents)),
                     false, headline),
      0, Qt::AlignVCenter);
  totalRow->addStretch(1);
  h->addLayout(totalRow);
  h->addWidget(mutedLabel(headlineCaption(previous_, period_.compareLabel()), headline, 9));

  const auto margin = marginDelta(current_, previous_);
  // Takes the parent as an argument because the amount sits in the bordered block when beside the
  // total, and directly in this widget when below it.
  const auto marginAmount = [&](QWidget* p) {
    auto* amount = reportLabel(formatCLP(current_.marginCents), p, 0, QFont::Bold);
    QPalette pal = amount->palette();
    pal.setColor(QPalette::WindowText, theme.colors.primary);
    amount->setPalette(pal);
    amount->setFont(tabularFont(amount->font()));
    return amount;
  };
  // Without a margin to show, the headline stands alone and the block is left out entirely, with
  // no placeholder.
  if (!hasMargin()) {
    column->addWidget(headline);
  } else if (marginBeside_) {
    auto* row = new QHBoxLayout;
    row->addWidget(headline, 1);
    row->addSpacing(24);
    auto* block = new QFrame(this);
    block->setFixedWidth(240);
    block->setObjectName(QStringLiteral("marginBlock"));
    // The selector names the block, so the left border stays off the labels inside it.
    block->setStyleSheet(
        QStringLiteral("#marginBlock{border-left:1px solid %1;}").arg(theme.colors.outline.name()));
    auto* m = new QVBoxLayout(block);
    m->setContentsMargins(24, 0, 0, 0);
    m->setSpacing(4);
    m->addWidget(smallCaps(QStringLiteral("MARGEN ESTIMADO"), block));
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(marginAmount(block));
    amountRow->addWidget(new DeltaBadge(margin, true, block));
    amountRow->addStretch(1);
    m->addLayout(amountRow);
    auto* caption = mutedLabel(marginCaption(current_, true), block, 9);
    caption->setWordWrap(true);
    m->addWidget(caption);
    row->addWidget(block, 0, Qt::AlignTop);
    column->addLayout(row);
  } else {
    column->addWidget(headline);
    column->addWidget(rule(this));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(smallCaps(QStringLiteral("MARGEN"), this));
    row->addWidget(marginAmount(this));
    row->addWidget(new DeltaBadge(margin, true, this));
    auto* caption = mutedLabel(marginCaption(current_, false), this, 9);
    caption->setWordWrap(true);
    row->addWidget(caption, 1);
    column->addLayout(row);
  }
  column->addWidget(rule(this));

  struct Tile {
    QString value, label;
    std::optional<double> delta;
  };
  // Value and noun are separate labels, so the noun is chosen from the count while the number
  // keeps its own larger font. The comparison of each tile is against the same figure of the
  // previous period.
  const Tile tiles[] = {
      {countNumber(current_.saleCount), countNoun(current_.saleCount, QStringLiteral("venta"), QStringLiteral("ventas")),
       deltaPct(current_.saleCount, previous_.saleCount)},
      {formatCLP(current_.avgTicketCents), QStringLiteral("ticket promedio"),
       deltaPct(static_cast<double>(current_.avgTicketCents), static_cast<double>(previous_.avgTicketCents))},
      {dashboardUnitsText(current_.units), QStringLiteral("unidades"), unitsDeltaPct(current_.units, previous_.units)},
  };
  // One side needs the cast: the two layout classes are siblings, and the conditional finds a
  // common type only when one of them is already the base pointer.
  QBoxLayout* tilesLayout = tilesInRow_ ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
  tilesLayout->setSpacing(tilesInRow_ ? 16 : 12);
  for (const auto& t : tiles) {
    auto* tile = new QWidget(this);
    auto* c = new QVBoxLayout(tile);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(2);
    auto* value = reportLabel(t.value, tile, 15, QFont::Bold);
    value->setFont(tabularFont(value->font()));
    c->addWidget(value);
    c->addWidget(mutedLabel(t.label, tile, 9));
    c->addSpacing(4);
    c->addWidget(new DeltaBadge(t.delta, true, tile), 0, Qt::AlignLeft);
    tilesLayout->addWidget(tile, 1);
  }
  column->addLayout(tilesLayout);
}

// A release outside the row does not count, so a press can be taken back by dragging away before
// letting go.
void SalesAlertRow::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// Both functions are used differently: leadsTo is asked once per row while the band is built, and
// open is copied into each link's handler to run at the click. A change in what may be opened
// shows when the band is built again.
SalesAlertsBand::SalesAlertsBand(const QList<SalesAlertEntity>& given, std::function<void(const QString&)> open,
                                 QWidget* parent, const std::function<bool(const QString&)>& leadsTo)
    : QFrame(parent) {
  const AppTheme theme = AppTheme::of(parent);
  // Merged before any row is made, so a separator and a row appear once per kind.
  const QList<SalesAlertEntity> alerts = alertsByKind(given);
  setObjectName(QStringLiteral("alertsBand"));
  setStyleSheet(QStringLiteral("#alertsBand{background:%1;border:1px solid %2;border-radius:16px;}")
                    .arg(theme.colors.surface.name(), theme.colors.outline.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(0);
  for (int i = 0; i < alerts.size(); ++i) {
    if (i > 0) {
      auto* line = new QFrame(this);
      line->setFixedHeight(1);
      line->setStyleSheet(QStringLiteral("background:%1;").arg(theme.colors.outline.name()));
      column->addWidget(line);
    }
    const AlertCopy copy = alertCopy(alerts[i]);
    // A row whose page the role may not open is read, not followed.
    const bool link = !leadsTo || leadsTo(copy.route);
    auto* row = new SalesAlertRow(this);
    row->setObjectName(QStringLiteral("alertRow"));
    row->setProperty("link", link);
    row->setToolTip(copy.title);
    if (link) {
      row->setCursor(Qt::PointingHandCursor);
      // The background applies on hover and for links alone, so a row that cannot be followed
      // gives no sign of being clickable. Each row carries its own sheet, which is why they can
      // share one object name.
      row->setStyleSheet(QStringLiteral("#alertRow:hover{background:%1;border-radius:10px;}")
                             .arg(theme.colors.hoverOverlay.name(QColor::HexArgb)));
    }
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(8, 10, 8, 10);
    // Critical alerts take the error colour here for the icon and again below for the title; the
    // subtitle stays muted.
    const QColor tone = copy.critical ? theme.colors.error : theme.colors.onSurfaceVariant;
    AppIcon icon = AppIcon::warning;
    switch (alerts[i].kind) {
      case SalesAlertKind::lowStockTop: icon = AppIcon::warning; break;
      case SalesAlertKind::idleStock: icon = AppIcon::inventory; break;
      case SalesAlertKind::soldBelowCost: icon = AppIcon::trendingDown; break;
      case SalesAlertKind::missingCost: icon = AppIcon::info; break;
    }
    auto* glyph = new QLabel(row);
    glyph->setPixmap(iconPixmap(icon, tone, 20, devicePixelRatioF()));
    r->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = reportLabel(copy.title, row, 0, QFont::DemiBold);
    title->setWordWrap(true);
    if (copy.critical) {
      QPalette p = title->palette();
      p.setColor(QPalette::WindowText, theme.colors.error);
      title->setPalette(p);
    }
    texts->addWidget(title);
    auto* subtitle = mutedLabel(copy.subtitle, row, 9);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    r->addLayout(texts, 1);
    if (link) {
      r->addWidget(mutedLabel(QStringLiteral("›"), row, 14));
      // The route is copied because copy ends with this turn of the loop, long before a click.
      connect(row, &SalesAlertRow::clicked, this, [open, route = copy.route] { open(route); });
    }
    column->addWidget(row);
  }
}

// The layout comes before build(), which expects to find it and empties it on each run.
StoresTable::StoresTable(const QList<StoreBreakdownEntity>& stores, int64_t periodTotalCents, QWidget* parent)
    : QWidget(parent), stores_(stores), periodTotalCents_(periodTotalCents) {
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  build();
}

void StoresTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() >= 520;
  // The columns change at 520 px and nowhere else, so other resizes leave the rows alone.
  if (wide != wide_) {
    wide_ = wide;
    build();
  }
}

// Wide rows give the sale count a column of its own; narrow rows join it to the share under the
// store's name.
void StoresTable::build() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  clearLayout(column);
  column->setSpacing(0);
  const AppTheme theme = AppTheme::of(this);
  // Fixed at 20 px: 9 above, 1 of line and 9 below. It adds itself to the column, so a call must
  // come just before the row it precedes.
  const auto divider = [&] {
    auto* holder = new QWidget(this);
    holder->setFixedHeight(20);
    auto* c = new QVBoxLayout(holder);
    c->setContentsMargins(0, 9, 0, 9);
    auto* line = new QFrame(holder);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(theme.colors.outline.name()));
    c->addWidget(line);
    column->addWidget(holder);
  };
  // The first stores one by one; a chain larger than the block reads the rest as one line.
  const int shown = static_cast<int>(std::min<qsizetype>(stores_.size(), kShownStores));
  for (int i = 0; i < shown; ++i) {
    const auto& s = stores_[i];
    if (i > 0) divider();
    const QString share = storeShareText(s.totalCents, periodTotalCents_);
    const QString count = countText(s.saleCount, QStringLiteral("venta"), QStringLiteral("ventas"));
    auto* row = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = reportLabel(s.storeName, this, 0, QFont::DemiBold);
    // A long name does not widen the row; it takes what the figures leave, and they keep their
    // columns.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name);
    QString caption = share;
    // A store with 12 sales reads "12 ventas  ·  " and then its share. If there is no share text,
    // the separator is dropped with it and the count stands alone.
    if (!wide_) caption = share.isEmpty() ? count : count + QStringLiteral("  ·  ") + share;
    auto* cap = mutedLabel(caption, this, 9);
    cap->setFont(tabularFont(cap->font()));
    names->addWidget(cap);
    row->addLayout(names, 1);
    if (wide_) {
      auto* bare = reportLabel(QString::number(s.saleCount), this);
      bare->setFixedWidth(64);
      bare->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      row->addWidget(bare);
    }
    // The badge is pushed right inside a box of fixed width, so the amounts line up from row to
    // row whatever the length of the badge.
    auto* badgeBox = new QWidget(this);
    badgeBox->setFixedWidth(84);
    auto* b = new QHBoxLayout(badgeBox);
    b->setContentsMargins(0, 0, 0, 0);
    b->addStretch(1);
    b->addWidget(new DeltaBadge(s.deltaPctValue(), true, badgeBox));
    row->addWidget(badgeBox);
    auto* amount = reportLabel(formatCLP(s.totalCents), this, 0, QFont::Bold);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setFont(tabularFont(amount->font()));
    // A column of at least 120 px that grows for an amount that needs more: a fixed width
    // cut the "$" off a large total.
    amount->setMinimumWidth(std::max(120, amount->sizeHint().width()));
    row->addWidget(amount);
    column->addLayout(row);
  }
  // Three stores more than kShownStores read "y 3 sucursales más" with their joint total. At or
  // below the limit, rest is 0 and the line is missing.
  if (const qsizetype rest = stores_.size() - shown; rest > 0) {
    int64_t restCents = 0;
    // The sum stops at the limit of the type instead of wrapping round to a negative total.
    for (qsizetype i = shown; i < stores_.size(); ++i) restCents = saturatingAdd(restCents, stores_[i].totalCents);
    divider();
    auto* row = new QHBoxLayout;
    auto* more = mutedLabel(QStringLiteral("y ") +
                                countText(rest, QStringLiteral("sucursal más"), QStringLiteral("sucursales más")),
                            this);
    more->setObjectName(QStringLiteral("storesRest"));
    row->addWidget(more, 1);
    auto* amount = reportLabel(formatCLP(restCents), this, 0, QFont::Bold);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setFont(tabularFont(amount->font()));
    // A column of at least 120 px that grows for an amount that needs more: a fixed width
    // cut the "$" off a large total.
    amount->setMinimumWidth(std::max(120, amount->sizeHint().width()));
    row->addWidget(amount);
    column->addLayout(row);
  }
}

// Limits belong to the larger layout: 1200 is wide and 1199 medium, 760 is medium and 759 narrow.
SalesSummaryTab::Layout SalesSummaryTab::layoutFor(int width) {
  if (width >= 1200) return Layout::wide;
  if (width >= 760) return Layout::medium;
  return Layout::narrow;
}

SalesSummaryTab::SalesSummaryTab(const ReportTabDeps& deps, QWidget* parent) : ReportTab(parent), deps_(deps) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new ProgressStrip(this);
  column->addWidget(strip_);
  stack_ = new QStackedWidget(this);
  auto* spinnerBox = new QWidget(stack_);
  auto* s = new QVBoxLayout(spinnerBox);
  spinner_ = new BusyIndicator(40, 4, spinnerBox);
  s->addWidget(spinner_, 0, Qt::AlignCenter);
  // The order of these two pages matters: index 0 is the spinner and index 1 the scrolled content,
  // and render() and showsSpinner() use the numbers.
  stack_->addWidget(spinnerBox);
  scroll_ = new QScrollArea(stack_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stack_->addWidget(scroll_);
  column->addWidget(stack_, 1);
  // A first value from the width at construction; resizeEvent corrects it once the tab gets its
  // real size.
  layout_ = layoutFor(width());
  load_ = std::make_unique<ReportLoad<SalesSummaryEntity>>(
      deps_.scope, deps_.session,
      [reports = deps_.reports](const SalesScope& scope) { return reports->getSummary(scope.period, scope.storeId); },
      ReportLoad<SalesSummaryEntity>::OnScopeChange::ShowSpinner);
  connect(load_.get(), &NotifierBase::changed, this, [this] { render(); });
  // Draws the state the load has at this point, without waiting for its first change.
  render();
}

void SalesSummaryTab::refresh() {
  // Noted before the load, because its answer builds a new chart and the selected bar would be
  // lost with the old one.
  if (chart_) keptSelection_ = chart_->bars()->selected();
  load_->load(true);
}

QWidget* SalesSummaryTab::errorView() const { return error_; }

bool SalesSummaryTab::showsSpinner() const { return stack_->currentIndex() == 0; }

// Handles loading first, then failure, then an answer. A load with content on screen keeps that
// content and runs the strip; a load with neither a value nor an error view falls back to the
// spinner.
void SalesSummaryTab::render() {
  const auto& state = load_->state();
  strip_->setBusy(state.isLoading() && (state.hasValue() || error_));
  if (state.isLoading()) {
    if (!state.hasValue() && !error_) {
      // A change of scope: the spinner until the new figures come.
      stack_->setCurrentIndex(0);
      chart_ = nullptr;
      // A bar chosen in the old scope has no meaning among the figures of the new one.
      keptSelection_.reset();
    }
    // The old figures stay readable but faded until the answer replaces them. After an error
    // dashboard_ is null, so the message stays as it is.
    if (dashboard_) setFaded(dashboard_, true);
    return;
  }
  if (state.hasError()) {
    // Dropped so that a resize does not build the old dashboard over the error message.
    shown_.reset();
    chart_ = nullptr;
    auto* holder = new ReportMessageView(ReportMessageView::Icon::cloudOff, reportFailureText(state.error()),
                                         [this] { load_->load(true); });
    // QScrollArea deletes the widget it held, so the dashboard is gone from here on. That is why
    // chart_ and dashboard_ must both be null when this branch ends.
    scroll_->setWidget(holder);
    error_ = holder;
    dashboard_ = nullptr;
    stack_->setCurrentIndex(1);
    return;
  }
  // Cleared before the dashboard goes into the scroll area, since that deletes the error view.
  error_ = nullptr;
  shown_ = state.value();
  buildDashboard(*shown_);
  stack_->setCurrentIndex(1);
}

void SalesSummaryTab::resizeEvent(QResizeEvent* event) {
  ReportTab::resizeEvent(event);
  const Layout next = layoutFor(width());
  if (next != layout_) {
    // Recorded even when nothing is rebuilt: if a load is running, its answer will be laid out for
    // the new width.
    layout_ = next;
    if (shown_ && !load_->state().isLoading()) {
      // The rebuild makes a new chart, so the selection is carried over by way of keptSelection_.
      if (chart_) keptSelection_ = chart_->bars()->selected();
      buildDashboard(*shown_);
    }
  }
}

// Builds a whole new page for the current layout_ and swaps it in. The blocks are made first, then
// placed in rows, so the three arrangements share the same widgets and differ in order and weights
// alone.
void SalesSummaryTab::buildDashboard(const SalesSummaryEntity& s) {
  const SalesPeriod period = load_->scope().period;
  auto* page = new QWidget;
  auto* content = new QWidget(page);
  auto* grid = new QVBoxLayout(content);
  grid->setContentsMargins(16, 16, 16, 24);
  grid->setSpacing(16);

  rows_.clear();
  auto* figures = new ReportSection(QString(), new KpiHeader(s.current, s.previous, period), content);
  QWidget* alerts = nullptr;
  // Without alerts there is no band at all, and the rows below test this pointer to close the gap.
  if (!s.alerts.isEmpty()) {
    alerts = new SalesAlertsBand(s.alerts, deps_.push, content, deps_.leadsTo);
  }
  chart_ = new SalesSeriesChart;
  chart_->setSeries(s.series, s.previousSeries);
  if (keptSelection_) {
    chart_->bars()->setSelected(keptSelection_);
    chart_->setSeries(s.series, s.previousSeries);
    // Used once: a selection left here would come back on a later rebuild, after the user had
    // cleared it.
    keptSelection_.reset();
  }
  auto* curve = new ReportSection(QString(), chart_, content);
  auto* hours = new ReportSection(QStringLiteral("HORA PUNTA"), new HourProfileChart(s.hours), content);
  auto* payments =
      new ReportSection(QStringLiteral("CÓMO TE PAGAN"), new PaymentMixCard(s.payments, s.cashExpectedCents()), content);
  auto* top = new ReportSection(
      QStringLiteral("LO QUE MÁS VENDE"),
      new TopProductsCard(s.topProducts, s.current.totalCents,
                          [push = deps_.push](const TopProductEntity& p) { push(QStringLiteral("/catalog/") + p.productId); }),
      content, QStringLiteral("Ver todo"), [this] {
        // Tested at the click and not while building, because SalesPage sets onSeeAll after the
        // constructor has already rendered.
        if (onSeeAll) onSeeAll();
      });
  QWidget* stores = nullptr;
  // With a single store the table would repeat the totals of the period, so it takes two to
  // appear.
  if (s.stores.size() >= 2)
    stores = new ReportSection(QStringLiteral("POR SUCURSAL"), new StoresTable(s.stores, s.current.totalCents), content);

  // One block goes straight into the column; more share a line by weight and align at the top, so
  // a short block is not stretched to its neighbour's height. The names are kept in rows_ as a
  // record of the arrangement.
  const auto row = [&](QList<std::pair<QWidget*, int>> blocks, QStringList names) {
    if (blocks.size() == 1) {
      grid->addWidget(blocks[0].first);
    } else {
      auto* r = new QHBoxLayout;
      r->setSpacing(16);
      for (auto [w, weight] : blocks) r->addWidget(w, weight, Qt::AlignTop);
      grid->addLayout(r);
    }
    rows_.append(names);
  };
  switch (layout_) {
    case Layout::wide:
      // At the full 1280 px, margins and gap leave 1232, so weights 7 and 5 give about 719 and 513
      // px. Without alerts the figures take the whole line.
      if (alerts) row({{figures, 7}, {alerts, 5}}, {"figures", "alerts"});
      else row({{figures, 1}}, {"figures"});
      row({{curve, 8}, {payments, 4}}, {"curve", "payments"});
      row({{hours, 5}, {top, 7}}, {"hours", "top"});
      break;
    case Layout::medium:
      row({{figures, 1}}, {"figures"});
      if (alerts) row({{alerts, 1}}, {"alerts"});
      row({{curve, 1}}, {"curve"});
      row({{hours, 1}, {payments, 1}}, {"hours", "payments"});
      row({{top, 1}}, {"top"});
      break;
    case Layout::narrow:
      row({{figures, 1}}, {"figures"});
      if (alerts) row({{alerts, 1}}, {"alerts"});
      row({{curve, 1}}, {"curve"});
      row({{payments, 1}}, {"payments"});
      row({{hours, 1}}, {"hours"});
      row({{top, 1}}, {"top"});
      break;
  }
  // Placed after the switch because the stores come last in all three layouts.
  if (stores) row({{stores, 1}}, {"stores"});
  grid->addStretch(1);

  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  // Beyond this width the blocks stop growing: in a tab of 1600 px, 320 stay empty.
  content->setMaximumWidth(1280);
  outer->addStretch(0);
  outer->addWidget(content, 1);
  outer->addStretch(0);
  // Read before setWidget, which deletes the old page and sends the bar back to 0. The value is
  // then restored so that a refresh or a resize does not throw the reader to the top.
  const int v = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
  scroll_->setWidget(page);
  scroll_->verticalScrollBar()->setValue(v);
  dashboard_ = page;
}

}  // namespace morvia
