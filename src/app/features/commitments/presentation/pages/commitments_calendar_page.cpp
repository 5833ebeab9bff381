/*
 * Shows a month of commitments and due dates with the entries of one selected day, and keeps both
 * in step with the calendar notifier. Each change of the notifier makes the page render: it hands
 * the state, the selected day and today to the month view, which builds its widgets for the
 * current width when needed and then fills them. Clicks travel the other way as signals, from the
 * grid or a card through the view to the page, which selects a day, asks for another month or
 * opens an entry. The view remembers what it last displayed, so it can rebuild by itself after a
 * change of theme or width.
 */
#include "features/commitments/presentation/pages/commitments_calendar_page.h"
#include "core/providers/on_ui.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/layout_clear.h"

#include "core/router/app_router.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_labels.h"
#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/commitments/data/commitment_grpc_datasource.h"
#include "features/commitments/domain/calendar_logic.h"
#include "features/commitments/domain/commitment_exception.h"
#include "features/commitments/presentation/widgets/commitments_widgets.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

namespace morvia {

namespace {

// Fixed rows of the month block: bar 48, progress strip 2, summary 32, weekday row 20
// and the gap of 8 under the grid.
constexpr int kBlockFixedRows = 48 + 2 + 32 + MonthGrid::kHeaderHeight + 8;
// Used both as the layout's margin and in the height calculations, which take it off twice: a
// block 720 wide leaves 688 for the grid. The two uses must agree, or the cells get the wrong
// height.
constexpr int kGridSideMargin = 16;
constexpr int kDayColumnWidth = 400;
// Beyond this width the two-column layout stops growing and is centred: a view 1400 wide gets a
// margin of 100 on each side.
constexpr int kSplitMaxContent = 1200;
constexpr int kStackedMaxBlock = 720;

// Scrolls vertically, with content that follows the width of the viewport, so no horizontal bar is
// needed.
QScrollArea* plainScroll(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

QToolButton* barButton(CommitmentIcon icon, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setIcon(commitmentIconPixmap(icon, AppTheme::of(parent).colors.onSurface, 22, parent->devicePixelRatioF()));
  button->setIconSize(QSize(22, 22));
  button->setFixedSize(40, 40);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The day header: 36 high, in the page's background so that, pinned, it covers what
// scrolls under it.
QWidget* dayHeaderBox(QLabel** label, QWidget* parent = nullptr) {
  // Returns the box and hands out its label through the pointer. build() uses it for the header in
  // the layout and again for the pinned copy, so both look alike. The height of 36 is repeated in
  // placePinnedHeader(), and the background colour comes from the palette set in fill().
  auto* box = new QWidget(parent);
  box->setFixedHeight(36);
  box->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(20, 0, 16, 0);
  *label = new QLabel(box);
  applyTextStyle(*label, AppTextStyles::sectionLabel());
  row->addWidget(*label);
  return box;
}

}  // namespace

// ---- MonthGrid ---------------------------------------------------------------------

MonthGrid::MonthGrid(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends move events just while a button is held, and the cursor would not
  // change on hover.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Takes over everything the next paint needs. days_ is the one list of days behind painting,
// cellRect() and clicks, so what is drawn and what answers a click always match.
void MonthGrid::setMonth(QDate month, const QHash<QDate, QList<CalendarEntryEntity>>& byDay, QDate selected, QDate today,
                         bool showDots) {
  month_ = month;
  days_ = monthGridDays(month);
  byDay_ = byDay;
  selected_ = selected;
  today_ = today;
  showDots_ = showDots;
  update();
}

double MonthGrid::cellHeight() const { return calendarCellHeight(width() / 7.0); }

// Room for six weeks whatever the month, so the content below does not jump when the month
// changes. The six rows are added up before rounding down: cells 44.5 high make 267, not 264.
int MonthGrid::heightForWidth(int width) const {
  return kHeaderHeight + static_cast<int>(6 * calendarCellHeight(width / 7.0));
}

QSize MonthGrid::sizeHint() const { return {7 * 44, heightForWidth(7 * 44)}; }

// The place in the list gives the cell: index 9 is column 2 of row 1, counted from 0. A date that
// is not in the grid gives an empty rectangle, which no click can hit.
QRect MonthGrid::cellRect(QDate date) const {
  const auto index = days_.indexOf(date);
  if (index < 0) return {};
  const double w = width() / 7.0;
  const double h = cellHeight();
  // Rounds outward to whole pixels, so neighbours can share a column: at a width of 704 a cell is
  // about 100.57 wide, the first covers pixels 0 to 100 and the second starts at 100.
  return QRectF(w * (index % 7), kHeaderHeight + h * (index / 7), w, h).toAlignedRect();
}

void MonthGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme theme = AppTheme::of(this);
  const bool dark = theme.isDark();
  const double w = width() / 7.0;
  QFont small = font();
  small.setPixelSize(11);
  painter.setFont(small);
  painter.setPen(theme.colors.onSurfaceVariant);
  for (int i = 0; i < 7; ++i) {
    // Qt numbers weekdays from 1 for Monday, hence i + 1. The list of days has to start on the
    // same weekday for the names to stand over the right columns.
    painter.drawText(QRectF(w * i, 0, w, kHeaderHeight), Qt::AlignCenter, shortWeekdayName(i + 1));
  }
  QFont number = font();
  number.setPixelSize(13);
  for (const QDate& day : std::as_const(days_)) {
    const QRect cell = cellRect(day);
    // The circle is 26 high and the dots end 7.5 below it, so the pair fits in 34 and is centred
    // as one: a cell 50 high leaves 8 above. A cell lower than 34 starts at its top edge instead
    // of going negative.
    const double top = cell.top() + std::max(0.0, (cell.height() - 34) / 2.0);
    const QRectF circle(cell.center().x() - 13 + 0.5, top, 26, 26);
    // The grid can contain days of the months before and after; those are drawn faded.
    const bool inMonth = day.month() == month_.month() && day.year() == month_.year();
    QColor text = theme.colors.onSurface;
    if (!inMonth) {
      text = theme.colors.onSurfaceVariant;
      text.setAlphaF(0.45f);
    }
    number.setWeight(QFont::Medium);
    // The selected look is tested first, so it wins when today is also selected. Its white text
    // replaces the faded colour too, since a day of a neighbouring month can be selected.
    if (day == selected_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgba(0xFF0E7A57));
      painter.drawEllipse(circle);
      text = Qt::white;
      number.setWeight(QFont::Bold);
    } else if (day == today_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgba(dark ? 0xFF0C2B20 : 0xFFDCEFE5));
      painter.drawEllipse(circle);
      number.setWeight(QFont::Bold);
    }
    painter.setFont(number);
    painter.setPen(text);
    painter.drawText(circle, Qt::AlignCenter, QString::number(day.day()));
    // The number is already drawn at this point; skipping leaves out the dots alone.
    if (!showDots_) continue;
    const DayDotSpec dots = dayDotSpec(byDay_.value(day), today_);
    if (dots.dots.isEmpty()) continue;
    const double stripTop = circle.bottom() + 2;
    const int count = static_cast<int>(dots.dots.size());
    const QString overflow = dots.overflow > 0 ? QStringLiteral("+") + countNumber(dots.overflow) : QString();
    QFont tiny = font();
    tiny.setPixelSize(9);
    const double overflowWidth = overflow.isEmpty() ? 0 : QFontMetricsF(tiny).horizontalAdvance(overflow) + 3;
    // Dots are 5 wide with gaps of 3, and the overflow text brings its own gap of 3 in
    // overflowWidth. Three dots take 3 * 5 + 2 * 3 = 21, so they start 10.5 left of the centre;
    // with overflow the whole group is centred together.
    double x = cell.center().x() - (count * 5 + (count - 1) * 3 + overflowWidth) / 2.0;
    painter.setPen(Qt::NoPen);
    for (EntryStatus status : dots.dots) {
      painter.setBrush(statusDotColor(status, dark));
      painter.drawEllipse(QRectF(x, stripTop + 0.5, 5, 5));
      // One dot and one gap. After the last dot x stands where the overflow text begins.
      x += 8;
    }
    if (!overflow.isEmpty()) {
      painter.setFont(tiny);
      painter.setPen(theme.colors.onSurfaceVariant);
      painter.drawText(QRectF(x, stripTop - 2, overflowWidth + 4, 10), Qt::AlignLeft | Qt::AlignVCenter, overflow);
    }
  }
}

void MonthGrid::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release of the left button; other buttons do nothing.
  if (event->button() != Qt::LeftButton) return;
  for (const QDate& day : std::as_const(days_)) {
    // The first match wins where two cells share a pixel. A click on the weekday names is in no
    // cell and selects nothing, while faded days of neighbouring months answer like the others.
    if (cellRect(day).contains(event->position().toPoint())) {
      Q_EMIT daySelected(day);
      return;
    }
  }
}

void MonthGrid::mouseMoveEvent(QMouseEvent* event) {
  // Everything below the weekday names counts as clickable, so a plain comparison does instead of
  // a search through the cells.
  setCursor(event->position().y() > kHeaderHeight ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- CalendarEntryCard -------------------------------------------------------------

CalendarEntryCard::CalendarEntryCard(const CalendarEntryEntity& entry, QDate today, QWidget* parent)
    : QWidget(parent), entry_(entry) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new TapCard(this);
  outer->addWidget(card);
  const AppTheme theme = AppTheme::of(parent);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(12);
  // Any kind other than a commitment or an invoice falls through to the shield icon, so a new kind
  // would get it too until it has a case here.
  const CommitmentIcon icon = entry.kind == CalendarEntryKind::commitment   ? CommitmentIcon::note
                              : entry.kind == CalendarEntryKind::invoiceDue ? CommitmentIcon::receipt
                                                                            : CommitmentIcon::shieldCheck;
  row->addWidget(iconTile(icon, 44, card), 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(3);
  auto* title = new ElidedLabel(entry.title, 1, card);
  title->setObjectName(QStringLiteral("CalendarEntryTitle"));
  applyTextStyle(title, AppTextStyles::productName());
  column->addWidget(title);
  if (!entry.subtitle.isEmpty()) {
    auto* subtitle = new ElidedLabel(entry.subtitle, 1, card);
    subtitle->setProperty("muted", true);
    column->addWidget(subtitle);
  }
  // Aligned, so the pill's fixed width does not narrow the column.
  column->addWidget(new EntryStatusPill(entryStatus(entry, today), entryStatusLabel(entry, today), card), 0,
                    Qt::AlignLeft);
  row->addLayout(column, 1);
  // An amount below one cent is left out rather than shown as zero, which would read as a real
  // price.
  if (entry.amountCents >= 1) {
    auto* amount = new QLabel(formatCLP(entry.amountCents), card);
    amount->setObjectName(QStringLiteral("CalendarEntryAmount"));
    applyTextStyle(amount, AppTextStyles::price());
    // The label may shrink but not grow past its text, so spare width goes to the title's column,
    // which has the stretch.
    amount->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(amount);
  }
  row->addWidget(commitmentIconLabel(CommitmentIcon::chevronRight, theme.colors.onSurfaceVariant, 20, card));
  // The card passes on its whole entry and decides nothing; what opening means for each kind is
  // settled in the page's openEntry().
  connect(card, &TapCard::clicked, this, [this] { Q_EMIT opened(entry_); });
}

// ---- CalendarMonthView -------------------------------------------------------------

CalendarMonthView::CalendarMonthView(QWidget* parent) : QWidget(parent) {
  // Just the empty root layout is made here. The widgets come with the first display(), and until
  // then built_ keeps resize and theme changes from touching pointers that are not set.
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  // The animation belongs to the view, not to the scroll area a rebuild deletes: only the
  // stacked layout has a scroll bar to move, and a rebuild retargets it.
  scrollAnimation_ = new QPropertyAnimation(this);
  // Names the property of the scroll bar to move. There is no target yet; build() sets it for the
  // stacked layout.
  scrollAnimation_->setPropertyName("value");
  scrollAnimation_->setDuration(220);
  scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  // Icons, the day header's band and the cards take their colours when built.
  redrawOnThemeChange(this, [this] {
    if (!built_) return;
    build();
    fill();
  });
}

// The single way in for new data. Widgets are rebuilt the first time and when the width crosses
// the split limit; otherwise fill() updates those that exist, so an ordinary change keeps the
// scroll area itself.
void CalendarMonthView::display(const CalendarState& state, QDate selected, QDate today) {
  state_ = state;
  selected_ = selected;
  today_ = today;
  const bool split = width() > kSplitAbove;
  if (!built_ || split != split_) {
    split_ = split;
    build();
  }
  fill();
}

// Finds the cards that exist at the moment. The day's rows are made a page at a time, so this can
// be fewer than the day's entries.
QList<CalendarEntryCard*> CalendarMonthView::cards() const { return findChildren<CalendarEntryCard*>(); }

// Works the height out from the width instead of reading the widget. A view 1000 wide is capped at
// 720, so the cell height comes from (720 - 32) / 7, about 98.3; six rows of it are rounded down
// and the fixed rows added. Changing a row height in build() means changing kBlockFixedRows as
// well.
int CalendarMonthView::stackedBlockHeight() const {
  const int c = std::clamp(width(), 0, kStackedMaxBlock);
  return static_cast<int>(calendarCellHeight((c - 2 * kGridSideMargin) / 7.0) * 6) + kBlockFixedRows;
}

void CalendarMonthView::build() {
  built_ = true;
  // The animation has to let go of the scroll bar before clearLayout() removes the scroll area
  // that owns it.
  scrollAnimation_->stop();
  scrollAnimation_->setTargetObject(nullptr);
  clearLayout(root_);
  // Cleared so that placePinnedHeader() and onDayTapped() see that there is no stacked layout,
  // which remains so when the split one is built.
  stackedScroll_ = nullptr;
  stackedCentre_ = nullptr;
  const AppTheme theme = AppTheme::of(this);

  monthBlock_ = new QWidget;
  monthBlock_->setObjectName(QStringLiteral("CalendarMonthBlock"));
  auto* block = new QVBoxLayout(monthBlock_);
  block->setContentsMargins(0, 0, 0, 0);
  block->setSpacing(0);
  auto* barBox = new QWidget(monthBlock_);
  barBox->setFixedHeight(48);
  auto* bar = new QHBoxLayout(barBox);
  bar->setContentsMargins(8, 4, 8, 4);
  previous_ = barButton(CommitmentIcon::chevronLeft, QStringLiteral("Mes anterior"), barBox);
  monthName_ = new QLabel(barBox);
  monthName_->setAlignment(Qt::AlignCenter);
  applyTextStyle(monthName_, AppTextStyles::headerTitle());
  QFont bold = monthName_->font();
  bold.setBold(true);
  monthName_->setFont(bold);
  todayButton_ = barButton(CommitmentIcon::today, QStringLiteral("Ir al mes actual"), barBox);
  next_ = barButton(CommitmentIcon::chevronRight, QStringLiteral("Mes siguiente"), barBox);
  bar->addWidget(previous_);
  bar->addWidget(monthName_, 1);
  bar->addWidget(todayButton_);
  bar->addWidget(next_);
  block->addWidget(barBox);
  auto* strip = new QProgressBar(monthBlock_);
  // A range of 0 to 0 makes Qt show a busy bar without a percentage.
  strip->setRange(0, 0);
  strip->setTextVisible(false);
  strip->setFixedHeight(2);
  progress_ = strip;
  // The fixed box keeps its 2 pixels when fill() hides the bar inside it, so the rows below do not
  // move each time a month loads.
  auto* stripBox = new QWidget(monthBlock_);
  stripBox->setFixedHeight(2);
  auto* stripRow = new QHBoxLayout(stripBox);
  stripRow->setContentsMargins(0, 0, 0, 0);
  stripRow->addWidget(strip);
  block->addWidget(stripBox);
  auto* summaryBox = new QWidget(monthBlock_);
  summaryBox->setFixedHeight(32);
  auto* summaryRow = new QHBoxLayout(summaryBox);
  summaryRow->setContentsMargins(20, 0, 20, 0);
  summary_ = new QLabel(summaryBox);
  summary_->setObjectName(QStringLiteral("CalendarMonthSummary"));
  applyTextStyle(summary_, AppTextStyles::sectionLabel());
  // An explicit small minimum lets a long summary be narrower than its text instead of forcing the
  // whole block wider.
  summary_->setMinimumWidth(20);
  summaryIcon_ = commitmentIconLabel(CommitmentIcon::warning, theme.colors.error, 16, summaryBox);
  summaryRow->addWidget(summary_, 1);
  summaryRow->addWidget(summaryIcon_);
  block->addWidget(summaryBox);
  auto* gridBox = new QWidget(monthBlock_);
  auto* gridRow = new QHBoxLayout(gridBox);
  gridRow->setContentsMargins(kGridSideMargin, 0, kGridSideMargin, 0);
  grid_ = new MonthGrid(gridBox);
  gridRow->addWidget(grid_);
  block->addWidget(gridBox);
  block->addSpacing(8);
  // The month is read at the click, not when the button is built, so each step starts from the
  // month last displayed.
  connect(previous_, &QToolButton::clicked, this, [this] { Q_EMIT monthChosen(state_.month.addMonths(-1)); });
  connect(next_, &QToolButton::clicked, this, [this] { Q_EMIT monthChosen(state_.month.addMonths(1)); });
  connect(todayButton_, &QToolButton::clicked, this, [this] { Q_EMIT monthChosen(firstOfMonth(today_)); });
  connect(grid_, &MonthGrid::daySelected, this, &CalendarMonthView::onDayTapped);

  dayHeaderBox_ = dayHeaderBox(&dayHeader_);
  dayHeader_->setObjectName(QStringLiteral("CalendarDayHeader"));
  // The pinned header is a direct child of the view and not in root_, so clearLayout() does not
  // reach it and it is deleted by hand. Its label pinned_ goes with it.
  delete pinnedBox_;
  pinnedBox_ = nullptr;
  pinned_ = nullptr;

  auto* dayListBox = new QWidget;
  dayList_ = new QVBoxLayout(dayListBox);
  dayList_->setContentsMargins(16, 4, 16, ListPrimaryAction::listBottomPadding(this));
  dayList_->setSpacing(8);

  // Side by side, the month and the day's list scroll separately. The day header stands above the
  // list's scroll area, so it is always in sight and needs no pinned copy.
  if (split_) {
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    auto* left = plainScroll(this);
    left->setWidget(monthBlock_);
    row->addWidget(left, 1);
    auto* right = new QWidget(this);
    right->setFixedWidth(kDayColumnWidth);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(dayHeaderBox_);
    auto* list = plainScroll(right);
    list->setWidget(dayListBox);
    rightColumn->addWidget(list, 1);
    row->addWidget(right);
    root_->addLayout(row, 1);
  } else {
    stackedScroll_ = plainScroll(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(monthBlock_, 0, Qt::AlignHCenter);
    column->addWidget(dayHeaderBox_);
    column->addWidget(dayListBox);
    column->addStretch(1);
    stackedScroll_->setWidget(content);
    root_->addWidget(stackedScroll_, 1);
    // A second header, placed over the scroll area rather than inside it. It stays still while the
    // content moves, and placePinnedHeader() shows it once the real one has reached the top.
    pinnedBox_ = dayHeaderBox(&pinned_, this);
    pinnedBox_->hide();
    connect(stackedScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &CalendarMonthView::placePinnedHeader);
    scrollAnimation_->setTargetObject(stackedScroll_->verticalScrollBar());
  }
  // A rebuild brings no resize event of its own, so the new widgets get their sizes here. The null
  // event skips the base class call.
  resizeEvent(nullptr);
}

void CalendarMonthView::resizeEvent(QResizeEvent* event) {
  if (event) QWidget::resizeEvent(event);
  if (!built_) return;
  // The rebuild waits for the event loop, because it deletes widgets while a resize is still being
  // handled. display() checks the width again when it runs, so after several quick resizes the
  // first call rebuilds and the later ones find the layout already right.
  if ((width() > kSplitAbove) != split_) {
    // The layout changes at the width limit; the state stays.
    QTimer::singleShot(0, this, [this] { display(state_, selected_, today_); });
    return;
  }
  if (split_) {
    const int side = std::max(0, (width() - kSplitMaxContent) / 2);
    root_->setContentsMargins(side, 8, side, 0);
    // Takes off both margins, the spacing of 20 between the columns and the day column. At 1400
    // wide that is 1400 - 200 - 20 - 400 = 780, and the grid gets 748 of it. The result can be
    // negative in a narrow view, hence the max() below.
    const int blockWidth = width() - 2 * side - 20 - kDayColumnWidth;
    grid_->setFixedHeight(grid_->heightForWidth(std::max(0, blockWidth - 2 * kGridSideMargin)));
  } else {
    const int c = std::clamp(width(), 0, kStackedMaxBlock);
    // The block stops at 720 and is centred by its alignment, while the day header and the list
    // use the full width.
    monthBlock_->setFixedWidth(c);
    grid_->setFixedHeight(grid_->heightForWidth(c - 2 * kGridSideMargin));
    placePinnedHeader();
  }
}

// Writes the stored state into the existing widgets. The month block is updated in place; the
// day's list is emptied and made again each time.
void CalendarMonthView::fill() {
  const AppTheme theme = AppTheme::of(this);
  const QDate month = state_.month;
  monthName_->setText(morvia::monthLabel(month, today_));
  // Hides "go to this month" when that month is already shown. The comparison needs state_.month
  // to be the first day of its month.
  todayButton_->setVisible(month != firstOfMonth(today_));
  progress_->setVisible(state_.switching);
  const MonthSummary summary = monthSummary(state_.entries, month, state_.switching, today_);
  summary_->setText(summary.text);
  summary_->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                              .arg((summary.overdue ? theme.colors.error : theme.colors.onSurfaceVariant).name()));
  summaryIcon_->setVisible(summary.overdue);
  const auto byDay = entriesByDay(state_.entries);
  // Dots stay off while the month is switching, so the new month's grid appears at once without
  // marks that may not be complete.
  grid_->setMonth(month, byDay, selected_, today_, !state_.switching);

  const QList<CalendarEntryEntity> dayEntries = byDay.value(selected_);
  dayHeader_->setText(dayHeaderText(selected_, static_cast<int>(dayEntries.size()), today_));
  dayHeader_->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                .arg((selected_ == today_ ? theme.colors.primary : theme.colors.onSurfaceVariant).name()));
  QPalette headerPalette = dayHeaderBox_->palette();
  headerPalette.setColor(QPalette::Window, theme.colors.scaffoldBackground);
  dayHeaderBox_->setPalette(headerPalette);
  // The pinned copy exists in the stacked layout alone. It takes text, style and background from
  // the real header, so the change from one to the other is not visible.
  if (pinned_) {
    pinned_->setText(dayHeader_->text());
    pinned_->setStyleSheet(dayHeader_->styleSheet());
    pinnedBox_->setPalette(headerPalette);
  }

  clearLayout(dayList_);
  // The label was in the list just cleared, so the old pointer must not be kept.
  emptyText_ = nullptr;
  auto* listParent = dayList_->parentWidget();
  if (dayEntries.isEmpty()) {
    // An empty month gets the longer explanation, an empty day in a month with entries a single
    // line. While switching, the month is not yet called empty, because its entries may still be
    // on their way.
    if (entriesInMonth(state_.entries, month).isEmpty() && !state_.switching) {
      auto* box = centredMessage(CommitmentIcon::calendar, 48, theme.colors.onSurfaceVariant,
                                 QStringLiteral("Nada agendado en este mes."),
                                 QStringLiteral("Acá aparecen los compromisos que registres y los vencimientos de factura "
                                                "de las órdenes de compra recibidas."),
                                 listParent);
      emptyText_ = box->findChild<QLabel*>(QStringLiteral("CommitmentsMessageText"));
      dayList_->addWidget(box);
    } else {
      emptyText_ = new QLabel(QStringLiteral("Nada agendado el ") + longDayLabel(selected_) + QLatin1Char('.'), listParent);
      emptyText_->setProperty("muted", true);
      emptyText_->setAlignment(Qt::AlignCenter);
      emptyText_->setMargin(24);
      dayList_->addWidget(emptyText_);
    }
  } else {
    // A page of the day's entries at a time, inside the view's scroll: a server may put
    // thousands on one day.
    auto* rows = new PagedRowList(listParent);
    rows->setObjectName(QStringLiteral("DayEntries"));
    rows->growWithRows();
    rows->column()->setContentsMargins(0, 0, 0, 0);
    rows->column()->setSpacing(8);
    // Shared by the row builder, which can be called for further pages long after fill() has
    // returned. Today is captured by value for the same reason, so later rows judge their status
    // by the same day as the first.
    auto shown = std::make_shared<const QList<CalendarEntryEntity>>(dayEntries);
    rows->setRows(int(shown->size()), [this, rows, shown, today = today_](int index) -> QWidget* {
      auto* card = new CalendarEntryCard(shown->at(index), today, rows->rowsWidget());
      connect(card, &CalendarEntryCard::opened, this, &CalendarMonthView::entryOpened);
      return card;
    });
    rows->finishBuilding();
    dayList_->addWidget(rows);
  }
  dayList_->addStretch(1);
}

void CalendarMonthView::placePinnedHeader() {
  if (!pinnedBox_ || !stackedScroll_) return;
  const int offset = stackedScroll_->verticalScrollBar()->value();
  // Both numbers are pixels from the top of the scrolled content, so they compare directly. The
  // test for offset > 0 keeps the copy hidden before the first layout, when the header's y can
  // still be 0.
  const bool pinned = offset > 0 && offset >= dayHeaderBox_->y();
  // As wide as the viewport rather than the view, so it does not cover the scroll bar.
  pinnedBox_->setGeometry(0, 0, stackedScroll_->viewport()->width(), 36);
  pinnedBox_->setVisible(pinned);
  if (pinned) pinnedBox_->raise();
}

void CalendarMonthView::onDayTapped(QDate day) {
  // Sent first, so the page has selected the day and refilled the list before the scrolling
  // starts. In the split layout that is all, since the header is in view there anyway.
  Q_EMIT daySelected(day);
  if (split_ || !stackedScroll_) return;
  // Bring the day header to the top, unless the view is already scrolled that far.
  QScrollBar* bar = stackedScroll_->verticalScrollBar();
  // The bar cannot go past its maximum: with a block of 600 and a maximum of 450 the target is
  // 450. The test below leaves a view that is already there, or further down, where it is, with
  // one pixel of tolerance.
  const int target = std::clamp(stackedBlockHeight(), 0, bar->maximum());
  if (bar->value() >= target - 1) return;
  lastScrollTarget_ = target;
  // A second tap can come during the 220 ms of the first. Stopping first lets the new run begin at
  // the position the bar has reached.
  scrollAnimation_->stop();
  scrollAnimation_->setStartValue(bar->value());
  scrollAnimation_->setEndValue(target);
  scrollAnimation_->start();
}

// ---- CommitmentsCalendarPage -------------------------------------------------------

CommitmentsCalendarPage::CommitmentsCalendarPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      router_(router),
      calendar_(scope.read(calendarProvider)),
      session_(scope.read(sessionProvider)),
      datasource_(scope.read(commitmentGrpcDatasourceProvider)),
      editors_(CommitmentEditorDeps::from(scope)) {
  setObjectName(QStringLiteral("CommitmentsCalendarPage"));
  holdsKeyboardWithoutStop(this);
  monthView_ = new CalendarMonthView;
  // A month always shows, with or without entries: the calendar has no empty view.
  body_ = new ListStateView(monthView_, QString(), [this] { calendar_->load(orgId()); });
  connect(monthView_, &CalendarMonthView::daySelected, this, &CommitmentsCalendarPage::selectDay);
  connect(monthView_, &CalendarMonthView::monthChosen, this, &CommitmentsCalendarPage::goToMonth);
  connect(monthView_, &CalendarMonthView::entryOpened, this, &CommitmentsCalendarPage::openEntry);

  const ListPrimaryAction action{QStringLiteral("Nuevo compromiso"), [this] { newCommitment(); }};
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new CommitmentsModuleScaffold(
      router, CommitmentsTab::calendario, body_,
      QList<QWidget*>{refreshAction(this, [this] { refresh(); })} + action.appBarActions(this)));
  action.fab(this);

  connect(calendar_.get(), &NotifierBase::changed, this, &CommitmentsCalendarPage::render);
  // The signal reports later changes; this call shows the state the notifier already holds.
  render();
}

QString CommitmentsCalendarPage::orgId() const {
  // Looked up at each use, so a change of session is followed. Without a session the id is empty.
  const auto current = session_->session();
  return current ? current->orgId : QString();
}

void CommitmentsCalendarPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends this event each time the page is shown again, but the first load is done once. After
  // that, data is fetched by a refresh, a change of month or a retry.
  if (loadedOnce_) return;
  loadedOnce_ = true;
  // After the first frame: the last state shows at once, then the month is fetched again.
  QTimer::singleShot(0, this, [this] { calendar_->load(orgId()); });
}

void CommitmentsCalendarPage::render() {
  const CalendarState& s = calendar_->state();
  switch (s.kind) {
    case CalendarState::Kind::loading: body_->showLoading(); return;
    case CalendarState::Kind::error: body_->showFailure(commitmentsFailure(s.message, s.offline)); return;
    case CalendarState::Kind::loaded: break;
  }
  // Today comes from the notifier rather than the system clock, so the page and the calendar state
  // agree on which day it is.
  const QDate today = calendar_->today();
  body_->showLoaded();
  // A day the user picked wins; otherwise the month's own default is worked out at each render and
  // not stored, so it follows the month shown.
  monthView_->display(s, selected_.value_or(selectedDayForMonth(s.month, today)), today);
}

// Selecting a day fetches nothing. It renders again from the state already loaded, and the month
// stays the same even for a day of a neighbouring one.
void CommitmentsCalendarPage::selectDay(QDate day) {
  selected_ = day;
  render();
}

void CommitmentsCalendarPage::goToMonth(QDate day) {
  // Cleared before the request, so any render that showMonth() sets off already uses the new
  // month's default day instead of one picked in the old month.
  selected_.reset();
  calendar_->showMonth(orgId(), day);
}

void CommitmentsCalendarPage::refresh() { calendar_->refresh(orgId()); }

void CommitmentsCalendarPage::newCommitment() {
  onAnswer(
      openCommitmentForm(this, editors_), this,
      [this](bool changed) {
        if (changed) refresh();
      });
}

void CommitmentsCalendarPage::openEntry(const CalendarEntryEntity& entry) {
  switch (entry.kind) {
    // Certificate entries have nothing to open, and invoices are answered with a message and a
    // shortcut to their own page. Commitments alone go on to the form.
    case CalendarEntryKind::certExpiry: return;
    case CalendarEntryKind::invoiceDue:
      SnackBar::show(this, QStringLiteral("Las facturas se gestionan en Por pagar."),
                     SnackBarAction{QStringLiteral("Ir"), [this] { router_.go(QStringLiteral("/commitments/payables")); }});
      return;
    case CalendarEntryKind::commitment: break;
  }
  const QString id = orgId();
  if (id.isEmpty()) return;
  // The id and the date are copied because the entry belongs to a card, and a refill of the list
  // may delete that card before the answer arrives.
  const QString sourceId = entry.sourceId;
  // A repeating commitment has an entry per occurrence: the form marks the one opened.
  const QDate day = entry.date;
  onUi(
      datasource_->listCommitments(), this,
      [this, sourceId, day](const CommitmentPage& page) {
        const auto found = std::find_if(page.commitments.begin(), page.commitments.end(),
                                        [&](const CommitmentEntity& c) { return c.id == sourceId; });
        // The calendar entry carries just the id, so the full commitment is looked up in a fresh
        // list. If the id is not in it, nothing opens.
        if (found == page.commitments.end()) return;
        // An invalid date is passed as none, and the form then falls back to the commitment's own
        // due date.
        onAnswer(
            openCommitmentForm(this, editors_, *found, day.isValid() ? std::optional<QDate>(day) : std::nullopt), this,
            [this](bool changed) {
              if (changed) refresh();
            });
      },
      // The calendar stays as it is and says why the commitment does not open.
      reportFailure(QStringLiteral("[Compromisos] abrir un compromiso"), [this](const Failure& failure) {
        SnackBar::show(this, failure.message(), SnackBarKind::error);
      }));
}

}  // namespace morvia
