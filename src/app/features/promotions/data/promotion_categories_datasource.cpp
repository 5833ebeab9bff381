/*
 * Fetches the categories over gRPC and turns each wire message into a PromotionCategory, in the
 * order of the answer.
 */
#include "features/promotions/data/promotion_categories_datasource.h"

#include "core/grpc/clients/category_service_client.h"
#include "core/session/api_clients.h"

namespace morvia {

QFuture<QList<PromotionCategory>> PromotionCategoriesDatasource::listCategories() const {
  // The conversion is chained to the call: when the call fails the lambda is skipped and the
  // failure travels on in the returned future.
  return clients_->make<CategoryServiceClient>()
      .listCategories(category::ListCategoriesRequest())
      .then(QtFuture::Launch::Sync, [](const category::ListCategoriesResponse& answer) {
        QList<PromotionCategory> out;
        out.reserve(answer.categories_size());
        for (const auto& c : answer.categories()) {
          PromotionCategory item;
          item.id = QString::fromStdString(c.id());
          // A plain protobuf string cannot be null, so an empty parent id is what marks a top
          // category.
          if (!c.parent_id().empty()) item.parentId = QString::fromStdString(c.parent_id());
          item.name = QString::fromStdString(c.name());
          item.path = QString::fromStdString(c.path());
          // A category without a path is labelled by its name alone.
          if (item.path.isEmpty()) item.path = item.name;
          out.append(std::move(item));
        }
        return out;
      });
}

const Provider<PromotionCategoriesDatasource> promotionCategoriesDatasourceProvider{
    [](Scope& scope) { return std::make_shared<PromotionCategoriesDatasource>(scope.read(apiClientsProvider)); },
    "promotionCategoriesDatasourceProvider"};

}  // namespace morvia
