#pragma once
#include "platform/future.h"
// The dialog that asks before something is deleted or switched off: a title, a line of
// text, "Cancelar" and a filled confirm button in the error colour.
#include <QtCore/QFuture>
#include <QtCore/QString>

class QWidget;

namespace morvia {

struct DestructiveConfirm {
  QString title;
  QString text;        // shown as plain text: names typed by users stay literal
  QString confirmText;  // the filled button's label ("Eliminar", "Desactivar")
  int width = 420;
  QString dialogName;   // object names, for the tests that find the dialog and its button
  QString confirmName;
};

// Opens the dialog over `context`'s window with the keyboard on "Cancelar", the default
// button: Return cancels, only a deliberate Tab or click confirms. True for the confirm button;
// false for "Cancelar", Escape or a click beside the dialog.
Future<bool> confirmDestructive(QWidget* context, const DestructiveConfirm& ask);

}  // namespace morvia
