/*
 * Fetches the categories and publishes them as loading, loaded or failure state, numbering the
 * loads so that only the latest may change it.
 */
#include "features/promotions/presentation/providers/promotion_categories_notifier.h"

#include "core/grpc/grpc_error.h"
#include "core/providers/on_ui.h"

namespace morvia {

void PromotionCategoriesNotifier::load() {
  // If loads 1 and 2 overlap and answer 1 arrives last, it finds 2 here and is dropped.
  const quint64 generation = ++generation_;
  // A default state is loading with no categories, so a reload clears the earlier list at once.
  setState(PromotionCategoriesState{});
  onUi(
      datasource_->listCategories(), this,
      [this, generation](const QList<PromotionCategory>& categories) {
        if (generation != generation_) return;
        setState({PromotionCategoriesState::Kind::loaded, categories, {}});
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        const QString message = GrpcError::isGrpcFailure(failure)
                                    ? callFailureText(failure)
                                    : QStringLiteral("Error inesperado al cargar las categorías.");
        setState({PromotionCategoriesState::Kind::failure, {}, message});
      });
}

const Provider<PromotionCategoriesNotifier> promotionCategoriesProvider{
    [](Scope& scope) {
      return std::make_shared<PromotionCategoriesNotifier>(scope.read(promotionCategoriesDatasourceProvider));
    },
    "promotionCategoriesProvider"};

}  // namespace morvia
