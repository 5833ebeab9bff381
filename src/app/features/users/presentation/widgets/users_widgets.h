#pragma once
// The parts both users sections share: the section frame, the searchable list with
// its count line and states, a list card, and a labelled text field with its message.
#include "core/providers/failure.h"
#include "core/widgets/page_skeleton.h"

#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class ListStateView;
class PagedRowList;
class SearchTextField;

enum class UsersTab { usuarios, roles };

// The frame of a users section: the page bar titled "Personas" or "Roles" with the
// given actions, then the body.
class UsersModuleScaffold : public PageSkeleton {
 public:
  UsersModuleScaffold(AppRouter& router, UsersTab tab, QWidget* body, const QList<QWidget*>& actions,
                      QWidget* parent = nullptr);
};

// A search field, the count line and the list's states: loading, the error view with
// "Reintentar", the empty text, "Sin resultados para esta búsqueda." with "Limpiar
// búsqueda", or the cards of the matching items.
class SearchableList : public QWidget {
 public:
  struct Texts {
    QString hint;       // the search field's hint
    QString one;        // the count line's noun for one item: "usuario", "rol"
    QString many;       // and for any other count: "usuarios", "roles"
    QString emptyText;  // with no items at all
  };
  SearchableList(Texts texts, QWidget* parent = nullptr);

  const QString& query() const { return query_; }
  SearchTextField* searchField() const { return search_; }
  QLabel* countLine() const { return count_; }
  std::function<void()> onQueryChanged;
  std::function<void()> onRetry;

  void showLoading();
  void showError(const Failure& failure);
  // `matching` items match the query, of `total`; their cards are built a page at a time
  // by `cardFor`.
  void showItems(qsizetype total, qsizetype matching, std::function<QWidget*(int)> cardFor);
  PagedRowList* cards() const { return cards_; }
  ListStateView* states() const { return states_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Texts texts_;
  QString query_;
  SearchTextField* search_ = nullptr;
  QLabel* count_ = nullptr;
  ListStateView* states_ = nullptr;
  PagedRowList* cards_ = nullptr;
  std::optional<QString> shownQuery_;
};

// One row of a list: a 44 square badge (a letter or an icon), the name, an optional
// line under it, an optional pill, "INACTIVO" when inactive, a chevron; all clickable.
class EntityCard : public QFrame {
 public:
  struct Content {
    QString badgeText;  // empty: the icon
    QString name;
    QString subtitle;
    QString pill;
    bool active = true;
  };
  EntityCard(const Content& content, std::function<void()> onTap, QWidget* parent = nullptr);
  QLabel* badge() const { return badge_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onTap_;
  QLabel* badge_ = nullptr;
};

// A caption, a text field and the field's message under it (hidden while empty).
struct LabelledField {
  QLineEdit* edit = nullptr;
  QLabel* message = nullptr;
  void setMessage(const QString& text) const;
};
LabelledField addLabelledField(QVBoxLayout* column, const QString& caption, const QString& objectName,
                               QWidget* parent);

// A label in the muted or error colour, or bold.
enum class LabelTone { normal, muted, error, bold };
QLabel* toneLabel(const QString& text, LabelTone tone, QWidget* parent, const QString& objectName = {});

// A form's bar: its title, and a "Guardar" text button that a small spinner replaces
// while a save runs (see setBarSaving).
struct FormBar {
  QPushButton* save = nullptr;
  QWidget* spinner = nullptr;
};
// The form's bar: "×" (runs `onClose`), the title, and "Guardar" with its spinner.
FormBar addFormBar(QVBoxLayout* outer, const QString& title, QWidget* parent, std::function<void()> onClose);
void setBarSaving(const FormBar& bar, bool saving);

// A person's or a role's form laid out in `form`: its bar (the "×" runs `onClose`) over
// its rows, which go in `column` and scroll in a `FormScrollArea` asking for all their
// height, so the dialog grows to the window before the form scrolls inside it.
struct UsersFormFrame {
  FormBar bar;
  QWidget* content = nullptr;
  QVBoxLayout* column = nullptr;
};
UsersFormFrame addUsersFormFrame(QWidget* form, const QString& title, std::function<void()> onClose);

// Puts the given widgets (nulls skipped) one after the other in the Tab order: parts of
// a form that are rebuilt after it was made would otherwise come last.
void chainTabOrder(const QList<QWidget*>& widgets);
// The widgets inside `container` that Tab reaches, in creation order.
QList<QWidget*> tabStopsIn(QWidget* container);

// The full-width "Guardar" button of the forms, with "Guardando..." while a save runs.
QPushButton* fullSaveButton(QWidget* parent);
void setSaving(QPushButton* fullSave, bool saving);

// Opens a person's or a role's form in a dialog over `host`. `build` makes the form
// with the call that closes the dialog (with whether it saved) and says which field
// takes the keyboard; the dialog is as tall as the form's rows, and the form scrolls
// inside it only where the window is shorter. `closed` runs when the dialog goes,
// however it goes.
struct UsersFormDialog {
  QString objectName;
  int width = 560;
};
struct BuiltUsersForm {
  QWidget* form = nullptr;
  QWidget* firstField = nullptr;
};
void openUsersFormDialog(QWidget* host, const UsersFormDialog& options,
                         const std::function<BuiltUsersForm(std::function<void(bool)> close)>& build,
                         std::function<void()> closed);

}  // namespace morvia
