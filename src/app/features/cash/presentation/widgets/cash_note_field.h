#pragma once
// The opening and closing note: a text box two lines tall, its label as the placeholder.
#include <QtWidgets/QPlainTextEdit>

namespace morvia {

QPlainTextEdit* makeCashNoteField(const QString& label, QWidget* parent);

}  // namespace morvia
