// What the catalogue answers other features: one product by id and the product
// picker's products, over a real database file and the test server.
#include "catalog_fixture.h"
#include "core/session/session_provider.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/product_lookups.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Reads products through the providers, with rows put in the local tables and answers set on the
// test server. byId starts a read for one id, waits until it is no longer loading and drops the
// provider's entry, so a test can ask for the same id again after changing the server or the
// session. The picker test goes through both the state of a provider and a direct call of the
// picker.
class ProductLookupsTest : public CatalogFixture {
 protected:
  AsyncValue<std::optional<ProductEntity>> byId(const QString& id) {
    auto notifier = scope.read(productByIdProvider, id);
    EXPECT_TRUE(waitUntil([&] { return !notifier->state().isLoading(); }));
    // Copied before the entry is invalidated, as the state belongs to the notifier.
    auto value = notifier->state();
    scope.invalidate(productByIdProvider, id);  // done with it: the next read asks again
    return value;
  }
};

TEST_F(ProductLookupsTest, ProductByIdIsLocalThenRemoteAndNothingWhenUnknown) {
  auto pack = productRow("pk", "Pack");
  pack.isPack = true;
  pack.orgId = QString("otra-org");
  putProducts({pack});
  putPack("pk", {{"a", 2}});
  const auto local = byId("pk");
  ASSERT_TRUE(local.hasValue() && local.value());
  EXPECT_EQ(local.value()->packItems.size(), 1) << "the organisation of the product found is not checked";

  // NOT_FOUND for an id that is not stored gives an empty value, while UNAVAILABLE for the same id
  // stays an error.
  server.fail(kProductPath + "GetProduct", grpc::NOT_FOUND, "");
  const auto unknown = byId("nada");
  ASSERT_TRUE(unknown.hasValue());
  EXPECT_FALSE(unknown.value());

  server.fail(kProductPath + "GetProduct", grpc::UNAVAILABLE, "");
  const auto offline = byId("nada");
  ASSERT_TRUE(offline.hasError());
  EXPECT_EQ(offline.error().message(), "No se pudo conectar con el servidor.");

  // "pk" is still stored, so the empty answer comes from the missing session.
  scope.read(sessionProvider)->clear();
  const auto signedOut = byId("pk");
  ASSERT_TRUE(signedOut.hasValue());
  EXPECT_FALSE(signedOut.value()) << "without a session there is no product";
}

TEST_F(ProductLookupsTest, ThePickerOffersEveryMatchNameMatchesFirst) {
  auto byBrand = productRow("p3", "Yogur");
  byBrand.brandId = QString("b1");
  auto inactive = productRow("p4", "Leche vieja");
  inactive.active = false;
  putBrands({brandRow("b1", "Leche Feliz")});
  // For "leche", p1 matches by name and p3 by its brand; p2 matches neither and p4 is inactive.
  putProducts({productRow("p1", "Leche entera"), productRow("p2", "Arroz"), byBrand, inactive});

  auto offered = scope.read(productsForPickerProvider, QString("o1"), QString("leche"));
  ASSERT_TRUE(waitUntil([&] { return offered->state().hasValue(); }));
  EXPECT_EQ(idsOf(offered->state().value()), (QStringList{"p1", "p3"}));

  auto picker = scope.read(catalogProductPickerProvider);
  EXPECT_EQ(idsOf(await(picker->productsForPicker("o1", ""))), (QStringList{"p2", "p1", "p3"}))
      << "no words: every active product by name";
  EXPECT_TRUE(await(picker->productsForPicker("otra-org", "")).isEmpty());
}

}  // namespace
}  // namespace morvia::test
