#include "features/cash/presentation/widgets/cash_note_field.h"

#include <QtGui/QFontMetrics>

namespace morvia {

QPlainTextEdit* makeCashNoteField(const QString& label, QWidget* parent) {
  auto* field = new QPlainTextEdit(parent);
  field->setPlaceholderText(label);
  field->setAccessibleName(label);
  field->setTabChangesFocus(true);
  // Two lines tall; longer notes scroll.
  const int line = QFontMetrics(field->font()).lineSpacing();
  field->setFixedHeight(2 * line + 24);
  return field;
}

}  // namespace morvia
