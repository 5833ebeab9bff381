// The price-list client against the loopback test server: the requests it sends, the
// answers it maps, and the exception of each refusal.
#include "core/grpc/grpc_error.h"
#include "core/session/api_clients.h"
#include "features/price_lists/data/price_list_grpc_datasource.h"
#include "features/price_lists/domain/price_list_exception.h"
#include "grpc/grpc_test_server.h"
#include "proto/pricelist.pb.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// The part of a gRPC method path before the method name, "/package.Service/". Canned replies,
// failures and recorded calls are all looked up by this prefix plus the method name, so a typo
// here would miss the client's calls.
const std::string kPath = "/pricelist.PriceListService/";

// Each test scripts the server's answer for a method path, calls the client over a real channel,
// then checks either the request the server recorded or the entity the client made from the
// answer.
class PriceListClientTest : public ::testing::Test {
 protected:
  PriceListClientTest()
      : client(std::make_shared<ApiClients>(server.channel(), InterceptorList{})) {}


  // A list answer with one entry that names both ids and one that names a product and leaves its
  // net price unset. The entry count is set by hand, as it is a field of its own in the message
  // and does not follow the entries.
  static pricelist::PriceListResponse listAnswer() {
    pricelist::PriceListResponse answer;
    auto* item = answer.mutable_price_list();
    item->set_id("L1");
    item->set_name("Aeropuerto");
    item->set_prices_include_tax(false);
    item->add_store_ids("st1");
    item->set_entry_count(2);
    auto* both = item->add_entries();  // both ids: a service entry
    both->set_product_id("p9");
    both->set_service_id("s1");
    both->set_unit_price_cents(119000);
    both->set_net_price_cents(100000);
    auto* product = item->add_entries();
    product->set_product_id("p1");
    product->set_unit_price_cents(500);
    return answer;
  }

  // The server must stay declared before the client: members are built in declaration order, and
  // the client's initializer already asks the server for its channel.
  GrpcTestServer server;
  PriceListGrpcDatasource client;
};

TEST_F(PriceListClientTest, SetItemsSendsGrossOrNetByTheListFlag) {
  server.reply(kPath + "SetPriceListItems", listAnswer());
  const QList<std::pair<PriceItemRef, int64_t>> prices{{PriceItemRef::product("p1"), 199000},
                                                      {PriceItemRef::service("s1"), 500000}};
  const QList<PriceItemRef> removes{PriceItemRef::service("s2"), PriceItemRef::product("p2")};
  // The same amounts go out under both flags, so only the field that carries them may differ. For
  // 199000, gross fills unit_price_cents and leaves net_price_cents at 0; net does the reverse.
  for (const bool gross : {true, false}) {
    SCOPED_TRACE(gross ? "gross" : "net");
    auto saved = client.setItems("L1", gross, removes, prices);
    ASSERT_FALSE(failureOf(saved));
    // Recorded calls pile up over the loop, so back() is the call of this round; front() would
    // read the gross request again in the net round.
    const auto request = server.callsTo(kPath + "SetPriceListItems").back().request<pricelist::SetPriceListItemsRequest>();
    EXPECT_EQ(request.price_list_id(), "L1");
    ASSERT_EQ(request.upserts_size(), 2);
    EXPECT_EQ(request.upserts(0).product_id(), "p1");
    // An unset proto3 string reads as "", so this shows that a product upsert leaves the service
    // id out. The service upsert below is checked the other way round.
    EXPECT_EQ(request.upserts(0).service_id(), "");
    EXPECT_EQ(request.upserts(0).unit_price_cents(), gross ? 199000 : 0);
    EXPECT_EQ(request.upserts(0).net_price_cents(), gross ? 0 : 199000);
    EXPECT_EQ(request.upserts(1).service_id(), "s1");
    EXPECT_EQ(request.upserts(1).product_id(), "");
    EXPECT_EQ(request.upserts(1).unit_price_cents(), gross ? 500000 : 0);
    EXPECT_EQ(request.upserts(1).net_price_cents(), gross ? 0 : 500000);
    // The client leaves active and updated_at at their proto defaults in an upsert.
    EXPECT_FALSE(request.upserts(0).active());
    EXPECT_EQ(request.upserts(0).updated_at(), "");
    // Removals keep the order they were given in, service first, and each fills just the id field
    // of its kind.
    ASSERT_EQ(request.removes_size(), 2);
    EXPECT_EQ(request.removes(0).service_id(), "s2");
    EXPECT_EQ(request.removes(1).product_id(), "p2");
    EXPECT_EQ(saved.result().id, "L1");
  }
}

TEST_F(PriceListClientTest, MapsTheListAnswer) {
  server.reply(kPath + "GetPriceList", listAnswer());
  auto got = client.getPriceList("L1");
  ASSERT_FALSE(failureOf(got));
  EXPECT_EQ(server.callsTo(kPath + "GetPriceList").front().request<pricelist::GetPriceListRequest>().id(), "L1");
  const PriceListEntity list = got.result();
  EXPECT_EQ(list.name, "Aeropuerto");
  EXPECT_FALSE(list.includeTax);
  EXPECT_EQ(list.storeIds, QStringList{"st1"});
  EXPECT_EQ(list.entryCount, 2);
  ASSERT_EQ(list.entries.size(), 2);
  // The amounts are the unit price and then the net price, both in cents. The extra parentheses
  // keep the macro from splitting the braced value at its commas.
  EXPECT_EQ(list.entries[0], (PriceListEntryEntity{PriceItemRef::service("s1"), 119000, 100000}));
  EXPECT_EQ(list.entries[1].ref, PriceItemRef::product("p1"));
}

TEST_F(PriceListClientTest, CreateUpdateAndItemPricesRequests) {
  // Create and update get the same canned list, named "Aeropuerto", whatever name is sent. That is
  // why the checks below read the recorded requests and not the returned lists.
  server.reply(kPath + "CreatePriceList", listAnswer());
  server.reply(kPath + "UpdatePriceList", listAnswer());
  pricelist::ListItemPricesResponse prices;
  auto* p = prices.add_prices();
  p->set_price_list_id("L1");
  p->set_price_list_name("Aeropuerto");
  p->add_store_ids("st1");
  p->set_unit_price_cents(119000);
  server.reply(kPath + "ListItemPrices", prices);
  ASSERT_FALSE(failureOf(client.createPriceList("Mayorista", false, {"st1", "st2"})));
  ASSERT_FALSE(failureOf(client.updatePriceList("L1", "Mayorista", true, {"st2"})));
  auto listed = client.listItemPrices(PriceItemRef::service("s1"));
  ASSERT_FALSE(failureOf(listed));
  const auto create = server.callsTo(kPath + "CreatePriceList").front().request<pricelist::CreatePriceListRequest>();
  EXPECT_EQ(create.name(), "Mayorista");
  EXPECT_FALSE(create.prices_include_tax());
  EXPECT_EQ(create.store_ids_size(), 2);
  const auto update = server.callsTo(kPath + "UpdatePriceList").front().request<pricelist::UpdatePriceListRequest>();
  EXPECT_EQ(update.id(), "L1");
  EXPECT_TRUE(update.prices_include_tax());
  const auto item = server.callsTo(kPath + "ListItemPrices").front().request<pricelist::ListItemPricesRequest>();
  EXPECT_EQ(item.service_id(), "s1");
  EXPECT_EQ(item.product_id(), "");
  EXPECT_EQ(listed.result(), (QList<ItemListPriceEntity>{{"L1", "Aeropuerto", {"st1"}, 119000}}));
}

// An entry whose time cannot be parsed is kept, with its time left empty: both entries arrive, and
// only the first has an updatedAt.
TEST_F(PriceListClientTest, SyncEntriesParseTheirTimes) {
  pricelist::GetPriceListSyncResponse answer;
  answer.set_price_list_id("L1");
  auto* e = answer.add_entries();
  e->set_product_id("p1");
  e->set_unit_price_cents(100);
  e->set_active(true);
  e->set_updated_at("2026-03-01T10:00:00Z");
  auto* bad = answer.add_entries();
  bad->set_service_id("s1");
  bad->set_updated_at("ayer");
  server.reply(kPath + "GetPriceListSync", answer);
  // Both arguments go into the request as they are; the last-updated time is passed on as text,
  // not parsed and formatted again.
  auto got = client.getPriceListSync("dev-1", "2026-01-01T00:00:00Z");
  ASSERT_FALSE(failureOf(got));
  const auto request = server.callsTo(kPath + "GetPriceListSync").front().request<pricelist::GetPriceListSyncRequest>();
  EXPECT_EQ(request.device_id(), "dev-1");
  EXPECT_EQ(request.last_updated_at(), "2026-01-01T00:00:00Z");
  ASSERT_EQ(got.result().entries.size(), 2);
  // Compared in UTC, so the result does not depend on the time zone of the machine running the
  // test.
  EXPECT_EQ(got.result().entries[0].updatedAt->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
  EXPECT_TRUE(got.result().entries[0].active);
  EXPECT_EQ(got.result().entries[1].itemId(), "s1");
  EXPECT_FALSE(got.result().entries[1].updatedAt.has_value());
}

// The server's own text is shown for INVALID_ARGUMENT and PERMISSION_DENIED. A timeout, a missing
// list and an unreachable server get a fixed text instead, so "slow", "no" and "down" must not
// reach the user.
TEST_F(PriceListClientTest, ErrorMapping) {
  struct Case {
    grpc::StatusCode code;
    std::string serverMessage;
    QString expected;
    CallFailure kind;
  };
  const Case cases[] = {
      {grpc::StatusCode::INVALID_ARGUMENT, "Nombre repetido", "Nombre repetido", CallFailure::InvalidArgument},
      // gRPC C++ cannot tell an empty status text from none: both get the fallback.
      {grpc::StatusCode::INVALID_ARGUMENT, "", "Lista de precios inválida.", CallFailure::InvalidArgument},
      {grpc::StatusCode::DEADLINE_EXCEEDED, "slow", "La solicitud tardó demasiado. Intenta de nuevo.", CallFailure::Timeout},
      {grpc::StatusCode::NOT_FOUND, "no", "La lista de precios ya no existe.", CallFailure::NotFound},
      {grpc::StatusCode::UNAVAILABLE, "down", "No se pudo conectar con el servidor.", CallFailure::Unavailable},
      {grpc::StatusCode::PERMISSION_DENIED, "Sin permiso", "Sin permiso", CallFailure::PermissionDenied},
      {grpc::StatusCode::INTERNAL, "", "Error desconocido.", CallFailure::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    // Each round sets a new failure for the same path, so the client's next call has to meet this
    // case's status and not the one before.
    server.fail(kPath + "GetPriceList", c.code, c.serverMessage);
    const auto failure = failureOf(client.getPriceList("L1"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), c.expected);
    // The exception keeps the numeric gRPC status beside the coarser kind: NOT_FOUND, for
    // instance, gives code 5 and CallFailure::NotFound.
    EXPECT_EQ(failure->code(), static_cast<int>(c.code));
    // The type is the same for every status, so a caller can catch one exception and tell the
    // cases apart by callFailure().
    EXPECT_TRUE(failure->is<PriceListException>());
    EXPECT_EQ(failure->callFailure(), c.kind);
  }
  // The other methods map the same way.
  server.fail(kPath + "DeletePriceList", grpc::StatusCode::UNAVAILABLE, "");
  // The failure is dereferenced without a check, so this line relies on the call having failed as
  // scripted just above.
  EXPECT_EQ(failureOf(client.deletePriceList("L1"))->callFailure(), CallFailure::Unavailable);
  server.fail(kPath + "ListPriceLists", grpc::StatusCode::NOT_FOUND, "");
  EXPECT_EQ(failureOf(client.listPriceLists())->message(), "La lista de precios ya no existe.");
}

}  // namespace
}  // namespace morvia::test
