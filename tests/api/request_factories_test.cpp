// The request factories: the fixed values they put on the wire whatever the caller has.
#include "core/grpc/requests/catalog_requests.h"
#include "core/grpc/requests/notification_requests.h"
#include "core/grpc/requests/stock_count_requests.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvia;

namespace {

TEST(RequestFactories, FixedValuesAreEncodedUnderTheirTags) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      // tag 2 "*"
      {"ListCategoriesRequest", requests::listCategories().SerializeAsString(), std::string("\x12\x01*", 3)},
      // tag 2 true, tag 3 50; tag 1 never written
      {"ListNotificationsRequest", requests::listNotifications().SerializeAsString(), std::string("\x10\x01\x18\x32", 4)},
      // tags 1 and 2 empty (not written), tag 3 page 1, tag 4 page size 50
      {"ListStockCountsRequest", requests::listStockCounts({}).SerializeAsString(), std::string("\x18\x01\x20\x32", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;
}

TEST(RequestFactories, CallerValuesGoWhereTheyBelong) {
  const auto counts = requests::listStockCounts({.storeId = QStringLiteral("st-1"), .status = QStringLiteral("open")});
  EXPECT_EQ(counts.store_id(), "st-1");
  EXPECT_EQ(counts.status(), "open");
  EXPECT_EQ(counts.page(), 1);
  EXPECT_EQ(counts.page_size(), 50);

  const auto created = requests::createStockCount({.storeId = QStringLiteral("st-1"),
                                                   .locationIds = {QStringLiteral("b"), QStringLiteral("a")},
                                                   .notes = QStringLiteral("cierre de mes")});
  ASSERT_EQ(created.location_ids_size(), 2);
  EXPECT_EQ(created.location_ids(0), "b") << "in the caller's order";
  EXPECT_EQ(created.location_ids(1), "a");
  EXPECT_EQ(created.notes(), "cierre de mes");

  const auto products = requests::listProducts({.search = QStringLiteral("pan"), .pageSize = 20});
  EXPECT_EQ(products.search(), "pan");
  EXPECT_EQ(products.page(), 1);
  EXPECT_EQ(products.page_size(), 20);

  const auto push = requests::registerPushToken(QStringLiteral("tok"));
  EXPECT_EQ(push.token(), "tok");
  EXPECT_EQ(push.platform(), "macos");
}

}  // namespace
