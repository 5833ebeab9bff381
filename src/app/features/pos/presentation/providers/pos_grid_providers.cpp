#include "features/pos/presentation/providers/pos_grid_providers.h"

#include "core/providers/future_steps.h"
#include "database/daos/products_dao.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/pos/data/pos_catalog_lookup.h"

namespace morvia {

template <class T>
PosLoadNotifier<T>::PosLoadNotifier(std::function<QFuture<T>()> load)
    : Notifier<AsyncValue<T>>(AsyncValue<T>::loading()), load_(std::move(load)) {
  if (load_) refresh();
}

template <class T>
void PosLoadNotifier<T>::refresh() {
  this->setState(this->state().toLoading());
  const int generation = ++generation_;
  onUi(
      attempt(load_), this,
      [this, generation](const T& value) {
        if (generation == generation_) this->setState(AsyncValue<T>::data(value));
      },
      [this, generation](const Failure& f) {
        if (generation == generation_) this->setState(AsyncValue<T>::error(f, this->state().valueOrNull()));
      });
}

template class PosLoadNotifier<QList<ProductEntity>>;
template class PosLoadNotifier<QList<db::RootCategory>>;

PosQuickProductsNotifier::PosQuickProductsNotifier(std::shared_ptr<PosCatalogLocalDatasource> catalog,
                                                   std::shared_ptr<DeviceInfoNotifier> device)
    : PosLoadNotifier(nullptr), catalog_(std::move(catalog)), device_(std::move(device)) {
  setLoader([this] {
    const auto record = device_->record();
    const QString store = record ? record->storeId : QString();
    if (store.isEmpty()) return readyFuture(QList<ProductEntity>{});
    return catalog_->quickProducts(store);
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
      return std::make_shared<PosCategoriesNotifier>([catalog] { return catalog->categories(); });
    },
    "posCategoriesProvider"};

PosCategoryProducts::PosCategoryProducts(std::shared_ptr<PosCatalogLocalDatasource> catalog)
    : catalog_(std::move(catalog)) {}

std::shared_ptr<PosCategoryProductsNotifier> PosCategoryProducts::forCategory(const QString& rootName) {
  auto& notifier = byName_[rootName];
  if (!notifier) {
    notifier = std::make_shared<PosCategoryProductsNotifier>(
        [catalog = catalog_, rootName] { return catalog->byCategory(rootName); });
  }
  return notifier;
}

const Provider<PosCategoryProducts> posCategoryProductsProvider{
    [](Scope& scope) { return std::make_shared<PosCategoryProducts>(scope.read(posCatalogLocalDatasourceProvider)); },
    "posCategoryProductsProvider"};

const Provider<PosSelectedCategoryNotifier> posSelectedCategoryProvider{
    [](Scope&) { return std::make_shared<PosSelectedCategoryNotifier>(); }, "posSelectedCategoryProvider"};

}  // namespace morvia
