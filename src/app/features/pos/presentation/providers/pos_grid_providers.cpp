/*
 * Keeps the product grid fed with live query results. A notifier holds a function that starts a
 * stream; every refresh runs that function, swaps the subscription and publishes what arrives as
 * data or error. The quick products take the terminal's record as a further input and refresh when
 * it changes, while the products by category are cached as one notifier per name. The loaders
 * share the catalogue datasource, and the chosen category is plain state.
 */
#include "features/pos/presentation/providers/pos_grid_providers.h"

#include "core/providers/future_steps.h"
#include "database/daos/products_dao.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/pos/data/pos_catalog_lookup.h"

namespace morvia {

template <class T>
PosLoadNotifier<T>::PosLoadNotifier(std::function<Stream<T>()> watch)
    : Notifier<AsyncValue<T>>(AsyncValue<T>::loading()), watch_(std::move(watch)) {
  if (watch_) refresh();
}

template <class T>
void PosLoadNotifier<T>::refresh() {
  this->setState(this->state().toLoading());
  Stream<T> stream;
  try {
    stream = watch_();
  } catch (...) {
    // The throw came before the subscription was replaced, so the old watch is ended by hand;
    // otherwise its next result would overwrite this error.
    subscription_.cancel();
    this->setState(AsyncValue<T>::error(Failure::from(std::current_exception()), this->state().valueOrNull()));
    return;
  }
  // The old watch ends here: none of its results can publish any more.
  subscription_ = stream.listen(
      this, [this](const T& value) { this->setState(AsyncValue<T>::data(value)); },
      [this](const Failure& f) { this->setState(AsyncValue<T>::error(f, this->state().valueOrNull())); });
}

// The template bodies live in this source file, so each type used elsewhere needs its
// instantiation here or the program does not link.
template class PosLoadNotifier<QList<ProductEntity>>;
template class PosLoadNotifier<QList<db::RootCategory>>;

PosQuickProductsNotifier::PosQuickProductsNotifier(std::shared_ptr<PosCatalogLocalDatasource> catalog,
                                                   std::shared_ptr<DeviceInfoNotifier> device)
    : PosLoadNotifier(nullptr), catalog_(std::move(catalog)), device_(std::move(device)) {
  // The base starts with no function and so loads nothing: this lambda reads device_ and catalog_,
  // which are set only after the base constructor has run.
  setWatch([this] {
    const auto record = device_->record();
    return catalog_->watchQuickProducts(record ? record->storeId : QString());
  });
  connect(device_.get(), &NotifierBase::changed, this, &PosQuickProductsNotifier::refresh);
  refresh();
}

const Provider<PosQuickProductsNotifier> posQuickProductsProvider{
    [](Scope& scope) {
      return std::make_shared<PosQuickProductsNotifier>(scope.read(posCatalogLocalDatasourceProvider),
                                                        scope.read(deviceInfoProvider));
    },
    "posQuickProductsProvider"};

const Provider<PosCategoriesNotifier> posCategoriesProvider{
    [](Scope& scope) {
      auto catalog = scope.read(posCatalogLocalDatasourceProvider);
      return std::make_shared<PosCategoriesNotifier>([catalog] { return catalog->watchCategories(); });
    },
    "posCategoriesProvider"};

PosCategoryProducts::PosCategoryProducts(std::shared_ptr<PosCatalogLocalDatasource> catalog)
    : catalog_(std::move(catalog)) {}

std::shared_ptr<PosCategoryProductsNotifier> PosCategoryProducts::forCategory(const QString& rootName) {
  // operator[] puts an empty pointer in for a new name, and the reference lets it be filled in
  // place.
  auto& notifier = byName_[rootName];
  if (!notifier) {
    notifier = std::make_shared<PosCategoryProductsNotifier>(
        [catalog = catalog_, rootName] { return catalog->watchByCategory(rootName); });
  }
  return notifier;
}

const Provider<PosCategoryProducts> posCategoryProductsProvider{
    [](Scope& scope) { return std::make_shared<PosCategoryProducts>(scope.read(posCatalogLocalDatasourceProvider)); },
    "posCategoryProductsProvider"};

const Provider<PosSelectedCategoryNotifier> posSelectedCategoryProvider{
    [](Scope&) { return std::make_shared<PosSelectedCategoryNotifier>(); }, "posSelectedCategoryProvider"};

}  // namespace morvia
