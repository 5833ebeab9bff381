#pragma once
// The organisation's categories for the promotion form, read from the server each
// time a form opens.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/promotions/data/promotion_categories_datasource.h"

#include <memory>

namespace morvia {

struct PromotionCategoriesState {
  enum class Kind { loading, loaded, failure };
  Kind kind = Kind::loading;
  QList<PromotionCategory> categories;  // loaded
  QString message;                      // failure
  bool isLoaded() const { return kind == Kind::loaded; }
  friend bool operator==(const PromotionCategoriesState&, const PromotionCategoriesState&) = default;
};

class PromotionCategoriesNotifier : public Notifier<PromotionCategoriesState> {
 public:
  explicit PromotionCategoriesNotifier(std::shared_ptr<PromotionCategoriesDatasource> datasource)
      : datasource_(std::move(datasource)) {}

  // Loading, then loaded or failed. An answer to an older load is dropped.
  void load();

 private:
  std::shared_ptr<PromotionCategoriesDatasource> datasource_;
  quint64 generation_ = 0;
};

extern const Provider<PromotionCategoriesNotifier> promotionCategoriesProvider;

}  // namespace morvia
