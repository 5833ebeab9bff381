#pragma once
// What the product grid of the selling screen shows: the quick products of the
// terminal's store (read again when the terminal's record changes and after a sale),
// the root categories with their product counts, the products of one root category, and
// the root category chosen in the grid. All of them follow the products and price-list
// tables: a catalogue or price change shows at once, so the tiles show what the cart
// will charge.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"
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

// A watched value: `watch` starts a watched query, whose every new result is published;
// refresh starts it again (for inputs the query does not watch) and only the newest
// watch may publish.
template <class T>
class PosLoadNotifier : public Notifier<AsyncValue<T>> {
 public:
  explicit PosLoadNotifier(std::function<Stream<T>()> watch);
  void refresh();

 protected:
  void setWatch(std::function<Stream<T>()> watch) { watch_ = std::move(watch); }

 private:
  std::function<Stream<T>()> watch_;
  Subscription subscription_;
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
