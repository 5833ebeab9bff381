#include "core/widgets/initial_focus.h"

#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace morvia {

namespace {
bool isTextField(const QWidget* w) {
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->isReadOnly();
  if (auto* box = qobject_cast<const QComboBox*>(w)) return box->isEditable();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
  if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}
}  // namespace

bool focusFirstField(QWidget* container) {
  if (!container || !container->isVisible()) return false;
  // A field of the container already has it: keep it there.
  if (QWidget* focused = QApplication::focusWidget(); focused && container->isAncestorOf(focused) && isTextField(focused))
    return true;
  // The focus chain runs through the whole window; walk it once around.
  QWidget* w = container->nextInFocusChain();
  for (int guard = 0; w && w != container && guard < 10000; ++guard, w = w->nextInFocusChain()) {
    if (!container->isAncestorOf(w)) continue;
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && isTextField(w)) {
      w->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return false;
}

}  // namespace morvia
