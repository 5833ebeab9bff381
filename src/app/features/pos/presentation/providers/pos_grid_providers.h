#pragma once
// What the product grid of the selling screen shows: the quick products of the
// terminal's store (read again when the terminal's record changes), the root categories
// with their product counts, the products of one root category, and the root category
// chosen in the grid.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class PosCatalogLocalDatasource;
class DeviceInfoNotifier;
namespace db {
struct RootCategory;
}

// A value read once (or again on refresh); only the newest read may publish.
template <class T>
class PosLoadNotifier : public Notifier<AsyncValue<T>> {
 public:
  explicit PosLoadNotifier(std::function<QFuture<T>()> load);
  void refresh();

 protected:
  void setLoader(std::function<QFuture<T>()> load) { load_ = std::move(load); }

 private:
  std::function<QFuture<T>()> load_;
  int generation_ = 0;
};

class PosQuickProductsNotifier : public PosLoadNotifier<QList<ProductEntity>> {
 public:
  // An empty list while the terminal has no store.
  PosQuickProductsNotifier(std::shared_ptr<PosCatalogLocalDatasource> catalog,
                           std::shared_ptr<DeviceInfoNotifier> device);

 private:
  std::shared_ptr<PosCatalogLocalDatasource> catalog_;
  std::shared_ptr<DeviceInfoNotifier> device_;
};

using PosCategoriesNotifier = PosLoadNotifier<QList<db::RootCategory>>;
using PosCategoryProductsNotifier = PosLoadNotifier<QList<ProductEntity>>;

// The products of each root category: one notifier per name, made on its first request
// and kept, so a category chosen again shows what it loaded before.
class PosCategoryProducts {
 public:
  explicit PosCategoryProducts(std::shared_ptr<PosCatalogLocalDatasource> catalog);
  std::shared_ptr<PosCategoryProductsNotifier> forCategory(const QString& rootName);

 private:
  std::shared_ptr<PosCatalogLocalDatasource> catalog_;
  QHash<QString, std::shared_ptr<PosCategoryProductsNotifier>> byName_;
};

class PosSelectedCategoryNotifier : public Notifier<std::optional<QString>> {
 public:
  void select(std::optional<QString> rootName) { setState(std::move(rootName)); }
};

extern const Provider<PosQuickProductsNotifier> posQuickProductsProvider;
extern const Provider<PosCategoriesNotifier> posCategoriesProvider;
extern const Provider<PosCategoryProducts> posCategoryProductsProvider;
extern const Provider<PosSelectedCategoryNotifier> posSelectedCategoryProvider;

}  // namespace morvia
