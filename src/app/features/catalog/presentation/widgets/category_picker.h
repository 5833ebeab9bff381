#pragma once
// The sheet in which a product or service form chooses its category: leaf categories
// only, searched by name, path or slug, read from the server on every opening (never
// through the category manager's state), with a way to create a missing one.
#include "domain/catalog_entities.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace morvia {

class CategoryRepository;
class PagedRowList;
class Scope;
class SearchTextField;

struct CategoryPickerResult {
  QString id;
  QString path;
};

// The categories that are no other category's parent, in the given order.
QList<CategoryEntity> leafCategories(const QList<CategoryEntity>& all);
// Those whose name, path or slug holds the query (lower-cased, then trimmed): the search
// runs over the list read, never over rows on screen, so a key costs a page of rows.
QList<CategoryEntity> filterCategories(const QList<CategoryEntity>& leaves, const QString& text);

class CategoryPickerBody : public QWidget {
  Q_OBJECT
 public:
  CategoryPickerBody(Scope& scope, QWidget* parent = nullptr);
  void load();
  void search(const QString& text);
  SearchTextField* searchField() const { return search_; }
  QStackedWidget* body() const { return body_; }
  QPushButton* newButton() const { return new_; }
  QPushButton* noneButton() const { return none_; }
  // The rows of the categories shown, a page at a time.
  PagedRowList* list() const { return list_; }

 Q_SIGNALS:
  void chosen(const QString& id, const QString& path);
  void noneChosen();

 private:
  void render();
  Scope& scope_;
  std::shared_ptr<CategoryRepository> source_;
  QList<CategoryEntity> all_;
  QList<CategoryEntity> shown_;
  int generation_ = 0;
  SearchTextField* search_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* retry_ = nullptr;
  PagedRowList* list_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* none_ = nullptr;
};

// Opens the sheet over `context`; `done` gets the chosen category, or none for "Sin
// categoría" and for a dismissed sheet (the caller then has no category).
void showCategoryPicker(Scope& scope, QWidget* context, std::function<void(std::optional<CategoryPickerResult>)> done);

}  // namespace morvia
