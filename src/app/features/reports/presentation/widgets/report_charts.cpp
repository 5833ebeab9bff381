/*
 * Draws the report charts: a segmented share bar, columns of the current period against the
 * previous one, hour meters and a payment breakdown. For the columns, setSeries() merges points
 * down to a column limit and hands them to SeriesBars, which paints and hit-tests them; a click
 * comes back through onColumn(), which toggles the selection and rewrites the top line. The hour
 * and payment widgets are built once in their constructors and limit their rows, summing the
 * remainder into a last one.
 */
#include "features/reports/presentation/widgets/report_charts.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "features/reports/domain/report_texts.h"
#include "features/reports/presentation/widgets/report_views.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

SegmentBar::SegmentBar(QList<int> weights, QList<QColor> colors, QStringList tips, QWidget* parent)
    : QWidget(parent), weights_(std::move(weights)), colors_(std::move(colors)), tips_(std::move(tips)) {
  setFixedHeight(12);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Walks the same running widths as paintEvent(), so the tip matches the segment under the pointer.
// Weights 1 and 3 on 200 pixels end at 50 and 200: x = 49 gives 0 and x = 50 gives 1. Gives -1
// outside the widget or when the weights sum to nothing.
int SegmentBar::segmentAt(int x) const {
  int sum = 0;
  for (int w : weights_) sum += w;
  if (sum <= 0 || x < 0 || x >= width()) return -1;
  double left = 0;
  for (int i = 0; i < weights_.size(); ++i) {
    left += width() * static_cast<double>(weights_[i]) / sum;
    if (x < left) return i;
  }
  // Rounding can leave the running edge just short of the width; the last pixels then belong to
  // the last segment.
  return static_cast<int>(weights_.size()) - 1;
}

void SegmentBar::paintEvent(QPaintEvent*) {
  int sum = 0;
  for (int w : weights_) sum += w;
  if (sum <= 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Clipping to one rounded shape rounds only the outer ends of the bar, while the joins between
  // segments stay straight.
  QPainterPath clip;
  clip.addRoundedRect(rect(), height() / 2.0, height() / 2.0);
  p.setClipPath(clip);
  double left = 0;
  for (int i = 0; i < weights_.size(); ++i) {
    const double w = width() * static_cast<double>(weights_[i]) / sum;
    // The extra half pixel covers the antialiased seam, and the next segment paints over it.
    // value() gives a default colour when there are fewer colours than weights, where an index
    // would read out of range.
    p.fillRect(QRectF(left, 0, w + 0.5, height()), colors_.value(i));
    left += w;
  }
}

bool SegmentBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int i = segmentAt(help->pos().x());
    if (i >= 0 && i < tips_.size()) QToolTip::showText(help->globalPos(), tips_[i], this);
    else QToolTip::hideText();
    // Handled even when no tip applies, so the base class does not process the request as well.
    return true;
  }
  return QWidget::event(event);
}

SeriesBars::SeriesBars(QWidget* parent) : QWidget(parent) {
  // Its height is its own from the start: in the chart's scroll area it would otherwise
  // take the viewport's height, which the chart sizes from it.
  setFixedHeight(barsHeight_ + 22);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void SeriesBars::setSeries(QList<SeriesPointEntity> current, QList<SeriesPointEntity> previous) {
  current_ = std::move(current);
  previous_ = std::move(previous);
  // The size hint depends on the number of columns, so the layout has to be told as well as the
  // painting.
  updateGeometry();
  update();
}

void SeriesBars::setSelected(std::optional<int> index) {
  selected_ = index;
  update();
}

void SeriesBars::setBarsHeight(int h) {
  // Resizes of the chart within the same width step end here without a new layout pass.
  if (barsHeight_ == h) return;
  barsHeight_ = h;
  setFixedHeight(h + 22);
  updateGeometry();
  update();
}

// The 22 pixels under the bars hold the labels, which paintEvent() places from 4 to 20 pixels
// below them.
QSize SeriesBars::sizeHint() const { return {kMinColumn * columnCount(), barsHeight_ + 22}; }
QSize SeriesBars::minimumSizeHint() const { return {kMinColumn * columnCount(), barsHeight_ + 22}; }

// The selected column keeps its label even when it falls between two strides.
bool SeriesBars::showsLabel(int i) const {
  return i % seriesLabelStride(columnCount()) == 0 || (selected_ && *selected_ == i);
}

// Edges are cut to whole pixels from a fractional width, so the error does not add up: 100 pixels
// in 3 columns start at 0, 33 and 66. Counting at least one column avoids a division by zero.
QRect SeriesBars::columnRect(int i) const {
  const int n = std::max(1, columnCount());
  const double w = static_cast<double>(width()) / n;
  return QRect(static_cast<int>(i * w), 0, static_cast<int>(w), barsHeight_);
}

// Integer form of x divided by the column width: in 300 pixels with 10 columns, x = 95 gives 950 /
// 300 = 3. A release dragged past the right edge gives an index beyond the last column, and so -1.
int SeriesBars::columnAt(int x) const {
  if (columnCount() == 0 || width() <= 0) return -1;
  const int i = x * columnCount() / width();
  return i >= 0 && i < columnCount() ? i : -1;
}

void SeriesBars::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const AppTheme theme = AppTheme::of(this);
  // Both series share one scale, so the grey and coloured bars of a column can be compared. With a
  // maximum of 20000 and bars 120 high, 5000 is drawn 30 high.
  int64_t max = 0;
  for (const auto& s : current_) max = std::max(max, s.totalCents);
  for (const auto& s : previous_) max = std::max(max, s.totalCents);
  QFont labelFont = tabularFont(font());
  labelFont.setPointSize(7);
  for (int i = 0; i < columnCount(); ++i) {
    const QRect col = columnRect(i);
    const bool selected = selected_ && *selected_ == i;
    const auto height = [&](int64_t v) { return max <= 0 ? 0.0 : static_cast<double>(v) / max * barsHeight_; };
    p.setPen(Qt::NoPen);
    // The previous series may be shorter than the current one, hence the index check. Its bar is
    // painted first and nearly fills the column; the current one, at 55% of the width, goes on top
    // and leaves grey visible at the sides.
    if (i < previous_.size() && previous_[i].totalCents > 0) {
      const double h = height(previous_[i].totalCents);
      p.setBrush(report_colors::previousGrey(theme));
      p.drawRoundedRect(QRectF(col.left() + 1, barsHeight_ - h, col.width() - 2, h), 3, 3);
    }
    const double h = height(current_[i].totalCents);
    const double w = col.width() * 0.55;
    p.setBrush(selected ? theme.colors.onSurface : theme.colors.primary);
    p.drawRoundedRect(QRectF(col.left() + (col.width() - w) / 2, barsHeight_ - h, w, h), 3, 3);
    if (showsLabel(i)) {
      QFont f = labelFont;
      f.setBold(selected);
      p.setFont(f);
      p.setPen(selected ? theme.colors.onSurface : theme.colors.onSurfaceVariant);
      const QRect labelRect(col.left() - 20, barsHeight_ + 4, col.width() + 40, 16);
      QString text = current_[i].label;
      const QFontMetrics fm(f);
      // A label may use the width of all the columns in its stride, less 2 pixels: columns of 20
      // at a stride of 5 give 98. It is never limited to less than its own column.
      const int room = col.width() * seriesLabelStride(columnCount()) - 2;
      text = fm.elidedText(text, Qt::ElideRight, std::max(room, col.width()));
      p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, text);
    }
  }
}

// Only reports the column; the selection is changed by whoever listens, through setSelected().
void SeriesBars::mouseReleaseEvent(QMouseEvent* event) {
  const int i = columnAt(event->position().toPoint().x());
  if (i >= 0) Q_EMIT columnClicked(i);
}

bool SeriesBars::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int i = columnAt(help->pos().x());
    if (i >= 0) {
      QString tip = current_[i].label + QStringLiteral(": ") + formatCLP(current_[i].totalCents);
      if (i < previous_.size()) tip += QStringLiteral("\nAnterior: ") + formatCLP(previous_[i].totalCents);
      QToolTip::showText(help->globalPos(), tip, this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

namespace {

QWidget* legendDot(const QString& text, const QColor& color, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* dot = new QLabel(box);
  dot->setFixedSize(8, 8);
  dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(color.name()));
  row->addWidget(dot);
  row->addWidget(mutedLabel(text, box, 8));
  return box;
}

}  // namespace

SalesSeriesChart::SalesSeriesChart(QWidget* parent) : QWidget(parent) {
  const AppTheme theme = AppTheme::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  empty_ = mutedLabel(QStringLiteral("Sin ventas en el período"), this, 10);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setFixedHeight(140);
  column->addWidget(empty_);
  body_ = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  auto* topRow = new QHBoxLayout;
  top_ = mutedLabel(QString(), body_, 9);
  top_->setFont(tabularFont(top_->font()));
  topRow->addWidget(top_, 1);
  topRow->addWidget(legendDot(QStringLiteral("Actual"), theme.colors.primary, body_));
  topRow->addSpacing(8);
  topRow->addWidget(legendDot(QStringLiteral("Anterior"), report_colors::previousGrey(theme), body_));
  bodyColumn->addLayout(topRow);
  scroll_ = new QScrollArea(body_);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Lets the bars widen to fill the viewport, while their minimum width still makes the area
  // scroll when there are many columns.
  scroll_->setWidgetResizable(true);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                                        "{background: transparent;}"));
  // Created without a parent because setWidget() takes ownership.
  bars_ = new SeriesBars;
  scroll_->setWidget(bars_);
  scroll_->viewport()->setAutoFillBackground(false);
  bodyColumn->addWidget(scroll_);
  column->addWidget(body_);
  connect(bars_, &SeriesBars::columnClicked, this, &SalesSeriesChart::onColumn);
  // Comes last because it uses the labels, body and bars created above; the chart starts in its
  // empty state.
  setSeries({}, {});
}

// Rounds up so that the merged series never exceeds the limit: 100 points in 40 columns give (100
// + 39) / 40 = 3 per column, and so 34 columns. A limit of 0 or less means no merging.
qsizetype seriesPointsPerColumn(qsizetype points, int columns) {
  return columns > 0 && points > columns ? (points + columns - 1) / columns : 1;
}

// The last group takes whatever is left: 7 points merged by 3 make groups of 3, 3 and 1, the same
// 3 entries that the reserve works out.
QList<SeriesPointEntity> seriesMerged(const QList<SeriesPointEntity>& points, qsizetype per) {
  if (per <= 1) return points;
  // Neighbouring points share a column, so the whole period keeps its shape and its sum.
  QList<SeriesPointEntity> out;
  out.reserve((points.size() + per - 1) / per);
  for (qsizetype first = 0; first < points.size(); first += per) {
    const qsizetype last = std::min(points.size(), first + per) - 1;
    SeriesPointEntity merged{points[first].label + QStringLiteral(" – ") + points[last].label, 0};
    for (qsizetype i = first; i <= last; ++i) merged.totalCents = saturatingAdd(merged.totalCents, points[i].totalCents);
    out.append(merged);
  }
  return out;
}

void SalesSeriesChart::setSeries(const QList<SeriesPointEntity>& given, const QList<SeriesPointEntity>& givenPrevious) {
  // The previous period is merged as the current one, so a column compares like with like.
  const qsizetype per = seriesPointsPerColumn(given.size(), kMaxColumns);
  const QList<SeriesPointEntity> current = seriesMerged(given, per);
  // Cut before merging, so a longer previous period cannot yield more than kMaxColumns columns.
  const QList<SeriesPointEntity> previous = seriesMerged(givenPrevious.mid(0, per * kMaxColumns), per);
  current_ = current;
  previous_ = previous;
  empty_->setVisible(current_.isEmpty());
  body_->setVisible(!current_.isEmpty());
  bars_->setSeries(current, previous);  // the selection stays; past the end it shows no detail
  refreshTopLine();
}

void SalesSeriesChart::onColumn(int index) {
  // A second click on the selected column clears the selection.
  bars_->setSelected(bars_->selected() == index ? std::nullopt : std::optional<int>(index));
  refreshTopLine();
}

QString SalesSeriesChart::topLine() const { return top_->text(); }

void SalesSeriesChart::refreshTopLine() {
  const auto i = bars_->selected();
  QFont f = top_->font();
  // The selection survives setSeries(), so its index may lie past the end of a shorter series; the
  // plain title is shown then.
  if (!i || *i >= current_.size()) {
    top_->setText(QStringLiteral("EVOLUCIÓN"));
    f.setWeight(QFont::DemiBold);
  } else {
    QString text = current_[*i].label + QStringLiteral(" · ") + formatCLP(current_[*i].totalCents);
    if (*i < previous_.size()) text += QStringLiteral("   (antes ") + formatCLP(previous_[*i].totalCents) + QLatin1Char(')');
    top_->setText(text);
    f.setWeight(QFont::DemiBold);
  }
  top_->setFont(f);
}

void SalesSeriesChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  // Set before the scroll area's height, which is read from a size hint built on this value.
  bars_->setBarsHeight(w < 480 ? 120 : (w < 900 ? 150 : 180));
  // From the bars' own height, never their current one: that follows the scroll area, and
  // each resize grew the chart by the scroll bar's height (a tall blank card in a window).
  scroll_->setFixedHeight(bars_->sizeHint().height() + (SeriesBars::kMinColumn * bars_->columnCount() > w ? 14 : 0));
}

// The scale and the peak are taken from the full list, before the row limit, so the bars and the
// caption also account for buckets that get no row of their own.
HourProfileChart::HourProfileChart(const QList<HourBucketEntity>& hours, QWidget* parent) : QWidget(parent) {
  const AppTheme theme = AppTheme::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (hours.isEmpty()) {
    column->addWidget(mutedLabel(QStringLiteral("Sin ventas en el período"), this));
    return;
  }
  int64_t top = 0;
  for (const auto& h : hours) top = std::max(top, h.totalCents);
  peak_ = peakHourIndex(hours);
  caption_ = peakHourCaption(hours);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  // A day has 24 hours: buckets past that many are told as one line with their sum.
  const int shown = static_cast<int>(std::min<qsizetype>(hours.size(), kShownHours));
  for (int i = 0; i < shown; ++i) {
    const bool peak = i == peak_;
    QColor accent = theme.colors.primary;
    if (!peak) accent.setAlphaF(0.45);
    auto* label = peak ? reportLabel(hours[i].label(), this, 9, QFont::Bold) : mutedLabel(hours[i].label(), this, 9);
    label->setFont(tabularFont(label->font()));
    // Each bar is a fraction of the busiest bucket: 20000 against a top of 80000 fills 0.25. A top
    // of 0 gives empty bars instead of a division by zero.
    auto* bar = new MeterBar(top <= 0 ? 0 : static_cast<double>(hours[i].totalCents) / top, accent, 8, this);
    bar->setToolTip(hours[i].label() + QStringLiteral(": ") + formatCLP(hours[i].totalCents));
    auto* amount = peak ? reportLabel(formatCLP(hours[i].totalCents), this, 9, QFont::Bold)
                        : mutedLabel(formatCLP(hours[i].totalCents), this, 9);
    amount->setFont(tabularFont(amount->font()));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, i, 0);
    grid->addWidget(bar, i, 1);
    grid->addWidget(amount, i, 2);
  }
  if (const qsizetype rest = hours.size() - shown; rest > 0) {
    int64_t restCents = 0;
    for (qsizetype i = shown; i < hours.size(); ++i) restCents = saturatingAdd(restCents, hours[i].totalCents);
    auto* more = mutedLabel(QStringLiteral("y ") + formatThousands(rest) + QStringLiteral(" más"), this, 9);
    more->setObjectName(QStringLiteral("hoursRest"));
    // Spans the label and bar columns, so that the summed amount stays aligned under the others in
    // column 2.
    grid->addWidget(more, shown, 0, 1, 2);
    auto* amount = mutedLabel(formatCLP(restCents), this, 9);
    amount->setFont(tabularFont(amount->font()));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(amount, shown, 2);
  }
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  auto* caption = mutedLabel(caption_, this, 9);
  caption->setWordWrap(true);
  column->addSpacing(8);
  column->addWidget(caption);
}

// Keeps the given order and total: 8 payments in 5 rows become the first 4 and "Otros (4)" with
// the sum of the other 4. rows must be at least 1, since mid() takes a negative length as the
// whole list.
QList<PaymentBreakdownEntity> paymentsInRows(const QList<PaymentBreakdownEntity>& all, int rows) {
  if (all.size() <= rows) return all;
  // The first ones by themselves, the rest summed under "Otros".
  QList<PaymentBreakdownEntity> out = all.mid(0, rows - 1);
  PaymentBreakdownEntity others{QStringLiteral("Otros (") + formatThousands(all.size() - out.size()) + QLatin1Char(')'),
                                0, false};
  for (qsizetype i = out.size(); i < all.size(); ++i) others.amountCents = saturatingAdd(others.amountCents, all[i].amountCents);
  out.append(others);
  return out;
}

PaymentMixCard::PaymentMixCard(const QList<PaymentBreakdownEntity>& given, int64_t cashExpectedCents, QWidget* parent)
    : QWidget(parent) {
  // Reduced before anything else, so that colours, shares, tips, weights and rows below all share
  // the same indices.
  const QList<PaymentBreakdownEntity> payments = paymentsInRows(given, kShownPayments);
  const AppTheme theme = AppTheme::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  if (payments.isEmpty()) {
    column->addWidget(mutedLabel(QStringLiteral("Sin pagos registrados en el período"), this));
    // With no payments the card ends here, without the bar or the expected cash row, whatever
    // cashExpectedCents is.
    return;
  }
  // Includes the "Otros" entry, so the shares are of everything paid and not only of the payments
  // named.
  int64_t sum = 0;
  for (const auto& p : payments) sum = saturatingAdd(sum, p.amountCents);
  QList<QColor> colors;
  QStringList tips;
  for (int i = 0; i < payments.size(); ++i) {
    colors.append(report_colors::paymentColor(theme, i));
    shares_.append(paymentShareText(payments[i].amountCents, sum));
    tips.append(payments[i].label + QStringLiteral(": ") + formatCLP(payments[i].amountCents) + QStringLiteral(" (") +
                shares_.last() + QLatin1Char(')'));
  }
  bar_ = new SegmentBar(paymentSegmentWeights(payments), colors, tips, this);
  column->addWidget(bar_);
  column->addSpacing(4);
  for (int i = 0; i < payments.size(); ++i) {
    auto* row = new QHBoxLayout;
    auto* dot = new QLabel(this);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(colors[i].name()));
    row->addWidget(dot);
    auto* name = reportLabel(payments[i].label, this);
    name->setMinimumWidth(40);
    // The name's own width is ignored, so a long label gives way down to 40 pixels instead of
    // widening the card.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(name, 1);
    auto* share = mutedLabel(shares_[i], this, 9);
    share->setFont(tabularFont(share->font()));
    row->addWidget(share);
    auto* amount = reportLabel(formatCLP(payments[i].amountCents), this, 0, QFont::DemiBold);
    amount->setFont(tabularFont(amount->font()));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every row has its own layout and no shared column widths; the common minimum keeps the
    // amounts and shares lined up for figures that fit in it.
    amount->setMinimumWidth(90);
    row->addWidget(amount);
    column->addLayout(row);
  }
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color:%1;").arg(theme.colors.outline.name()));
  column->addWidget(line);
  auto* cash = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(iconPixmap(AppIcon::savings, theme.colors.onSurfaceVariant, 18, devicePixelRatioF()));
  cash->addWidget(icon);
  cash->addWidget(reportLabel(QStringLiteral("Efectivo esperado en caja"), this), 1);
  // Shown as the caller gave it; it is not derived from the payments listed above.
  auto* expected = reportLabel(formatCLP(cashExpectedCents), this, 0, QFont::Bold);
  expected->setFont(tabularFont(expected->font()));
  cash->addWidget(expected);
  column->addLayout(cash);
}

}  // namespace morvia
