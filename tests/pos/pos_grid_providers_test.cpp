// What the product grid reads: quick products following the terminal's store, the root
// categories and the products of one of them.
#include "database/daos/products_dao.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/presentation/providers/pos_grid_providers.h"
#include "pos_catalog_fixture.h"

namespace morvia {
namespace {

using db::test::get;
using morvia::test::waitUntil;

// Runs the grid's notifiers against real catalogue and device data sources, so a test changes
// stored data and then waits for the notifier's state to follow.
class PosGridProvidersTest : public test::PosCatalogTest {
 protected:
  void SetUp() override {
    PosCatalogTest::SetUp();
    catalog = std::make_shared<PosCatalogLocalDatasource>(database, session);
    device = std::make_shared<DeviceInfoNotifier>(std::make_shared<DeviceInfoLocalDatasource>(database, &preferences));
    putProducts({{.id = "pin", .pinned = true, .categoryId = "c1", .categoryPath = "Lácteos / Leches"},
                 {.id = "a", .categoryId = "c1", .categoryPath = "Lácteos"},
                 {.id = "b", .categoryId = "c2", .categoryPath = "Pan"}});
    // Each store has sold a different product, which makes the quick products tell the stores
    // apart: "a" for st1, "b" for st2. "pin" has no sale and can only appear because it is pinned.
    completedSale("s1", "st1", {{"a", 3}});
    completedSale("s2", "st2", {{"b", 3}});
  }
  template <class N>
  bool loaded(const N& notifier) {
    // Both conditions matter: a notifier can hold an older value while it loads, or have finished
    // with an error and no value. An older list may still satisfy this, so after a change the
    // tests also wait on the contents.
    return waitUntil([&] { return !notifier.state().isLoading() && notifier.state().hasValue(); });
  }
  std::shared_ptr<PosCatalogLocalDatasource> catalog;
  std::shared_ptr<DeviceInfoNotifier> device;
};

TEST_F(PosGridProvidersTest, QuickProductsFollowTheTerminalsStore) {
  PosQuickProductsNotifier quick(catalog, device);
  ASSERT_TRUE(waitUntil([&] { return !device->state().isLoading(); }));
  ASSERT_TRUE(loaded(quick));
  EXPECT_TRUE(quick.state().value().isEmpty()) << "no terminal record, no store: nothing";

  get(device->save(DeviceInfoEntity{.id = "d1", .storeId = "st1"}));
  // The empty list from before the save already counts as loaded, so the wait needs the size as
  // well. The pinned product comes ahead of the sold one.
  ASSERT_TRUE(waitUntil([&] { return loaded(quick) && quick.state().value().size() == 2; }));
  EXPECT_EQ(test::idsOf(quick.state().value()), (QStringList{"pin", "a"}));

  get(device->selectStore(StoreEntity{.id = "st2", .name = "Sucursal 2"}));
  // Both stores give two products, so the size would not show the switch; only "b" proves the new
  // store's list has arrived.
  ASSERT_TRUE(waitUntil([&] { return loaded(quick) && test::idsOf(quick.state().value()).contains("b"); }));
  EXPECT_EQ(test::idsOf(quick.state().value()), (QStringList{"pin", "b"}));
}

// A catalogue or price-list change reaches the tiles at once, as it reaches the cart:
// no sale has to complete first.
TEST_F(PosGridProvidersTest, TilesFollowCatalogueAndPriceListChanges) {
  get(device->save(DeviceInfoEntity{.id = "d1", .storeId = "st1"}));
  PosQuickProductsNotifier quick(catalog, device);
  PosCategoryProductsNotifier lacteos([this] { return catalog->watchByCategory("Lácteos"); });
  // Gives -1 both when there is no value yet and when the product is not in the list. No price
  // here is negative, so the same helper can wait for a price to arrive and for a product to
  // vanish.
  const auto priceOf = [](const auto& notifier, const QString& id) -> qint64 {
    if (!notifier.state().hasValue()) return -1;
    for (const ProductEntity& p : notifier.state().value())
      if (p.id == id) return p.unitPriceCents;
    return -1;
  };
  ASSERT_TRUE(waitUntil([&] { return priceOf(quick, "a") == 100000 && priceOf(lacteos, "a") == 100000; }));

  // Only "a" gets a list price. "pin" has none, which is why the change to its catalogue price
  // below can reach the tiles.
  putListPrice("product", "a", 89000);
  EXPECT_TRUE(waitUntil([&] { return priceOf(quick, "a") == 89000 && priceOf(lacteos, "a") == 89000; }))
      << "the terminal's price list";
  putProducts({{.id = "pin", .priceCents = 129000, .pinned = true, .categoryId = "c1",
                .categoryPath = "Lácteos / Leches"}});
  EXPECT_TRUE(waitUntil([&] { return priceOf(quick, "pin") == 129000 && priceOf(lacteos, "pin") == 129000; }))
      << "the catalogue's own price";
  putProducts({{.id = "pin", .priceCents = 129000, .active = false, .pinned = true, .categoryId = "c1",
                .categoryPath = "Lácteos / Leches"}});
  // Here -1 is the awaited result: the product is still pinned, but being inactive outweighs that.
  EXPECT_TRUE(waitUntil([&] { return priceOf(quick, "pin") == -1; })) << "a deactivated product leaves the grid";
}

TEST_F(PosGridProvidersTest, RootCategoriesAndTheirProducts) {
  PosCategoriesNotifier categories([this] { return catalog->watchCategories(); });
  ASSERT_TRUE(loaded(categories));
  ASSERT_EQ(categories.state().value().size(), 2);
  EXPECT_EQ(categories.state().value()[0].name, "Lácteos");
  // Categories are grouped by the first part of the path: "pin" under "Lácteos / Leches" and "a"
  // under "Lácteos" both count, giving 2. "b" makes "Pan" the other root.
  EXPECT_EQ(categories.state().value()[0].count, 2);

  PosCategoryProductsNotifier lacteos([this] { return catalog->watchByCategory("Lácteos"); });
  ASSERT_TRUE(loaded(lacteos));
  EXPECT_EQ(test::idsOf(lacteos.state().value()).size(), 2);

  // A failed read keeps what was shown, with the error.
  putProducts({{.id = "c", .categoryId = "c3", .categoryPath = "Aseo"}});
  // The table is dropped directly in the file, past the DAOs, so the refresh that follows has to
  // read and fail.
  db::test::RawFile(path()).exec("DROP TABLE products");
  categories.refresh();
  ASSERT_TRUE(waitUntil([&] { return categories.state().hasError(); }));
  // Still the two categories from the first read: neither emptied by the error nor joined by
  // "Aseo".
  EXPECT_EQ(categories.state().value().size(), 2);

  PosSelectedCategoryNotifier selected;
  EXPECT_FALSE(selected.state());
  selected.select(QStringLiteral("Pan"));
  EXPECT_EQ(selected.state(), QString("Pan"));
}

}  // namespace
}  // namespace morvia
