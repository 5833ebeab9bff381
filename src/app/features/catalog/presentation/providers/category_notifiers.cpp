/*
 * Turns the server's flat category list into a tree and sends the category form's writes to the
 * repository. load and refresh share fetch, which numbers its reads so that an overtaken answer is
 * dropped, while select only edits the loaded state. The form leaves the loading and outcome
 * states to its base class.
 */
#include "features/catalog/presentation/providers/category_notifiers.h"

#include "core/providers/future_steps.h"
#include "features/catalog/domain/category_rules.h"

namespace morvia {

void CategoriesNotifier::load() {
  setState(CategoriesLoading{});
  fetch(false);
}

void CategoriesNotifier::refresh() { fetch(true); }

void CategoriesNotifier::fetch(bool keepSelection) {
  const int generation = ++generation_;
  onUi(
      attempt([this] { return (*list_)(); }), this,
      [this, generation, keepSelection](const QList<CategoryEntity>& categories) {
        if (generation != generation_) return;
        std::optional<QString> selected;
        // Read when the answer arrives, not when the refresh starts, so a parent chosen in the
        // meantime is kept.
        if (keepSelection)
          if (const auto* loaded = std::get_if<CategoriesLoaded>(&state())) selected = loaded->selectedId;
        setState(CategoriesLoaded{buildCategoryTree(categories), categories, selected});
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        // This also follows a failed refresh: the failure replaces the shown list, and the
        // selection goes with it.
        setState(CategoriesFailure{catalogFailureText<CategoryException>(
            failure, QStringLiteral("Error inesperado al cargar las categorías."))});
      });
}

void CategoriesNotifier::select(const QString& id) {
  const auto* loaded = std::get_if<CategoriesLoaded>(&state());
  if (!loaded) return;
  CategoriesLoaded next = *loaded;
  if (next.selectedId == id) next.selectedId.reset();
  else next.selectedId = id;
  setState(std::move(next));
}

void CategoryFormNotifier::save(const std::optional<QString>& id, const CategoryFields& fields) {
  runSave([this, id, fields] { return id ? repository_->updateCategory(*id, fields) : repository_->createCategory(fields); });
}

void CategoryFormNotifier::remove(const QString& id) {
  run([this, id] { return repository_->deleteCategory(id); }, CatalogFormState::Kind::deleted,
      QStringLiteral("Error al eliminar la categoría."));
}

}  // namespace morvia
