#pragma once
// The category manager's state: the flat list with its tree and the chosen parent, and
// the form that creates, updates and deletes. Categories are read from the server on
// every load; an answer to an older load never replaces a newer one.
#include "core/providers/notifier.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/domain/catalog_repositories.h"
#include "features/catalog/presentation/providers/catalog_form_notifier.h"
#include "features/catalog/presentation/providers/catalog_states.h"

#include <memory>

namespace morvia {

class CategoriesNotifier : public Notifier<CategoriesState> {
 public:
  explicit CategoriesNotifier(std::shared_ptr<ListCategories> list) : list_(std::move(list)) {}

  // Loading, then the list and tree without a selection, or the failure.
  void load();
  // The same without passing through loading; the selection is kept.
  void refresh();
  // Chooses `id` as the parent for the next new category, or clears it when it is the
  // chosen one. Only while loaded.
  void select(const QString& id);

 private:
  void fetch(bool keepSelection);

  std::shared_ptr<ListCategories> list_;
  int generation_ = 0;
};

class CategoryFormNotifier : public CatalogFormNotifier<CategoryException> {
 public:
  explicit CategoryFormNotifier(std::shared_ptr<CategoryRepository> repository) : repository_(std::move(repository)) {}

  // Creates without `id` (the active flag is not sent), updates with it.
  void save(const std::optional<QString>& id, const CategoryFields& fields);
  void remove(const QString& id);

 private:
  std::shared_ptr<CategoryRepository> repository_;
};

}  // namespace morvia
