/*
 * Reads products through the repository and the listing use case. The two notifiers start in the
 * loading state and ask at most once, in their constructor; the answer then replaces that state
 * with data or an error. The picker holds no state: each call asks again and returns a future of
 * the rows.
 */
#include "features/catalog/presentation/providers/product_lookups.h"

#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "features/catalog/domain/catalog_exceptions.h"

namespace morvia {

ProductByIdNotifier::ProductByIdNotifier(std::shared_ptr<ProductRepository> repository,
                                         std::shared_ptr<SessionNotifier> session, const QString& id)
    : Notifier(AsyncValue<std::optional<ProductEntity>>::loading()) {
  const auto signedIn = session ? session->session() : std::nullopt;
  // No session object, no session and an empty organisation id all end as data without a product,
  // and the repository is not asked.
  if (!signedIn || signedIn->orgId.isEmpty()) {
    setState(AsyncValue<std::optional<ProductEntity>>::data(std::nullopt));
    return;
  }
  onUi(
      attempt([&] { return repository->getProduct(id); }), this,
      [this](const ProductEntity& product) { setState(AsyncValue<std::optional<ProductEntity>>::data(product)); },
      [this](const Failure& failure) {
        // An unknown product counts as an answer, so it becomes empty data; other failures stay
        // errors.
        if (failure.is<ProductNotFoundException>()) setState(AsyncValue<std::optional<ProductEntity>>::data(std::nullopt));
        else setState(AsyncValue<std::optional<ProductEntity>>::error(failure));
      });
}

ProductsForPickerNotifier::ProductsForPickerNotifier(std::shared_ptr<ListProducts> list, const QString& orgId,
                                                     const QString& search)
    : Notifier(AsyncValue<QList<ProductEntity>>::loading()) {
  onUi(
      attempt([&] { return (*list)(orgId, search); }), this,
      [this](const ProductListing& listing) { setState(AsyncValue<QList<ProductEntity>>::data(listing.products)); },
      [this](const Failure& failure) { setState(AsyncValue<QList<ProductEntity>>::error(failure)); });
}

Future<QList<ProductEntity>> CatalogProductPicker::productsForPicker(const QString& orgId, const QString& query) {
  return thenOnUi(attempt([&] { return (*list_)(orgId, query, 1, kMostRows); }), this,
                  [](ProductListing listing) { return listing.products; });
}

}  // namespace morvia
