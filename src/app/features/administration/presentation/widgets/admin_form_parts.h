#pragma once
// The parts the administration pages share: a card, a scrolling page column, the
// loading and error faces of a page, the settings frame around it, a form card's save
// bar, and a text row of a settings form (label, outlined field, error line).
#include "core/providers/scope.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"

#include <QtCore/QString>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class FieldFrame;
class SettingsSaveButton;

// A rounded card in the theme's surface colour.
QFrame* makeAdminCard(QWidget* parent = nullptr);

// A scrolling page whose content is the returned column.
struct AdminScrollPage {
  QScrollArea* scroll = nullptr;
  QVBoxLayout* column = nullptr;
};
AdminScrollPage makeAdminScrollPage(QWidget* parent = nullptr);

// The faces of a page that loads, in a stack the page adds its content faces to: a
// centred spinner, and a holder (a margin-less column) for the error view.
struct AdminPageStack {
  QStackedWidget* stack = nullptr;
  QWidget* loading = nullptr;
  QWidget* errorHolder = nullptr;
};
AdminPageStack makeAdminPageStack();

// Fills `page` with the settings frame of `tab` around `body`, `actions` in its bar.
SettingsModuleScaffold* frameAdminPage(QWidget* page, AppRouter& router, SettingsTab tab, QWidget* body,
                                       const QList<QWidget*>& actions = {});

// The last row of a form card: its "Guardar" at the end.
SettingsSaveButton* addAdminSaveBar(QVBoxLayout* column, QWidget* card);

// A form row: the label, then the field with its error line below it.
struct AdminTextRow {
  SettingRow* row = nullptr;
  FieldFrame* frame = nullptr;
  QLineEdit* edit = nullptr;
  QLabel* error = nullptr;

  QString trimmed() const;
  // Shows "Campo requerido" while the text is blank; true when it is not.
  bool requireText();
  // Shows `message` under the field and outlines it in the error colour (the keyboard
  // goes to it); none clears both. True when there is none.
  bool showError(const std::optional<QString>& message);
  // Sets the text only when it differs, so the cursor of an unchanged field stays.
  void setTextIfDiffers(const QString& text);
};
AdminTextRow addAdminTextRow(QWidget* form, QVBoxLayout* column, const QString& label, const QString& hint);

}  // namespace morvia
