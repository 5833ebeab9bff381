/*
 * Runs the price_lists pull against a scripted server and checks the local rows, the mark and the
 * requests sent. A pull depends on three things the tests vary: whether a device is enrolled,
 * which list the server names, and whether a mark goes with the request. Rows and mark go
 * together: when the local list is dropped or emptied the mark must be gone too, or later requests
 * would ask only for changes to rows that no longer exist.
 */
#include "features/device/presentation/providers/device_info_provider.h"
#include "proto/pricelist.pb.h"
#include "sync_pull_fixture.h"

#include <mutex>

namespace morvia::test {
namespace {

using PriceListSync = pricelist::GetPriceListSyncRequest;

// The net price takes off 19 % in whole numbers, rounding down: 1190 gives 1000, and 100 gives 84.
pricelist::PriceListEntry priceEntry(const std::string& productId, const std::string& serviceId, int64_t cents,
                                     const std::string& updatedAt) {
  pricelist::PriceListEntry e;
  e.set_product_id(productId);
  e.set_service_id(serviceId);
  e.set_unit_price_cents(cents);
  e.set_net_price_cents(cents * 100 / 119);
  e.set_active(true);
  e.set_updated_at(updatedAt);
  return e;
}

class PriceListPullTest : public SyncPullFixture {
 protected:
  // Called by the tests and not by a set-up, because one of them first needs a terminal without a
  // device.
  void enrol() {
    DeviceInfoEntity device;
    device.id = QStringLiteral("dev-1");
    device.storeId = QStringLiteral("store-1");
    device.name = QStringLiteral("Caja 1");
    device.certFingerprint = QStringLiteral("fp");
    device.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
    device.environment = QStringLiteral("production");
    auto done = settle(scope.read(deviceInfoProvider)->save(device));
    ASSERT_FALSE(done.failure);
  }
  // Answers each call with the list and entries the test set last; a watermark-less
  // call gets `fullEntries` instead when set.
  void serve(const std::string& listId, std::vector<pricelist::PriceListEntry> entries,
             std::vector<pricelist::PriceListEntry> fullEntries = {}) {
    // The handler copies the list id and both vectors, since it runs during later pulls, after
    // this call has returned.
    server.onUnary<PriceListSync, pricelist::GetPriceListSyncResponse>(
        kPriceListSyncPath, [=](const PriceListSync& request, const ReceivedCall&) {
          pricelist::GetPriceListSyncResponse answer;
          answer.set_price_list_id(listId);
          const auto& chosen = request.last_updated_at().empty() && !fullEntries.empty() ? fullEntries : entries;
          for (const auto& e : chosen) *answer.add_entries() = e;
          return answer;
        });
  }
  const QString markKey = QStringLiteral("price_lists_last_update_at_org-1");
};

TEST_F(PriceListPullTest, WithoutADeviceOrAListTheLocalListIsDropped) {
  exec(QStringLiteral("INSERT INTO price_list_items (org_id, kind, item_id, price_list_id, unit_price_cents, "
                      "net_price_cents, active, updated_at) VALUES ('org-1', 'product', 'p1', 'L1', 100, 84, 1, "
                      "1735689600)"));
  prefs->setValue(markKey, QStringLiteral("2025-01-01T00:00:00.000Z"));
  EXPECT_EQ(pull(QStringLiteral("price_lists")), SyncOutcome::success(0));
  EXPECT_EQ(count(QStringLiteral("price_list_items")), 0);
  EXPECT_FALSE(prefs->contains(markKey));
  // Without a device the local list is dropped with no request made at all.
  EXPECT_TRUE(server.callsTo(kPriceListSyncPath).empty());

  enrol();
  // An entry comes along, but with an empty list id it must not be stored: the pull counts 0.
  serve("", {priceEntry("p1", "", 100, "2025-03-01T10:00:00Z")});
  prefs->setValue(markKey, QStringLiteral("2025-01-01T00:00:00.000Z"));
  EXPECT_EQ(pull(QStringLiteral("price_lists")), SyncOutcome::success(0));
  EXPECT_FALSE(prefs->contains(markKey));
  // No local row: the stored mark is not used.
  EXPECT_EQ(marksSentTo<PriceListSync>(kPriceListSyncPath), std::vector<std::string>{""});
  EXPECT_EQ(server.callsTo(kPriceListSyncPath).front().request<PriceListSync>().device_id(), "dev-1");
}

TEST_F(PriceListPullTest, FullPullStoresEntriesAndAUtcMark) {
  enrol();
  // The first time is 10:00 at three hours behind UTC, hence the mark 13:00Z. The second entry has
  // no time and adds nothing to the mark; it has both ids and is stored as the service s9, not as
  // the product p2.
  serve("L1", {priceEntry("p1", "", 1190, "2025-03-01T10:00:00-03:00"), priceEntry("p2", "s9", 500, "")});
  EXPECT_EQ(pull(QStringLiteral("price_lists")), SyncOutcome::success(2));
  EXPECT_EQ(prefs->value(markKey).toString(), QStringLiteral("2025-03-01T13:00:00.000Z"));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT group_concat(kind || ':' || item_id || ':' || price_list_id, ';') FROM "
                                    "(SELECT * FROM price_list_items ORDER BY item_id)")),
            QStringLiteral("product:p1:L1;service:s9:L1"));

  // A full answer without entries empties the list and removes the mark.
  prefs->remove(markKey);
  // With the mark removed the request is a full one, so no entries means an empty list and not
  // merely no changes.
  serve("L1", {});
  EXPECT_EQ(pull(QStringLiteral("price_lists")), SyncOutcome::success(0));
  EXPECT_EQ(count(QStringLiteral("price_list_items")), 0);
  EXPECT_FALSE(prefs->contains(markKey));
}

TEST_F(PriceListPullTest, AChangedListIsFetchedAgainWholeAndReplacesTheRows) {
  enrol();
  serve("L1", {priceEntry("p1", "", 100, "2025-03-01T10:00:00Z"), priceEntry("p2", "", 200, "2025-03-01T10:00:00Z")});
  ASSERT_EQ(pull(QStringLiteral("price_lists")), SyncOutcome::success(2));

  // The answer to a request with a mark holds only p3, but names L2 while the local rows belong to
  // L1. The pull must then ask again without a mark, which brings p3 and p4.
  serve("L2", {priceEntry("p3", "", 300, "2025-03-05T10:00:00.000007Z")},
        {priceEntry("p3", "", 300, "2025-03-05T10:00:00.000007Z"), priceEntry("p4", "", 400, "2025-03-04T10:00:00Z")});
  EXPECT_EQ(pull(QStringLiteral("price_lists")), SyncOutcome::success(2));
  // The first pull made one request and the second made two: one with the mark, then the full one.
  // Only the rows of that last answer are counted in the result.
  EXPECT_EQ(marksSentTo<PriceListSync>(kPriceListSyncPath),
            (std::vector<std::string>{"", "2025-03-01T10:00:00.000Z", ""}));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT group_concat(item_id || '@' || price_list_id, ';') FROM "
                                    "(SELECT * FROM price_list_items ORDER BY item_id)")),
            QStringLiteral("p3@L2;p4@L2"));
  // The latest time wins, that of p3 and not the one of p4, which comes last; its microseconds are
  // kept.
  EXPECT_EQ(prefs->value(markKey).toString(), QStringLiteral("2025-03-05T10:00:00.000007Z"));

  server.fail(kPriceListSyncPath, grpc::StatusCode::UNAVAILABLE, "down");
  EXPECT_EQ(pull(QStringLiteral("price_lists")),
            SyncOutcome::failure(QStringLiteral("No se pudo conectar con el servidor.")));
  // A failed call leaves the mark alone, so the next pull can go on from the same point.
  EXPECT_EQ(prefs->value(markKey).toString(), QStringLiteral("2025-03-05T10:00:00.000007Z"));
}

}  // namespace
}  // namespace morvia::test
