#include "core/widgets/search_lead.h"

#include "core/widgets/paged_rows.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace morvia {

SearchLead::SearchLead(QLineEdit* search, PagedRowList* list, std::function<bool()> settled,
                       std::function<bool(const QWidget*)> found)
    : QObject(search), search_(search), list_(list), settled_(std::move(settled)), found_(std::move(found)) {
  search->installEventFilter(this);
  // A text typed after a waiting Return is a new search: the wait is for its rows.
  connect(search, &QLineEdit::textEdited, this, [this] { pendingKey_ = 0; });
}

namespace {
// Shown, or about to be: a row just added to the list is shown a turn later, unless it
// or a part above it was hidden on purpose.
bool shownOrDue(const QWidget* w, const QWidget* top) {
  for (const QWidget* at = w; at && at != top; at = at->parentWidget())
    if (at->isHidden() && at->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
  return true;
}
}  // namespace

QWidget* SearchLead::firstRow() const {
  if (!list_ || !list_->isVisible() || !list_->widget()) return nullptr;
  // The topmost row that takes the keyboard; the "Cargar más" button is no row. Rows sit
  // in blocks inside the list's widget and are built a few a turn, so screen order is the
  // order of children down from that widget (block, row, part): rows not laid out yet
  // have no place on screen to compare.
  QWidget* content = list_->widget();
  QWidget* best = nullptr;
  QWidget* bestFound = nullptr;
  const auto place = [content](QWidget* w) {
    QList<qsizetype> path;
    for (QWidget* at = w; at && at != content; at = at->parentWidget())
      path.prepend(at->parentWidget() ? at->parentWidget()->children().indexOf(at) : 0);
    return path;
  };
  const auto above = [&place](QWidget* a, QWidget* b) { return !b || place(a) < place(b); };
  for (QWidget* w : content->findChildren<QWidget*>()) {
    if (w == list_->moreButton() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    if (!w->isEnabled() || !shownOrDue(w, content)) continue;
    if (above(w, best)) best = w;
    if ((!found_ || found_(w)) && above(w, bestFound)) bestFound = w;
  }
  return bestFound ? bestFound : best;
}

void SearchLead::pick(QWidget* row, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(row, &press);
}

void SearchLead::rowsShown() {
  if (!pendingKey_ || !settled()) return;
  const int key = pendingKey_;
  pendingKey_ = 0;
  if (list_ && list_->rowCount() > 0) list_->finishBuilding();
  if (QWidget* row = firstRow()) pick(row, key);
}

bool SearchLead::eventFilter(QObject* watched, QEvent* event) {
  if (watched != search_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::KeyboardModifiers()) return false;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (!enter && key->key() != Qt::Key_Down) return false;
  if (enter && !settled()) {
    pendingKey_ = key->key();
    return true;
  }
  QWidget* first = firstRow();
  if (!first && list_ && list_->rowCount() > 0) {
    // Rows still due this turn (a search just answered): built now, so the key picks.
    list_->finishBuilding();
    first = firstRow();
  }
  if (!first) return false;
  if (enter) {
    pick(first, key->key());
  } else {
    list_->ensureWidgetVisible(first);
    first->setFocus(Qt::TabFocusReason);
  }
  return true;
}

}  // namespace morvia
