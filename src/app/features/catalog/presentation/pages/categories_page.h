#pragma once
// The category manager: the organisation's category tree, a chosen parent for the next
// new category, and the form (in a dialog) that creates, edits, deactivates and deletes.
#include "domain/catalog_entities.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class PagedRowList;

class AppRouter;
class CategoriesNotifier;
class CategoryFormNotifier;
class ListStateView;
class FormRow;
class Scope;

class CategoryFormPage : public QWidget {
  Q_OBJECT
 public:
  CategoryFormPage(Scope& scope, std::optional<CategoryEntity> category, std::optional<QString> parentId,
                   QWidget* parent = nullptr);
  ~CategoryFormPage() override;

  QLineEdit* nameField() const { return name_; }
  QLineEdit* slugField() const { return slug_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QLineEdit* orderField() const { return order_; }
  QCheckBox* activeSwitch() const { return active_; }
  QPushButton* submitButton() const { return submit_; }
  QPushButton* deleteButton() const { return delete_; }
  void submit();

 Q_SIGNALS:
  // Saved or deleted: the dialog closes.
  void done();

 private:
  void render();

  Scope& scope_;
  std::shared_ptr<CategoryFormNotifier> notifier_;
  std::optional<CategoryEntity> category_;
  std::optional<QString> parentId_;
  bool slugByHand_ = false;
  bool fillingSlug_ = false;
  QLineEdit* name_ = nullptr;
  FormRow* nameRow_ = nullptr;
  QLineEdit* slug_ = nullptr;
  FormRow* slugRow_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLineEdit* order_ = nullptr;
  FormRow* orderRow_ = nullptr;
  QCheckBox* active_ = nullptr;
  QPushButton* submit_ = nullptr;
  QPushButton* delete_ = nullptr;
};

// Opens the category form in a dialog over `context`; `closed` runs once it closes.
void openCategoryForm(Scope& scope, QWidget* context, std::optional<CategoryEntity> category,
                      std::optional<QString> parentId, std::function<void()> closed);

class CategoriesPage : public QWidget {
  Q_OBJECT
 public:
  // Without a router the page has no bar (inside the picker's dialog).
  CategoriesPage(Scope& scope, AppRouter* router, QWidget* parent = nullptr);

  ListStateView* body() const { return body_; }
  QLabel* countLine() const { return count_; }
  QLabel* selectionLine() const { return selection_; }
  QPushButton* newButton() const { return new_; }
  QWidget* tree() const;
  void toggleExpanded(const QString& id);
  void openForm(std::optional<CategoryEntity> category);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();

  Scope& scope_;
  std::shared_ptr<CategoriesNotifier> notifier_;
  QSet<QString> expanded_;
  bool loaded_ = false;
  QLabel* count_ = nullptr;
  QWidget* selectionBar_ = nullptr;
  QLabel* selection_ = nullptr;
  ListStateView* body_ = nullptr;
  // The open branches' rows, a page at a time.
  PagedRowList* tree_ = nullptr;
  QPushButton* new_ = nullptr;
};

}  // namespace morvia
