/*
 * Keeps a stack of three pages (busy, message, list), of which showLoading, showMessage and
 * showRows bring up one. Edits in the field go through the debouncer to searchNow, which hands the
 * trimmed text to the subclass's callback, and the subclass answers with rows or a message. The
 * keyboard stays in the field: the event filter moves the list's current row and picks it. Two
 * flags join these paths, one for text newer than the last search and one for an Enter waiting for
 * rows. A subclass that never calls searchAsTyped filters by itself, and Enter then picks at once
 * from the rows shown.
 */
#include "core/widgets/search_sheet_base.h"

#include "core/widgets/elided_text.h"
#include "core/widgets/server_text.h"

#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/search_text_field.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

namespace morvia {

namespace {

// Numbered above Qt's own roles. showRows writes them; the delegate and chooseRow read them back.
enum Roles { SubtitleRole = Qt::UserRole + 1, AvatarRole, ValueRole };

// A list row: a round avatar with a letter, the title and, below it, the subtitle.
class PickerRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The heights fit what paint draws: with a subtitle, 14 above, lines of 24 and 20, and 14 below
  // make 72. Change them together with the offsets in paint.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return {200, index.data(SubtitleRole).toString().isEmpty() ? 56 : 72};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const AppTheme theme = AppTheme::of(option.widget);
    const ColorScheme& c = theme.colors;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
      // Selection is tested first, so a selected row under the mouse keeps the focus colour.
      p->fillRect(r, (option.state & QStyle::State_Selected) ? c.focusOverlay : c.hoverOverlay);
    }
    int x = r.left() + 16;
    const QString avatar = index.data(AvatarRole).toString();
    if (!avatar.isEmpty()) {
      // The circle's 40 and a gap of 16 make the 56 the text moves right by; a row without an
      // avatar starts its text at 16.
      const QRect circle(x, r.center().y() - 20, 40, 40);
      p->setPen(Qt::NoPen);
      p->setBrush(c.secondaryContainer);
      p->drawEllipse(circle);
      p->setPen(c.onSecondaryContainer);
      p->setFont(AppTextStyles::bodyMedium().withSize(16).withWeight(500).font());
      p->drawText(circle, Qt::AlignCenter, avatar);
      x += 56;
    }
    // Leaves 16 free on the right. In a row 400 wide starting at 0, with an avatar, the text
    // begins at 72 and gets 399 - 72 - 16 = 311.
    const QRect textBox(x, r.top(), r.right() - x - 16, r.height());
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(SubtitleRole).toString();
    const QFont titleFont = AppTextStyles::bodyMedium().withSize(16).withWeight(400).font();
    const QFont subFont = AppTextStyles::bodyMedium().font();
    p->setPen(c.onSurface);
    p->setFont(titleFont);
    if (subtitle.isEmpty()) {
      p->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                  QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textBox.width()));
    } else {
      const QRect top(textBox.left(), r.top() + 14, textBox.width(), 24);
      const QRect bottom(textBox.left(), r.top() + 38, textBox.width(), 20);
      p->drawText(top, Qt::AlignVCenter | Qt::AlignLeft,
                  QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, top.width()));
      p->setPen(c.onSurfaceVariant);
      p->setFont(subFont);
      p->drawText(bottom, Qt::AlignVCenter | Qt::AlignLeft,
                  QFontMetrics(subFont).elidedText(subtitle, Qt::ElideRight, bottom.width()));
    }
    p->restore();
  }
};

}  // namespace

SearchSheetBase::SearchSheetBase(const QString& title, const QString& hint, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  if (!title.isEmpty()) {
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("SearchSheetTitle"));
    titleLabel->setFont(AppTextStyles::headerTitle().withSize(18).withWeight(700).font());
    titleLabel->setContentsMargins(20, 0, 20, 0);
    column->addWidget(titleLabel);
  }
  field_ = new SearchTextField(hint, true, this);
  auto* fieldBox = new QVBoxLayout;
  fieldBox->setContentsMargins(16, 0, 16, 0);
  fieldBox->addWidget(field_);
  column->addLayout(fieldBox);

  area_ = new QStackedWidget(this);
  auto* busyPage = new QWidget(area_);
  auto* busyLayout = new QVBoxLayout(busyPage);
  busyLayout->addWidget(new BusyIndicator(40, 4, busyPage), 0, Qt::AlignCenter);
  message_ = new QLabel(area_);
  // Failure messages are shown here; as plain text, any tags in them stay visible characters
  // instead of turning into markup.
  message_->setTextFormat(Qt::PlainText);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setProperty("muted", true);
  message_->setContentsMargins(24, 24, 24, 24);
  list_ = new QListWidget(area_);
  list_->setObjectName(QStringLiteral("SearchSheetList"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setItemDelegate(new PickerRowDelegate(list_));
  list_->setMouseTracking(true);
  // Rows are 56 or 72 tall depending on their subtitle, so the view has to measure them one by
  // one.
  list_->setUniformItemSizes(false);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
  // The busy page must be added first: isLoading and showLoading know it as index 0. As the first
  // page it is also the one shown until a subclass picks another.
  area_->addWidget(busyPage);
  area_->addWidget(message_);
  area_->addWidget(list_);
  column->addWidget(area_, 1);

  field_->installEventFilter(this);
  // One gesture can raise both signals, as where the platform activates items on a single click;
  // chooseRow lets just the first through.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseRow(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { chooseRow(list_->row(item)); });
}

bool SearchSheetBase::isLoading() const { return area_->currentIndex() == 0; }

// The label keeps its last text while another page is up, hence the test of the current page.
QString SearchSheetBase::message() const { return area_->currentWidget() == message_ ? message_->text() : QString(); }

QStringList SearchSheetBase::rowTitles() const {
  QStringList titles;
  // Old items stay in the list during a new search, so they count as shown only while the list is
  // the current page.
  if (area_->currentWidget() != list_) return titles;
  for (int i = 0; i < list_->count(); ++i) titles << list_->item(i)->text();
  return titles;
}

// The flag goes up before the signal, so a slot that leads back here finds the choice made. It is
// never lowered: a sheet serves for one choice. An index out of range does nothing and leaves the
// choice open.
void SearchSheetBase::chooseRow(int index) {
  if (chosen_ || index < 0 || index >= list_->count()) return;
  chosen_ = true;  // one choice per sheet, also for a double click
  Q_EMIT chosen(list_->item(index)->data(ValueRole));
}

bool SearchSheetBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && run_ && (typedSinceSearch_ || isLoading())) {
    // Noted before searching, because a search that answers within the call reaches showRows at
    // once and needs to find the flag. For "pan" and Enter 100 ms later, the rest of the pause is
    // skipped and showRows picks when the rows come.
    choosePending_ = true;
    if (typedSinceSearch_) searchNow();
    // The typed text was already the one searched: its rows stand.
    if (choosePending_ && !isLoading() && area_->currentWidget() == list_ && list_->count() > 0) {
      // Reached when the subclass ignored a repeated text, as after "pan", "pane" and "pan" again
      // within the pause: no showRows will follow, so the pick happens here, on the row the arrows
      // left current. Had showRows already picked, the flag would be down.
      choosePending_ = false;
      chooseRow(std::max(0, list_->currentRow()));
    }
    return true;
  }
  if (area_->currentWidget() == list_ && list_->count() > 0) {
    const int row = list_->currentRow();
    if (enter) {
      chooseRow(row < 0 ? 0 : row);
      return true;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      // Stops at both ends without wrapping: with three rows, Down on row 2 stays at 2. With no
      // current row (-1), Down gives 0 and Up gives -2, clamped to 0.
      list_->setCurrentRow(std::clamp(row + (key == Qt::Key_Down ? 1 : -1), 0, int(list_->count()) - 1));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Meant to be called once, since a second call would connect the field's signals again. The
// debouncer keeps the clock as a bare pointer, so the caller has to own it for as long as typing
// can schedule a search.
void SearchSheetBase::searchAsTyped(Clock* clock, int delayMs, std::function<void(const QString&)> run) {
  debounce_ = std::make_unique<Debouncer>(clock, this, delayMs);
  run_ = std::move(run);
  connect(field_, &SearchTextField::changed, this, [this] {
    // Raised at the keystroke and not when the pause ends: in between, the rows on screen answer
    // older text and Enter must not pick them.
    typedSinceSearch_ = true;
    debounce_->schedule([this] { searchNow(); });
  });
  // The clear button sends `changed` first, which schedules a search; searchNow cancels that one,
  // so clearing runs a single search without the pause.
  connect(field_, &SearchTextField::cleared, this, [this] { searchNow(); });
}

void SearchSheetBase::searchNow() {
  debounce_->cancel();
  // Lowered before the callback, which may show rows in the same call: showRows honours a waiting
  // Enter only while this is down.
  typedSinceSearch_ = false;
  run_(field_->text().trimmed());
}

QString SearchSheetBase::avatarLetter(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("?");
  // A character outside the basic plane takes two QChars, and cutting after the first would leave
  // half of it.
  const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(length).toUpper();
}

void SearchSheetBase::showLoading() { area_->setCurrentIndex(0); }

void SearchSheetBase::showMessage(const QString& text) {
  // There is no row to pick, so the waiting Enter is dropped here and cannot fire on a later
  // search's rows.
  choosePending_ = false;
  message_->setText(text);
  area_->setCurrentWidget(message_);
}

void SearchSheetBase::showRows(const QList<Row>& rows) {
  list_->clear();
  for (const Row& row : rows) {
    // Names from the catalogue or the server: one line of their head, plain, so a row
    // measures a few hundred characters however long the stored name is.
    const QString title = oneLineHead(serverText(row.title));
    // Passing the list as parent also appends the item, and the list then owns it; the clear above
    // deleted the previous ones.
    auto* item = new QListWidgetItem(title, list_);
    item->setData(SubtitleRole, oneLineHead(serverText(row.subtitle)));
    item->setData(AvatarRole, row.avatar);
    item->setData(ValueRole, row.value);
    item->setToolTip(title);
  }
  if (!rows.isEmpty()) list_->setCurrentRow(0);  // what Enter in the search field picks
  area_->setCurrentWidget(list_);
  // The wait ends with these rows whether or not it leads to a pick. If more was typed after
  // Enter, they answer older text and nothing is chosen. This comes last because `chosen` goes out
  // within the call, when the list should already be complete.
  if (std::exchange(choosePending_, false) && !typedSinceSearch_ && !rows.isEmpty()) chooseRow(0);
}

}  // namespace morvia
