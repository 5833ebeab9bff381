#pragma once
#include "core/widgets/layout_clear.h"
// The parts the catalogue's forms are made of: a labelled text field with its error
// line, a switch with a subtitle, the form's title bar with an optional delete button,
// and the dialog that holds a form over its list.
#include <QtCore/QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLayout;
class QLabel;
class QLineEdit;
class QMargins;
class QPlainTextEdit;
class QStackedWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace morvia {

class AppDialog;
class FormTextField;

// `name` is the object name of the line edit, and with "Error" after it of its message.
FormTextField* makeFormTextField(const QString& label, const QString& supporting, const char* name, QWidget* parent);

// A check box with its title and a muted subtitle below.
QCheckBox* makeFormSwitch(const QString& title, const QString& subtitle, const char* name, QVBoxLayout* into,
                          QWidget* parent);

// A title and, when `onDelete` is given, a delete button ("Eliminar") in the error colour.
QWidget* makeFormTitleBar(const QString& title, std::function<void()> onDelete, QPushButton** deleteButton,
                          QWidget* parent);

// What a form's delete button asks first: "Eliminar <what>" over "¿Seguro que deseas
// eliminar "<name>"?" and `consequence` on a second line; `confirmed` runs on "Eliminar"
// while the form is still there.
struct FormDeletion {
  QString what;  // "producto", "servicio", "categoría"
  QString name;
  QString consequence;
  QString dialogName;
  std::function<void()> confirmed;
};

// A catalogue form filling `page`: its title bar (none for an empty title; with the
// delete button when `deletion` is given) over a scrolling column at most 560 wide,
// which the form fills.
struct FormColumn {
  QWidget* content = nullptr;
  QVBoxLayout* column = nullptr;
};
FormColumn makeFormFrame(QWidget* page, const QString& title, std::optional<FormDeletion> deletion,
                         QPushButton** deleteButton);

// The pages of the catalogue's list bodies: a centred progress indicator, and a
// frameless scrolling column of rows with the given margins and spacing. Each is added
// to `stack` as its next page.
void addLoadingPage(QStackedWidget* stack);
struct RowsColumn {
  QWidget* widget = nullptr;
  QVBoxLayout* rows = nullptr;
};
RowsColumn addRowsPage(QStackedWidget* stack, const QMargins& margins, int spacing);

// Shows `form` in a dialog over `context`, at most `maxWidth` wide, closed by a click
// beside it; `closed` runs once it has closed for any reason.
AppDialog* openFormDialog(QWidget* context, QWidget* form, int maxWidth, std::function<void()> closed,
                          const QString& name);

}  // namespace morvia
