#pragma once
// The parts the catalogue's forms are made of: a labelled text field with its error
// line, a switch with a subtitle, the form's title bar with an optional delete button,
// and the dialog that holds a form over its list.
#include <QtCore/QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace morvia {

class AppDialog;

struct FormTextField {
  QWidget* box = nullptr;
  QLineEdit* edit = nullptr;
  QLabel* error = nullptr;
};
// `name` is the object name of the line edit.
FormTextField makeFormTextField(const QString& label, const QString& supporting, const char* name, QWidget* parent);

// A check box with its title and a muted subtitle below.
QCheckBox* makeFormSwitch(const QString& title, const QString& subtitle, const char* name, QVBoxLayout* into,
                          QWidget* parent);

// A title and, when `onDelete` is given, a delete button ("Eliminar") in the error colour.
QWidget* makeFormTitleBar(const QString& title, std::function<void()> onDelete, QToolButton** deleteButton,
                          QWidget* parent);

// Shows `form` in a dialog over `context`, at most `maxWidth` wide, closed by a click
// beside it; `closed` runs once it has closed for any reason.
AppDialog* openFormDialog(QWidget* context, QWidget* form, int maxWidth, std::function<void()> closed,
                          const QString& name);

}  // namespace morvia
