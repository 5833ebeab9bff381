#include "core/widgets/tick_list.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "core/utils/wire_text.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/server_text.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// The height the list takes in its dialog: a few rows in view on a short window, about
// ten on a tall one, the rest by scrolling.
constexpr int kListLeast = 120;
constexpr int kListMost = 480;

// A click on a row's name ticks its box, as a click on a box's own text would.
class TicksOnClick final : public QObject {
 public:
  TicksOnClick(QCheckBox* box, QObject* parent) : QObject(parent), box_(box) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && box_->isEnabled()) {
      box_->toggle();
      return true;
    }
    return false;
  }

 private:
  QCheckBox* box_;
};

}  // namespace

void ticksOnClick(QLabel* name, QCheckBox* box) { name->installEventFilter(new TicksOnClick(box, name)); }

TickList::TickList(QList<Item> items, QStringList ticked, const QString& hint, const QString& boxName,
                   QWidget* parent)
    : QWidget(parent), items_(std::move(items)), boxName_(boxName) {
  ticked.removeDuplicates();
  ticked_ = ticked;
  tickedSet_ = QSet<QString>(ticked.begin(), ticked.end());
  folded_.reserve(items_.size());
  // What the search reads is the head of each text: a name of a megabyte is matched by
  // what a view can show of it.
  for (const Item& item : items_)
    folded_ << foldSearch(cappedPlainText(item.title) + QLatin1Char('\n') + cappedPlainText(item.detail));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  search_ = new SearchTextField(hint, false, this);
  search_->setObjectName(QStringLiteral("TickListSearch"));
  connect(search_, &SearchTextField::changed, this, &TickList::show);
  column->addWidget(search_);
  none_ = new QLabel(QStringLiteral("Sin resultados."), this);
  none_->setObjectName(QStringLiteral("TickListNone"));
  applyTextStyle(none_, AppTextStyles::productSub());
  none_->hide();
  column->addWidget(none_);
  list_ = new PagedRowList(this);
  list_->setObjectName(QStringLiteral("TickListRows"));
  list_->column()->setContentsMargins(0, 0, 0, 0);
  // Tab goes from the search straight to the first row: the list itself is no stop.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->column()->setSpacing(6);
  list_->setMinimumHeight(kListLeast);
  list_->setMaximumHeight(kListMost);
  column->addWidget(list_, 1);
  show(QString());
}

void TickList::setRowExtra(RowExtra extra) {
  extra_ = std::move(extra);
  // The list builds its first rows as it is made, before an extra could be given.
  show(search_->text());
}

void TickList::growWithRows() {
  list_->setMinimumHeight(0);
  list_->setMaximumHeight(QWIDGETSIZE_MAX);
  list_->growWithRows();
}

void TickList::setTicked(const QString& id, bool on) {
  if (on == tickedSet_.contains(id)) return;
  if (on) {
    tickedSet_.insert(id);
    ticked_.append(id);
  } else {
    tickedSet_.remove(id);
    ticked_.removeOne(id);
  }
  // A box on screen follows (its own signal reports the change once).
  for (QCheckBox* box : boxes())
    if (box->property("tickId").toString() == id) {
      const QSignalBlocker quiet(box);
      box->setChecked(on);
    }
  Q_EMIT toggled(id, on);
}

QList<QCheckBox*> TickList::boxes() const {
  QList<QCheckBox*> out;
  for (QCheckBox* box : list_->findChildren<QCheckBox*>())
    if (box->property("tickId").isValid()) out << box;
  return out;
}

QSize TickList::sizeHint() const {
  const QSize hint = QWidget::sizeHint();
  // Grown with its rows inside a scrolling form: the list's own hint is already whole.
  if (list_->maximumHeight() == QWIDGETSIZE_MAX) return hint;
  // Rows are built a few at a time: the first one tells the height of all.
  const auto built = list_->findChildren<QWidget*>(QStringLiteral("TickListRow"));
  const int row = built.isEmpty() ? 0 : built.first()->sizeHint().height() + list_->column()->spacing();
  // A sheet sized by its content scrolls as a whole when it passes the window: the list
  // stays under two fifths of the window's height so that the sheet's note and buttons keep theirs.
  const int most = std::max(kListLeast, std::min(kListMost, window()->height() * 38 / 100));
  const int wanted = std::clamp(row * int(shown_.size()) + 2 * list_->frameWidth(), kListLeast, most);
  return QSize(hint.width(), hint.height() - list_->sizeHint().height() + wanted);
}

void TickList::show(const QString& query) {
  const QStringList words = searchWords(foldSearch(query));
  shown_.clear();
  for (int i = 0; i < folded_.size(); ++i) {
    bool all = true;
    for (const QString& word : words)
      if (!folded_[i].contains(word)) {
        all = false;
        break;
      }
    if (all) shown_ << i;
  }
  none_->setVisible(shown_.isEmpty() && !items_.isEmpty());
  list_->setRows(int(shown_.size()), [this, shown = shown_](int index) { return rowFor(shown.at(index)); });
  // The rows asked for are built over the next turns: the height asked follows them.
  updateGeometry();
  QTimer::singleShot(0, this, [this] { updateGeometry(); });
}

QWidget* TickList::rowFor(int index) {
  const Item& item = items_.at(index);
  auto* row = new QWidget(list_->rowsWidget());
  row->setObjectName(QStringLiteral("TickListRow"));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  // The box carries no text of its own: a check box lays its text out whole, and a long
  // name made it thousands of pixels tall. The name beside it is one cut line.
  auto* box = new QCheckBox(row);
  box->setObjectName(boxName_);
  box->setProperty("tickId", item.id);
  box->setAccessibleName(oneLineHead(serverText(item.title)));
  box->setChecked(tickedSet_.contains(item.id));
  connect(box, &QCheckBox::toggled, this, [this, id = item.id](bool on) { setTicked(id, on); });
  line->addWidget(box);
  QLabel* name = serverLine(item.title, row);
  name->setObjectName(QStringLiteral("TickListName"));
  ticksOnClick(name, box);
  line->addWidget(name, 1);
  column->addLayout(line);
  if (!item.detail.isEmpty()) {
    QLabel* detail = serverLine(item.detail, row);
    detail->setObjectName(QStringLiteral("TickListDetail"));
    applyTextStyle(detail, AppTextStyles::productSub());
    setThemedTextColor(detail, [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; });
    detail->setContentsMargins(box->sizeHint().width() + line->spacing(), 0, 0, 0);
    column->addWidget(detail);
  }
  if (extra_) extra_(item, box, column, row);
  return row;
}

}  // namespace morvia
