// The customer lookup of the sale against the gRPC test server and a real database file:
// local first, then the server, the hit kept locally; the offline and not-found cases.
#include "core/providers/core_providers.h"
#include "customers_fixture.h"
#include "database/daos/reference_daos.h"
#include "domain/lookup_sources.h"
#include "features/customers/data/customer_lookup.h"

#include <grpcpp/support/status.h>

namespace morvia::test {
namespace {

// Each test runs signed in as org-1 with the clock standing at 4 May 2026, 09:30. find() goes
// through the service under test, while localRow() reads the customers table directly, so a test
// can compare what the caller was told with what was stored.
class CustomerLookupTest : public CustomersFixture {
 protected:
  void SetUp() override {
    CustomersFixture::SetUp();
    // The clock is replaced before anything reads the lookup service, so the service is built with
    // the fake one. The test keeps its own FakeClock pointer to compare stored times against.
    scope.overrideValue(clockProvider, std::static_pointer_cast<Clock>(clock));
    signIn();
  }
  std::shared_ptr<CustomerLookupService> lookup() { return scope.read(customerLookupServiceProvider); }
  CustomerLookup find(const QString& text) { return await(lookup()->findByRut(QStringLiteral("org-1"), text)); }
  std::optional<db::Customer> localRow(const QString& rut) {
    return await(database()->customersDao().findByRut(QStringLiteral("org-1"), rut));
  }
  // Seeded rows carry 2 January 2026 as their update time. That differs from both the fake clock
  // and the time in customerItem, so a row rewritten by a lookup can be told from one left alone.
  static db::CustomersCompanion row(const QString& id, const QString& rut, const QString& name,
                                    const QString& tags = {}, bool active = true) {
    return db::CustomersCompanion{.id = id,
                                  .orgId = QStringLiteral("org-1"),
                                  .rut = rut,
                                  .name = name,
                                  .tags = tags,
                                  .active = active,
                                  .updatedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0))};
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
};

TEST_F(CustomerLookupTest, TooShortRutsAreNotFoundWithoutAskingAnyone) {
  // The cases cover nothing, one character, separators alone, and a two-character RUT between
  // spaces. The last has the right check digit (1 x 2 = 2, 11 - 2 = 9), so it is turned down for
  // its length and must read as notFound, not invalidCheckDigit.
  for (const char* text : {"", "1", "..--", " 1-9 "}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(find(QString::fromUtf8(text)).kind, CustomerLookup::Kind::notFound);
  }
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(CustomerLookupTest, ALocalCustomerAnswersWithoutTheServer) {
  storeLocally(
      {row("c-1", "1000005-K", "Ana Pérez", " vip ,,Mayorista,"), row("c-2", "12345678-5", "Beto", {}, false)});
  // The typed RUT has dots and a small k, the stored one neither, so the hit depends on both being
  // brought to the same form before the local query.
  const CustomerLookup hit = find(QStringLiteral("1.000.005-k"));
  ASSERT_EQ(hit.kind, CustomerLookup::Kind::found);
  EXPECT_EQ(hit.customer.id, QStringLiteral("c-1"));
  // The stored text splits at its commas into " vip ", "", "Mayorista" and "". The pieces are
  // trimmed and the empty ones dropped, while their capitals stay as stored.
  EXPECT_EQ(hit.customer.tags, (QStringList{"vip", "Mayorista"}));
  EXPECT_TRUE(server.calls().empty()) << "a local hit never asks the server";

  // An inactive local row is passed over; the server holds only the same customer, inactive.
  replyList({customerItem("c-2", "12345678-5", "Beto", "person", /*active=*/false)});
  EXPECT_EQ(find(QStringLiteral("12.345.678-5")).kind, CustomerLookup::Kind::notFound);
}

TEST_F(CustomerLookupTest, AServerHitIsKeptLocallySoTheNextLookupWorksOffline) {
  // The search also lists a customer whose RUT only contains the digits, first.
  auto exact = customerItem("c-7", "12345678-5", "Comercial Andes", "company");
  // The tag is there to tell the two results apart: the returned customer carries it, the stored
  // row does not.
  exact.add_tags("VIP");
  replyList({customerItem("c-6", "112345678-5", "Otro"), exact});
  const CustomerLookup hit = find(QStringLiteral("12.345.678-5"));
  ASSERT_EQ(hit.kind, CustomerLookup::Kind::found);
  EXPECT_EQ(hit.customer.id, QStringLiteral("c-7"));
  EXPECT_EQ(hit.customer.tags, QStringList{"VIP"}) << "the caller gets the customer as the server sent it";
  // The search goes out without the dots that were typed, in one page of 20 and with no type
  // filter, so persons and companies are both matched.
  const auto sent = server.callsTo(kListCustomers).at(0).request<customer::ListCustomersRequest>();
  EXPECT_EQ(sent.search(), "12345678-5");
  EXPECT_EQ(sent.page_size(), 20);
  EXPECT_EQ(sent.client_type(), "");

  const auto stored = localRow(QStringLiteral("12345678-5"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->clientType, QStringLiteral("company"));
  EXPECT_EQ(stored->tags, QString()) << "a customer new to the terminal is stored without tags";
  // The stored time is the one customerItem puts in the message, not the fake clock's, which only
  // serves when the server sends none.
  EXPECT_EQ(stored->updatedAt.toUTC(), QDateTime(QDate(2026, 3, 8), QTime(12, 0), Qt::UTC));

  // From here a trip to the server would end as offline, so a found result can only come from the
  // row kept by the first lookup. The call count staying at 1 confirms it.
  server.fail(kListCustomers, grpc::UNAVAILABLE, "down");
  const CustomerLookup offline = find(QStringLiteral("12345678-5"));
  ASSERT_EQ(offline.kind, CustomerLookup::Kind::found);
  EXPECT_EQ(offline.customer.name, QStringLiteral("Comercial Andes"));
  EXPECT_EQ(server.callsTo(kListCustomers).size(), 1u);
}

TEST_F(CustomerLookupTest, ADottedLocalRowIsMatchedOnTheServerAndOverwrittenKeepingItsTags) {
  // The local row is stored with dots, so the query for 12345678-5 misses it and the lookup goes
  // on to the server. There the dotted RUT of the answer still has to match the undotted one asked
  // for.
  storeLocally({row("c-1", "12.345.678-5", "Nombre viejo", "vip")});
  auto fresh = customerItem("c-1", "12.345.678-5", "Nombre nuevo");
  // Clearing the time that customerItem fills in forces the fallback to the clock.
  fresh.set_updated_at("");
  replyList({fresh});
  const CustomerLookup hit = find(QStringLiteral("12345678-5"));
  ASSERT_EQ(hit.kind, CustomerLookup::Kind::found);
  // The row is read back under the dotted RUT because the server's spelling is what gets written.
  // The shared id c-1 makes it an overwrite of the old row rather than a second one.
  const auto stored = localRow(QStringLiteral("12.345.678-5"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->name, QStringLiteral("Nombre nuevo"));
  EXPECT_EQ(stored->tags, QStringLiteral("vip")) << "a known row keeps its own tags";
  EXPECT_EQ(stored->updatedAt, clock->now()) << "a customer without an update time is stamped now";
}

TEST_F(CustomerLookupTest, ServerRefusalsReadAsOfflineAndUnknownRutsAsNotFound) {
  replyList({});
  EXPECT_EQ(find(QStringLiteral("12.345.678-5")).kind, CustomerLookup::Kind::notFound);
  // An empty list is an answer, so it means notFound; a failed call is no answer, whatever its
  // status. Even NOT_FOUND counts as offline, since it speaks of the call and not of the customer.
  for (const auto code : {grpc::NOT_FOUND, grpc::UNAVAILABLE, grpc::DEADLINE_EXCEEDED}) {
    server.fail(kListCustomers, code, "");
    EXPECT_EQ(find(QStringLiteral("12.345.678-5")).kind, CustomerLookup::Kind::offline) << int(code);
  }
}

TEST_F(CustomerLookupTest, AWrongCheckDigitNeverReachesTheServer) {
  // The right digit for 12345678 is 5. The server is set to offer a customer with exactly the
  // mistyped RUT, so a lookup that asked it would come back found instead of invalidCheckDigit.
  replyList({customerItem("c-1", "12345678-4", "Mal escrito")});
  EXPECT_EQ(find(QStringLiteral("12.345.678-4")).kind, CustomerLookup::Kind::invalidCheckDigit);
  EXPECT_TRUE(server.calls().empty());
  // A customer this terminal already holds with that RUT is still found.
  storeLocally({row("c-1", "12345678-4", "Mal escrito")});
  // This holds only while the local table is read before the check digit is tested; the other
  // order would hide customers already stored with a wrong digit.
  EXPECT_EQ(find(QStringLiteral("12.345.678-4")).kind, CustomerLookup::Kind::found);
}

TEST_F(CustomerLookupTest, NameSearchReadsOnlyTheLocalTable) {
  // Ana Pérez matches, Beto does not, and Anabel matches by name but is inactive, so one name is
  // left.
  storeLocally({row("c-1", "1000005-K", "Ana Pérez"), row("c-2", "12345678-5", "Beto"),
                row("c-3", "11111111-1", "Anabel", {}, false)});
  replyList({customerItem("c-9", "6-K", "Ana del servidor")});
  QStringList names;
  // The text is trimmed and compared without regard to capitals: "  ana " finds "Ana Pérez".
  for (const auto& c : await(lookup()->search(QStringLiteral("org-1"), QStringLiteral("  ana ")))) names << c.name;
  EXPECT_EQ(names, QStringList{"Ana Pérez"});
  EXPECT_TRUE(server.calls().empty());
}

}  // namespace
}  // namespace morvia::test
