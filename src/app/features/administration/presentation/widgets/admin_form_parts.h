#pragma once
// The parts the administration pages share: a card, a scrolling page column, a text
// row of a settings form (label, outlined field, error line), and the image file
// picker of the company logo.
#include "core/providers/scope.h"

#include <QtCore/QString>
#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace morvia {

class FieldFrame;
class SettingRow;

// A rounded card in the theme's surface colour.
QFrame* makeAdminCard(QWidget* parent = nullptr);

// A scrolling page whose content is the returned column.
struct AdminScrollPage {
  QScrollArea* scroll = nullptr;
  QVBoxLayout* column = nullptr;
};
AdminScrollPage makeAdminScrollPage(QWidget* parent = nullptr);

// A form row: the label, then the field with its error line below it.
struct AdminTextRow {
  SettingRow* row = nullptr;
  FieldFrame* frame = nullptr;
  QLineEdit* edit = nullptr;
  QLabel* error = nullptr;

  QString trimmed() const;
  // Shows "Campo requerido" while the text is blank; true when it is not.
  bool requireText();
  // Sets the text only when it differs, so the cursor of an unchanged field stays.
  void setTextIfDiffers(const QString& text);
};
AdminTextRow addAdminTextRow(QWidget* form, QVBoxLayout* column, const QString& label, const QString& hint);

}  // namespace morvia
