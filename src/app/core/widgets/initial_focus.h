#pragma once
// Where typing goes when a page or a form appears: its first text field.
class QWidget;

namespace morvia {

// Gives the focus to the first visible, enabled text field inside `container` (in tab
// order), unless one of its text fields has it already. Returns whether a field has it.
bool focusFirstField(QWidget* container);

}  // namespace morvia
