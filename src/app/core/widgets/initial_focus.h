#pragma once
// Where the keyboard goes when a page, a form or a dialog appears, and which buttons
// never take it first.
class QAbstractButton;
class QWidget;

namespace morvia {

// Gives the focus to the first visible, enabled text field inside `container` (in tab
// order), unless one of its text fields has it already. Returns whether a field has it.
bool focusFirstField(QWidget* container);

// The first visible, enabled text field inside `container` in tab order (visibility
// taken relative to `visibleIn`, for containers not shown yet), or null.
QWidget* firstFieldIn(QWidget* container, QWidget* visibleIn = nullptr);

// Whether the widget types text (a line edit, an editable list, a number field, a
// text area), so that the keyboard belongs in it.
bool isTextField(const QWidget* w);

// Marks a button that deletes, empties, resets, signs out or switches something off
// ("Eliminar", "Vaciar tabla", "Reset completo del terminal", "Cerrar sesión",
// "Desactivar", "Anular venta", "Descartar", "Quitar ..."): it is never a dialog's default
// (not even when Return is pressed on another button) and never takes the keyboard when
// the dialog opens, and it acts once per intent (once_per_intent.h: the second press of a
// double click does nothing). Every page marks its own such buttons with this; the label
// says nothing to the kit.
void markDestructive(QAbstractButton* button);
// Whether markDestructive marked it (the property destructive = true).
bool isDestructiveButton(const QWidget* w);
// The close ("X") button of a dialog or sheet: a way out, not a first stop.
bool isDismissButton(const QWidget* w);

// Puts the keyboard back in a field a save refused, with its text selected, so the
// user types the correction at once.
void focusFieldInError(QWidget* field);

}  // namespace morvia
