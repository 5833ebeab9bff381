#include "features/cash/presentation/widgets/cash_note_field.h"
#include "core/widgets/growing_text_box.h"


namespace morvia {

QPlainTextEdit* makeCashNoteField(const QString& label, QWidget* parent) {
  // Two lines at least; a longer note grows the box before it scrolls.
  auto* field = new GrowingTextBox(parent);
  field->setPlaceholderText(label);
  field->setAccessibleName(label);
  return field;
}

}  // namespace morvia
