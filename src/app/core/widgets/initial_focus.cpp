/*
 * Decides which widget should get the keyboard by walking Qt's focus chain, and classifies buttons
 * that should not get it first. Destructive buttons are recognised by a property that
 * markDestructive sets, so they must be marked before any search for a first stop; dismiss buttons
 * are recognised by their words or object name instead.
 */
#include "core/widgets/initial_focus.h"

#include "core/widgets/focus_rules.h"
#include "core/widgets/once_per_intent.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace morvia {

// A null widget gives false, since qobject_cast passes null through, so the result of a
// focusWidget() call can be handed in unchecked.
bool isTextField(const QWidget* w) {
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->isReadOnly();
  if (auto* box = qobject_cast<const QComboBox*>(w)) return box->isEditable();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
  if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

QWidget* firstFieldIn(QWidget* container, QWidget* visibleIn) {
  if (!container) return nullptr;
  QWidget* scope = visibleIn ? visibleIn : container->window();
  // The focus chain runs through the whole window; walk it once around.
  QWidget* w = container->nextInFocusChain();
  // Widgets outside the container are skipped rather than ending the walk, because the chain need
  // not keep a container's children together. The walk ends on coming back to the container, and
  // the guard bounds it if that never happens.
  for (int guard = 0; w && w != container && guard < 10000; ++guard, w = w->nextInFocusChain()) {
    if (!container->isAncestorOf(w)) continue;
    if (w->isVisibleTo(scope) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && isTextField(w)) return w;
  }
  return nullptr;
}

bool focusFirstField(QWidget* container) {
  if (!container || !container->isVisible()) return false;
  // A field of the container already has it: keep it there.
  if (QWidget* focused = QApplication::focusWidget(); focused && container->isAncestorOf(focused) && isTextField(focused))
    return true;
  if (QWidget* field = firstFieldIn(container)) {
    field->setFocus(Qt::TabFocusReason);
    return true;
  }
  return false;
}

namespace {
QString buttonWords(const QAbstractButton* b) {
  QString words = b->text() + QLatin1Char('|') + b->toolTip() + QLatin1Char('|') + b->accessibleName();
  return words.remove(QLatin1Char('&'));
}
}  // namespace

void markDestructive(QAbstractButton* button) {
  if (!button) return;
  button->setProperty("destructive", true);
  markOncePerIntent(button);
  // Only push buttons have the default and auto-default flags. Both are cleared, since an
  // auto-default button can still become the dialog's default when it gets the focus.
  if (auto* push = qobject_cast<QPushButton*>(button)) {
    push->setDefault(false);
    push->setAutoDefault(false);
  }
}

bool isDestructiveButton(const QWidget* w) {
  auto* b = qobject_cast<const QAbstractButton*>(w);
  return b && b->property("destructive").toBool();
}

bool isDismissButton(const QWidget* w) {
  auto* b = qobject_cast<const QAbstractButton*>(w);
  if (!b) return false;
  // Each part must match as a whole: "&Cerrar" loses its ampersand and matches, while "Cerrar
  // sesión" does not, so signing out is not taken for closing.
  for (const QString& part : buttonWords(b).split(QLatin1Char('|')))
    if (part.trimmed().compare(QStringLiteral("Cerrar"), Qt::CaseInsensitive) == 0) return true;
  return b->objectName().contains(QStringLiteral("Close"));
}

// The field is also scrolled into view in every scroll area around it.
void focusFieldInError(QWidget* field) {
  if (!field) return;
  field->setFocus(Qt::OtherFocusReason);
  // QLineEdit selects its text by itself for a Tab focus reason but not for OtherFocusReason,
  // hence the explicit selection.
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
  scrollIntoView(field);
}

}  // namespace morvia
