/*
 * Shows what sold in a period: a short ranking card, and a tab with the ranking by amount, units
 * or margin followed by the stock that did not sell. The tab holds one load per report. A change
 * of the ranking load runs the tab's render(), which puts up a loading box, an error with a retry,
 * or a paged list whose rows come from builder functions. The unsold section is the last row of
 * that list and listens to its own load, so it redraws without rebuilding the ranking. A new sort
 * must be stored before the ranking is reloaded, because the request reads the stored sort when it
 * runs.
 */
#include "features/reports/presentation/pages/top_products_tab.h"
#include "core/utils/number_text.h"

#include "core/widgets/paged_rows.h"
#include "core/providers/clock.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/small_views.h"
#include "features/reports/domain/report_texts.h"
#include "features/reports/presentation/widgets/report_views.h"

#include <algorithm>
#include <functional>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Changes only the WindowText role on a copy of the label's palette and keeps the other roles.
// ProductRankRow::mainColor() reads this same role back, so a colour set by another route, such as
// a style sheet, would not show up there.
void paintText(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

// Takes its colour from the parent's theme at the time of the call, so the parent must not be
// null.
QFrame* thinLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;").arg(AppTheme::of(parent).colors.outline.name()));
  return line;
}

// A row that reacts to a click as a whole.
class ClickRow : public QFrame {
 public:
  // Takes a callback in place of a signal, which is why the class needs no Q_OBJECT. An empty
  // callback is allowed and makes the click do nothing.
  ClickRow(std::function<void()> onClick, QWidget* parent) : QFrame(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a release inside the row counts, so pressing and then dragging off the row cancels the
    // click. The callback may schedule this very row for deletion, as the unsold header does
    // through toggle(), so nothing here touches the row after the call.
    if (rect().contains(event->position().toPoint()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

// Gives the number a product is ranked and measured by: cents for amount and margin, units for
// units. Results are comparable only under the same sort. A margin can be negative, and the final
// return covers a value outside the three cases.
double productMetric(const TopProductEntity& p, ProductSort sort) {
  switch (sort) {
    case ProductSort::amount: return static_cast<double>(p.totalCents);
    case ProductSort::units: return p.units;
    case ProductSort::margin: return static_cast<double>(p.marginCents);
  }
  return 0;
}

// The maximum starts at 0, so an empty list, or a margin ranking where every product loses money,
// gives 0 and not a negative number. ProductRankRow takes 0 to mean that there is no scale and
// draws an empty bar.
double maxProductMetric(const QList<TopProductEntity>& products, ProductSort sort) {
  double max = 0;
  for (const auto& p : products) max = std::max(max, productMetric(p, sort));
  return max;
}

// Builds its rows once from the list it is given and never updates them; new figures need a new
// card. An empty list leaves a single muted line. onTap must be callable, since the rows call it
// without a check.
TopProductsCard::TopProductsCard(const QList<TopProductEntity>& products, int64_t periodTotalCents,
                                 std::function<void(const TopProductEntity&)> onTap, QWidget* parent)
    : QWidget(parent) {
  const AppTheme theme = AppTheme::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (products.isEmpty()) {
    column->addWidget(mutedLabel(QStringLiteral("Sin ventas de productos en el período"), this));
    return;
  }
  const int withoutCost = static_cast<int>(
      std::count_if(products.begin(), products.end(), [](const TopProductEntity& p) { return !p.hasCost; }));
  // A summary card: one page of the ranking at most ("Ver todo" opens the whole).
  const int shown = static_cast<int>(std::min<qsizetype>(products.size(), PagedRowList::kPageSize));
  for (int i = 0; i < shown; ++i) {
    const auto& p = products[i];
    if (i > 0) column->addWidget(thinLine(this));
    // Captures the product by value, because the click comes long after the constructor's list
    // reference may have gone.
    auto* row = new ClickRow([onTap, p] { onTap(p); }, this);
    row->setToolTip(p.name);
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(4, 8, 4, 8);
    auto* rank = reportLabel(QString::number(i + 1), row, 0, QFont::Bold);
    // Each row has its own layout, so the fixed widths of the rank (20) and of the figures (92)
    // are what line the columns up from row to row.
    rank->setFixedWidth(20);
    r->addWidget(rank, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = reportLabel(p.name, row, 0, QFont::DemiBold);
    // With the Ignored policy the name's length does not count towards the row's width. A long
    // name gets the space that is left and cannot push the figures out; the row's tooltip holds it
    // in full.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name);
    QString sub = soldUnitsText(p.units);
    if (p.hasCost) sub += QStringLiteral(" · margen ") + formatCLP(p.marginCents);
    auto* subLabel = mutedLabel(sub, row, 9);
    if (p.hasCost) paintText(subLabel, theme.colors.primary);
    subLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(subLabel);
    r->addLayout(names, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    auto* amount = reportLabel(formatCLP(p.totalCents), row, 0, QFont::Bold);
    amount->setAlignment(Qt::AlignRight);
    figures->addWidget(amount);
    const auto share = rankShareText(p.totalCents, periodTotalCents);
    // Without a share the label stays in place with empty text, so the row keeps its second line.
    auto* shareLabel = mutedLabel(share ? *share + QLatin1Char('%') : QString(), row, 9);
    shareLabel->setAlignment(Qt::AlignRight);
    figures->addWidget(shareLabel);
    auto* fig = new QWidget(row);
    fig->setFixedWidth(92);
    fig->setLayout(figures);
    r->addWidget(fig);
    column->addWidget(row);
  }
  if (withoutCost > 0) {
    auto* note = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(AppIcon::info, theme.colors.onSurfaceVariant, 14, devicePixelRatioF()));
    note->addWidget(icon, 0, Qt::AlignTop);
    auto* text = mutedLabel(QString::number(withoutCost) +
                                QStringLiteral(" de estos productos no tiene costo declarado: no se puede saber "
                                               "cuánto te dejan."),
                            this, 9);
    text->setWordWrap(true);
    note->addWidget(text, 1);
    column->addSpacing(8);
    column->addLayout(note);
  }
}

// Works out the three texts, the colour and the bar fraction for the sort first, then lays them
// out. rank is shown as given, so it counts from 1, and maxMetric must come from
// maxProductMetric() with the same sort, or the bar compares different quantities.
ProductRankRow::ProductRankRow(int rank, const TopProductEntity& p, ProductSort sort, double maxMetric,
                               int64_t periodTotalCents, QWidget* parent)
    : QFrame(parent) {
  const AppTheme theme = AppTheme::of(parent);
  setCursor(Qt::PointingHandCursor);
  const auto share = rankShareText(p.totalCents, periodTotalCents);
  QString main, caption, detail;
  QColor mainColor = theme.colors.onSurface;
  switch (sort) {
    case ProductSort::amount:
      main = formatCLP(p.totalCents);
      if (share) caption = *share + QStringLiteral("% de la venta");
      detail = soldUnitsText(p.units) + QStringLiteral("  ·  ") + marginText(p);
      break;
    // The braces give the parts list a scope of its own; without them the jump to the margin case
    // would cross its initialisation and not compile.
    case ProductSort::units: {
      main = soldUnitsText(p.units, false);
      caption = p.units == 1 ? QStringLiteral("vendida") : QStringLiteral("vendidas");
      QStringList parts{formatCLP(p.totalCents)};
      if (share) parts << *share + QLatin1Char('%');
      parts << marginText(p);
      detail = parts.join(QStringLiteral("  ·  "));
      break;
    }
    case ProductSort::margin:
      // The cost check comes first, because without a cost the margin figure says nothing and must
      // not be read as a loss or a gain.
      if (!p.hasCost) {
        main = QStringLiteral("sin costo");
        mainColor = report_colors::outlineGrey(theme);
      } else if (p.marginCents < 0) {
        // The word carries the sign, so the amount is negated: a margin of -1500 is formatted as
        // 1500 after "pierde".
        main = QStringLiteral("pierde ") + formatCLP(-p.marginCents);
        mainColor = theme.colors.error;
      } else {
        main = formatCLP(p.marginCents);
        mainColor = theme.colors.primary;
      }
      // The total must be above 0 as it is the divisor. For example, a margin of 2500 on a total
      // of 10000 gives 25, and a loss of 1500 on the same total gives -15.
      if (p.hasCost && p.totalCents > 0)
        caption = QString::number(roundAway(static_cast<double>(p.marginCents) / static_cast<double>(p.totalCents) * 100.0)) +
                  QStringLiteral("% del precio");
      detail = formatCLP(p.totalCents) + QStringLiteral("  ·  ") + soldUnitsText(p.units);
      break;
  }
  // The bar's length relative to the best product: 2500 against a maximum of 10000 fills 0.25. The
  // clamp turns a negative margin into an empty bar, and the test on maxMetric avoids a division
  // by zero.
  fraction_ = maxMetric > 0 ? std::clamp(productMetric(p, sort) / maxMetric, 0.0, 1.0) : 0.0;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 10, 4, 10);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  auto* rankLabel = reportLabel(QString::number(rank), this, 0, QFont::Bold);
  rankLabel->setFixedWidth(24);
  top->addWidget(rankLabel, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* name = reportLabel(p.name, this, 0, QFont::DemiBold);
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  names->addWidget(name);
  if (!p.sku.isEmpty()) names->addWidget(mutedLabel(p.sku, this, 8));
  top->addLayout(names, 1);
  auto* figures = new QWidget(this);
  figures->setFixedWidth(124);
  auto* f = new QVBoxLayout(figures);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(2);
  main_ = reportLabel(main, figures, 0, QFont::Bold);
  main_->setAlignment(Qt::AlignRight);
  paintText(main_, mainColor);
  f->addWidget(main_);
  caption_ = mutedLabel(caption, figures, 8);
  caption_->setAlignment(Qt::AlignRight);
  // A hidden label takes no room in the layout, so a row without a caption closes up.
  // captionText() still works and returns an empty string.
  caption_->setVisible(!caption.isEmpty());
  f->addWidget(caption_);
  top->addWidget(figures);
  column->addLayout(top);
  auto* bottom = new QHBoxLayout;
  // Indents the bar by the width of the rank column above it.
  bottom->addSpacing(24);
  bottom->addWidget(new MeterBar(fraction_, theme.colors.primary, 6, this), 1);
  detail_ = mutedLabel(detail, this, 8);
  bottom->addWidget(detail_);
  column->addLayout(bottom);
}

QString ProductRankRow::mainText() const { return main_->text(); }
QString ProductRankRow::captionText() const { return caption_->text(); }
QString ProductRankRow::detailText() const { return detail_->text(); }
double ProductRankRow::barFraction() const { return fraction_; }
QColor ProductRankRow::mainColor() const { return main_->palette().color(QPalette::WindowText); }

void ProductRankRow::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// The load belongs to the tab and has to outlive this section. The connection ends with the
// section, so the tab can build a new one on the same load each time it redraws. The first
// render() shows a result that is already there without waiting for the next change.
UnsoldProductsSection::UnsoldProductsSection(ReportLoad<UnsoldProductsReport>& load, std::shared_ptr<Clock> clock,
                                             std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent), load_(load), clock_(std::move(clock)), push_(std::move(push)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  connect(&load_, &NotifierBase::changed, this, [this] { render(); });
  render();
}

QString UnsoldProductsSection::titleText() const { return title_; }
QString UnsoldProductsSection::headlineText() const { return headline_; }

// The fold state lives in this widget, so a section built anew by the tab starts from its initial
// state.
void UnsoldProductsSection::toggle() {
  open_ = !open_;
  render();
}

void UnsoldProductsSection::render() {
  while (QLayoutItem* item = column_->takeAt(0)) {
    // Deletion is deferred because render() can run from a click on one of these widgets: the
    // header through toggle(), or the load button. Deleting the sender at once would destroy an
    // object whose event handler is still running. The column holds widgets only, so there are no
    // nested layouts to empty.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // Cleared before the early returns, so titleText() and headlineText() are empty whenever no
  // header is shown.
  title_.clear();
  headline_.clear();
  const auto& state = load_.state();
  const AppTheme theme = AppTheme::of(this);
  if (state.hasError()) {
    column_->addWidget(mutedLabel(reportFailureText(state.error()), this, 9));
    return;
  }
  // Without a value yet, or with nothing unsold, the section stays blank, without even the
  // dividing line.
  if (!state.hasValue() || state.value().total == 0) return;
  const UnsoldProductsReport& r = state.value();
  column_->addWidget(thinLine(this));
  title_ = r.stockValueCents < 1 ? QStringLiteral("Stock detenido sin valorizar")
                                 : formatCLP(r.stockValueCents) + QStringLiteral(" detenidos");
  headline_ = countText(r.total, QStringLiteral("producto"), QStringLiteral("productos")) +
              QStringLiteral(" con stock, sin vender");
  // With no value at all, no product has a usable cost and the headline says so. The count of
  // products without cost is added only when there is a sum they are missing from.
  if (r.stockValueCents < 1) headline_ += QStringLiteral(" · ninguno tiene costo declarado");
  else if (r.withoutCost != 0)
    headline_ += QStringLiteral(" · ") + countNumber(r.withoutCost) + QStringLiteral(" sin costo, fuera del cálculo");
  auto* header = new ClickRow([this] { toggle(); }, this);
  header->setObjectName(QStringLiteral("unsoldHeader"));
  auto* h = new QHBoxLayout(header);
  h->setContentsMargins(4, 12, 4, 12);
  auto* icon = new QLabel(header);
  icon->setPixmap(iconPixmap(AppIcon::inventory, theme.colors.onSurfaceVariant, 20, devicePixelRatioF()));
  h->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->addWidget(reportLabel(title_, header, 0, QFont::Bold));
  auto* head = mutedLabel(headline_, header, 9);
  head->setWordWrap(true);
  texts->addWidget(head);
  h->addLayout(texts, 1);
  h->addWidget(mutedLabel(open_ ? QStringLiteral("▴") : QStringLiteral("▾"), header, 12));
  column_->addWidget(header);
  if (!open_) return;
  // Read once, so the idle times of all rows are measured from the same moment.
  const QDateTime now = clock_->now();
  // A page of rows at a time: the server may answer with any number of products.
  const qsizetype shown = std::min<qsizetype>(r.products.size(), shownRows_);
  for (qsizetype i = 0; i < shown; ++i) {
    const auto& p = r.products.at(i);
    // Copies the id, since p refers into the load's state, which a later reload can replace while
    // the row is still on screen.
    auto* row = new ClickRow([this, id = p.productId] { push_(QStringLiteral("/catalog/") + id); }, this);
    auto* rr = new QHBoxLayout(row);
    rr->setContentsMargins(32, 6, 4, 6);
    auto* texts2 = new QVBoxLayout;
    auto* name = reportLabel(p.name, row, 9, QFont::DemiBold);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts2->addWidget(name);
    auto* idle = mutedLabel(countNumber(p.stock) + QStringLiteral(" en stock  ·  ") + p.idleLabel(now), row, 8);
    // A product with no last sale at all stands out in the error colour.
    if (!p.lastSoldAt) paintText(idle, theme.colors.error);
    texts2->addWidget(idle);
    rr->addLayout(texts2, 1);
    QLabel* value = p.costCents < 1 ? mutedLabel(QStringLiteral("sin costo"), row, 9)
                                    : reportLabel(formatCLP(p.stockValueCents), row, 0, QFont::Bold);
    value->setFixedWidth(92);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rr->addWidget(value);
    column_->addWidget(row);
  }
  if (shown < r.products.size()) {
    auto* more = new QPushButton(QStringLiteral("Cargar más"), this);
    more->setObjectName(QStringLiteral("LoadMoreButton"));
    more->setProperty("variant", QStringLiteral("text"));
    connect(more, &QPushButton::clicked, this, [this] {
      shownRows_ += PagedRowList::kPageSize;
      render();
    });
    column_->addWidget(more, 0, Qt::AlignHCenter);
  }
  // Separate from the paging above: the button can only reveal products that were received, while
  // this line tells that the report counts more than it lists.
  if (r.products.size() < r.total) {
    auto* note = mutedLabel(QStringLiteral("Se muestran los ") + QString::number(r.products.size()) +
                                QStringLiteral(" de mayor capital detenido, de ") + QString::number(r.total) +
                                QStringLiteral(" en total."),
                            this, 9);
    note->setWordWrap(true);
    column_->addWidget(note);
  }
}

// Builds the chips, strip and body first, then both loads, and calls render() last, because
// render() uses the strip and the body, reads the ranking load and hands the unsold load to its
// section.
TopProductsTab::TopProductsTab(const ReportTabDeps& deps, QWidget* parent) : ReportTab(parent), deps_(deps) {
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QList<QWidget*> chips;
  const std::pair<const char*, ProductSort> sorts[] = {
      {"Por monto", ProductSort::amount}, {"Por unidades", ProductSort::units}, {"Por margen", ProductSort::margin}};
  for (const auto& [label, sort] : sorts) {
    auto* chip = makeFilterChip(QString::fromUtf8(label), sort == sort_, this);
    // The init capture copies the sort out of the structured binding, which a C++17 lambda cannot
    // capture by name.
    connect(chip, &QPushButton::clicked, this, [this, s = sort] { setSort(s); });
    chips_.append(chip);
    chips.append(chip);
  }
  column->addWidget(new FilterChipBar(chips, nullptr, QMargins(16, 8, 16, 8), this));
  strip_ = new ProgressStrip(this);
  column->addWidget(strip_);
  body_ = new QVBoxLayout;
  column->addLayout(body_, 1);
  auto* inner = new QWidget;
  inner->setLayout(column);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(centredColumn(inner, 960, this));

  unsold_ = std::make_unique<ReportLoad<UnsoldProductsReport>>(
      deps_.scope, deps_.session,
      [reports = deps_.reports](const SalesScope& s) { return reports->listUnsoldProducts(s.period, s.storeId); });
  // Reads sort_ through this at the moment of each request, so a reload picks up the current sort.
  // The ranking's order is the one the report arrives in; nothing here sorts it.
  ranking_ = std::make_unique<ReportLoad<ProductSalesReport>>(
      deps_.scope, deps_.session, [this](const SalesScope& s) {
        return deps_.reports->listProductSales(s.period, sort_, s.storeId);
      });
  // Only the ranking load redraws the tab. The unsold load is followed by the section itself.
  connect(ranking_.get(), &NotifierBase::changed, this, [this] { render(); });
  render();
}

void TopProductsTab::refresh() {
  ranking_->load(true);
  unsold_->load(true);
}

// Chips are matched by position, so the order they are created in must follow the numeric values
// of ProductSort. They are set even when the sort is unchanged, so that a click on the active chip
// leaves it checked. The unsold report does not depend on the sort and is not reloaded.
void TopProductsTab::setSort(ProductSort sort) {
  for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(i == static_cast<int>(sort));
  if (sort == sort_) return;
  sort_ = sort;
  ranking_->load(true);
}

// Finds only rows that exist at the moment: none in the loading or error view, and in a paged list
// those built so far.
QList<ProductRankRow*> TopProductsTab::rows() const {
  return content_ ? content_->findChildren<ProductRankRow*>() : QList<ProductRankRow*>{};
}

// Null until the list has built its last row, and in the loading and error views.
UnsoldProductsSection* TopProductsTab::unsoldSection() const {
  return content_ ? content_->findChild<UnsoldProductsSection*>() : nullptr;
}

void TopProductsTab::render() {
  const auto& state = ranking_->state();
  // When the helper returns true, nothing is rebuilt, and note_ keeps the text that belongs to the
  // content already there.
  if (keepFadedWhileFetching(state.isLoading(), state.hasValue(), strip_, body_, content_)) return;
  note_.clear();
  if (state.isLoading()) {
    content_ = loadingBox(this);
  } else if (state.hasError()) {
    content_ = new ReportMessageView(ReportMessageView::Icon::cloudOff, reportFailureText(state.error()),
                                     [this] { ranking_->load(true); }, this);
  } else {
    const ProductSalesReport& r = state.value();
    auto* scroll = new PagedRowList(this);
    scroll->column()->setContentsMargins(16, 8, 16, 24);
    scroll->column()->setSpacing(0);
    // The rows: the note on products without cost, the ranking a page at a time, the
    // line on how many are shown, then the unsold products.
    QList<std::function<QWidget*()>> head;
    // Head and tail hold builders, not widgets, so each row is made only when the list asks for
    // its index. They run after render() has returned, so they copy the numbers they need and do
    // not refer to the report.
    QList<std::function<QWidget*()>> tail;
    if (r.products.isEmpty()) {
      head.append([scroll] {
        return new ReportMessageView(ReportMessageView::Icon::inventory,
                                     QStringLiteral("No se vendió ningún producto en el período."), {}, scroll->rowsWidget());
      });
    } else {
      if (r.withoutCost > 0) {
        note_ = sort_ == ProductSort::margin
                    ? QString::number(r.withoutCost) +
                          QStringLiteral(" productos sin costo declarado quedan al final: no se puede saber cuánto dejan.")
                    : QString::number(r.withoutCost) +
                          QStringLiteral(" de estos productos no tiene costo declarado, así que no muestran margen.");
        // Reads note_ when the row is built, so the text has to be set before the list asks for
        // its rows.
        head.append([this, scroll] {
          auto* holder = new QWidget(scroll->rowsWidget());
          auto* v = new QVBoxLayout(holder);
          v->setContentsMargins(0, 0, 0, 8);
          auto* box = new QFrame(holder);
          box->setObjectName(QStringLiteral("noteBox"));
          box->setStyleSheet(QStringLiteral("#noteBox{background:%1;border-radius:12px;}")
                                 .arg(report_colors::surfaceHighest(AppTheme::of(this)).name()));
          auto* b = new QHBoxLayout(box);
          auto* icon = new QLabel(box);
          icon->setPixmap(iconPixmap(AppIcon::info, AppTheme::of(this).colors.onSurfaceVariant, 16, devicePixelRatioF()));
          b->addWidget(icon, 0, Qt::AlignTop);
          auto* text = reportLabel(note_, box, 9);
          text->setWordWrap(true);
          b->addWidget(text, 1);
          v->addWidget(box);
          return holder;
        });
      }
      if (r.products.size() < r.total) {
        tail.append([scroll, shown = r.products.size(), total = r.total] {
          auto* line = mutedLabel(QStringLiteral("Se muestran los ") + QString::number(shown) +
                                      QStringLiteral(" primeros de ") + QString::number(total) +
                                      QStringLiteral(" productos vendidos."),
                                  scroll->rowsWidget(), 9);
          line->setContentsMargins(0, 8, 0, 0);
          return line;
        });
      }
    }
    // Added for an empty ranking too, so unsold stock still shows when nothing was sold.
    tail.append([this, scroll] { return new UnsoldProductsSection(*unsold_, deps_.clock, deps_.push, scroll->rowsWidget()); });
    const int heads = static_cast<int>(head.size());
    const int ranked = static_cast<int>(r.products.size());
    // Everything is captured by value, because later pages are built after the load may have moved
    // on. Keeping the sort and the maximum with the products means rows added while another sort
    // is being fetched still match the ones above. The maximum covers the whole list, so bars
    // compare across pages.
    scroll->setRows(heads + ranked + static_cast<int>(tail.size()),
                    [this, scroll, head, tail, heads, ranked, products = r.products, sort = sort_,
                     max = maxProductMetric(r.products, sort_), periodTotal = r.periodTotalCents](int i) -> QWidget* {
                      // Indexes run through head, ranking and tail. With 1 head row, 30 products
                      // and 2 tail rows, index 0 is the note, 1 to 30 are ranks 1 to 30, and 31
                      // and 32 map to tail 0 and 1.
                      if (i < heads) return head.at(i)();
                      if (i >= heads + ranked) return tail.at(i - heads - ranked)();
                      const int rank = i - heads;
                      auto* holder = new QWidget(scroll->rowsWidget());
                      auto* v = new QVBoxLayout(holder);
                      v->setContentsMargins(0, 0, 0, 0);
                      v->setSpacing(0);
                      if (rank > 0) v->addWidget(thinLine(holder));
                      auto* row = new ProductRankRow(rank + 1, products.at(rank), sort, max, periodTotal, holder);
                      connect(row, &ProductRankRow::clicked, this,
                              [this, id = products.at(rank).productId] { deps_.push(QStringLiteral("/catalog/") + id); });
                      v->addWidget(row);
                      return holder;
                    });
    content_ = scroll;
  }
  body_->addWidget(content_, 1);
}

}  // namespace morvia
