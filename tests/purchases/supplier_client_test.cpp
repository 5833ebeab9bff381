// The supplier client and the picker lists against the loopback test server.
#include "core/session/api_clients.h"
#include "features/purchases/data/supplier_grpc_datasource.h"
#include "features/purchases/presentation/providers/purchase_providers.h"
#include "grpc/grpc_test_server.h"
#include "purchase_messages.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Service prefix of the full gRPC method path: with "ListSuppliers" added it gives
// "/supplier.SupplierService/ListSuppliers". The same string sets the answer and finds the
// recorded calls, so both must be spelled alike.
const std::string kSupplierPath = "/supplier.SupplierService/";

// GoogleTest builds a new fixture for each test, so answers set on the server and calls it
// recorded never carry over. The members depend on each other in declaration order: the channel
// comes from the server, and the datasource is built on the shared clients. Reordering them would
// use a member before it is constructed.
class SupplierClientTest : public ::testing::Test {
 protected:
  GrpcTestServer server;
  std::shared_ptr<ApiClients> clients = std::make_shared<ApiClients>(server.channel(), InterceptorList{});
  SupplierGrpcDatasource client{clients};
};

TEST_F(SupplierClientTest, ListAndMapping) {
  supplier::ListSuppliersResponse answer;
  // The first supplier has all its optional texts filled and the second none, so one answer covers
  // both sides of the mapping.
  auto* full = answer.add_suppliers();
  *full = supplierItem("s1", "Distribuidora Sur");
  full->set_tax_id("76.543.210-9");
  full->set_contact("Ana");
  full->set_email("ana@sur.cl");
  full->set_phone("+56 9 1234");
  full->set_address("Av. Uno 1");
  *answer.add_suppliers() = supplierItem("s2", "Lácteos", false);
  // Larger than the two suppliers in the answer, so the total checked below must come from the
  // server's field and not from the length of the list.
  answer.set_total(120);
  server.reply(kSupplierPath + "ListSuppliers", answer);

  auto listed = client.listSuppliers(50, "sur");
  ASSERT_FALSE(failureOf(listed));
  const auto request = server.callsTo(kSupplierPath + "ListSuppliers").back().request<supplier::ListSuppliersRequest>();
  EXPECT_EQ(request.search(), "sur");
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.page_size(), 50);
  EXPECT_EQ(listed.result().total, 120);
  ASSERT_EQ(listed.result().suppliers.size(), 2);
  EXPECT_EQ(listed.result().suppliers[0],
            (SupplierEntity{"s1", "Distribuidora Sur", QString("76.543.210-9"), QString("Ana"), QString("ana@sur.cl"),
                            QString("+56 9 1234"), QString("Av. Uno 1"), true}));
  // A protobuf text left unset reads as an empty string; the entity must hold nullopt for it, not
  // an empty text.
  EXPECT_EQ(listed.result().suppliers[1],
            (SupplierEntity{"s2", "Lácteos", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false}));
}

TEST_F(SupplierClientTest, WritesSendAbsentTextsEmpty) {
  supplier::SupplierResponse answer;
  *answer.mutable_supplier() = supplierItem("s9", "Nuevo");
  server.reply(kSupplierPath + "CreateSupplier", answer);
  server.reply(kSupplierPath + "UpdateSupplier", answer);
  server.reply(kSupplierPath + "DeleteSupplier", supplier::DeleteSupplierResponse());
  // Only the tax id is given. The writes map the other way from the list: a nullopt goes out as an
  // empty text.
  const SupplierFields sparse{"Nuevo", QString("76543210-9"), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  auto created = client.createSupplier(sparse);
  ASSERT_FALSE(failureOf(created));
  EXPECT_EQ(created.result().id, "s9");
  const auto c = server.callsTo(kSupplierPath + "CreateSupplier").back().request<supplier::CreateSupplierRequest>();
  EXPECT_EQ(c.name(), "Nuevo");
  EXPECT_EQ(c.tax_id(), "76543210-9");
  EXPECT_EQ(c.contact(), "");
  EXPECT_EQ(c.email(), "");
  EXPECT_EQ(c.address(), "");

  ASSERT_FALSE(failureOf(client.updateSupplier("s9", sparse, false)));
  const auto u = server.callsTo(kSupplierPath + "UpdateSupplier").back().request<supplier::UpdateSupplierRequest>();
  EXPECT_EQ(u.id(), "s9");
  EXPECT_FALSE(u.active());
  EXPECT_EQ(u.phone(), "");
  ASSERT_FALSE(failureOf(client.deleteSupplier("s9")));
  EXPECT_EQ(server.callsTo(kSupplierPath + "DeleteSupplier").back().request<supplier::DeleteSupplierRequest>().id(), "s9");
}

TEST_F(SupplierClientTest, RefusalsBecomeSupplierExceptions) {
  struct Case {
    grpc::StatusCode code;
    std::string serverMessage;
    QString expected;
  };
  // The status picks the words. NOT_FOUND keeps its own text even though the server sent "x",
  // INVALID_ARGUMENT shows the server's message, and INTERNAL falls to the generic text with its
  // gRPC code, 13.
  const Case cases[] = {
      {grpc::StatusCode::DEADLINE_EXCEEDED, "", "La solicitud tardó demasiado. Intenta de nuevo."},
      {grpc::StatusCode::NOT_FOUND, "x", "Proveedor no encontrado."},
      {grpc::StatusCode::ALREADY_EXISTS, "", "Conflicto al guardar."},
      {grpc::StatusCode::UNAVAILABLE, "", "No se pudo conectar con el servidor."},
      {grpc::StatusCode::INTERNAL, "", "Error desconocido (13)"},
      {grpc::StatusCode::INVALID_ARGUMENT, "RUT repetido", "RUT repetido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    server.fail(kSupplierPath + "CreateSupplier", c.code, c.serverMessage);
    const auto failure = failureOf(client.createSupplier(SupplierFields{"X"}));
    // Stops the test here when the call did not fail, since the next lines dereference the
    // failure.
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is<SupplierException>());
    EXPECT_EQ(failure->message(), c.expected);
  }
}

// The editor's picker: the first 200 suppliers with an empty search, kept once read, read
// again after a failure and after a write.
TEST_F(SupplierClientTest, PickerListKeepsItsListButNotAFailure) {
  Scope scope;
  // The provider then reads through the fixture's clients, so its calls reach the same test server
  // and can be counted.
  scope.overrideValue(apiClientsProvider, clients);
  server.fail(kSupplierPath + "ListSuppliers", grpc::StatusCode::UNAVAILABLE, "");
  auto picker = scope.read(suppliersForPickerProvider, QStringLiteral("org-1"));
  picker->ensureLoaded();
  ASSERT_TRUE(waitUntil([&] { return picker->state().hasError(); }));
  const auto request = server.callsTo(kSupplierPath + "ListSuppliers").back().request<supplier::ListSuppliersRequest>();
  EXPECT_EQ(request.page_size(), 200);
  EXPECT_EQ(request.search(), "");

  supplier::ListSuppliersResponse answer;
  *answer.add_suppliers() = supplierItem("s1", "Sur");
  server.reply(kSupplierPath + "ListSuppliers", answer);
  // The same call that does nothing on a loaded list must ask again here, because the last state
  // is an error.
  picker->ensureLoaded();
  // Having a value is not enough to know the read ended: during a reload the old list stays in the
  // state while it loads.
  ASSERT_TRUE(waitUntil([&] { return picker->state().hasValue() && !picker->state().isLoading(); }));
  EXPECT_EQ(picker->state().value().size(), 1);
  picker->ensureLoaded();
  EXPECT_FALSE(picker->state().isLoading()) << "a loaded list is kept";
  // One call failed and one succeeded; the third ensureLoaded added none.
  EXPECT_EQ(server.callsTo(kSupplierPath + "ListSuppliers").size(), 2u);

  *answer.add_suppliers() = supplierItem("s2", "Norte");
  // Set before the reload, so the new read finds two suppliers where the kept list has one.
  server.reply(kSupplierPath + "ListSuppliers", answer);
  picker->reload();
  EXPECT_EQ(picker->state().value().size(), 1) << "the list stays while it is read again";
  ASSERT_TRUE(waitUntil([&] { return !picker->state().isLoading(); }));
  EXPECT_EQ(picker->state().value().size(), 2);
  // Compares the provider objects themselves: another organisation id must give another instance,
  // not the same list refilled.
  EXPECT_NE(scope.read(suppliersForPickerProvider, QStringLiteral("org-2")), picker) << "one list per organisation";
}

}  // namespace
}  // namespace morvia::test
