// The customer client against the gRPC test server on loopback: how answers are read,
// what goes on the wire, and which exception each refusal becomes.
#include "core/grpc/mapped_call.h"
#include "customers_fixture.h"
#include "features/customers/data/customer_exception.h"
#include "features/customers/data/customer_grpc_datasource.h"
#include "platform/ready_future.h"

#include <grpcpp/support/status.h>

namespace morvia::test {
namespace {

// Signs in before each test, because the requests are expected to carry the session token of the
// signed-in organisation.
class CustomerClientTest : public CustomersFixture {
 protected:
  void SetUp() override {
    CustomersFixture::SetUp();
    signIn();
  }
  std::shared_ptr<CustomerGrpcDatasource> client() { return scope.read(customerGrpcDatasourceProvider); }
};

// Calls the mapping directly on a message built by hand, so neither the server nor a session is
// needed.
TEST(CustomerMappingTest, EmptyTextsAreAbsentAndBadTimesAreDropped) {
  customer::CustomerItem item;
  item.set_id("c-1");
  item.set_client_type("company");
  item.set_rut("76543210-3");
  item.set_name("Comercial Andes");
  item.set_active(false);
  item.add_tags("VIP");
  item.add_tags("mayorista");
  // A word in place of a timestamp; the mapping has to go on and fill the other fields.
  item.set_updated_at("ayer");
  const CustomerEntity c = customerItemToEntity(item);
  EXPECT_TRUE(c.isCompany());
  EXPECT_FALSE(c.active);
  // None of these was set on the message. A proto3 string without presence reads as "" then, and
  // the mapping turns that into an empty optional.
  for (const auto* field : {&c.giro, &c.phone, &c.email, &c.note, &c.cityCode, &c.commune, &c.streetAddress,
                            &c.reference, &c.facebook, &c.twitter})
    EXPECT_FALSE(field->has_value());
  EXPECT_FALSE(c.updatedAt.has_value()) << "an update time that does not parse is absent, not a failure";
  EXPECT_EQ(c.tags, (QStringList{"VIP", "mayorista"})) << "the client keeps the server's tags as they are";

  // The same message is reused, so the id, RUT, name and tags from above are still in it and only
  // these four fields differ.
  item.set_giro("Ferretería");
  item.set_twitter("@andes");
  item.set_client_type("otro");
  item.set_updated_at("2026-03-08T12:00:00Z");
  const CustomerEntity d = customerItemToEntity(item);
  EXPECT_EQ(d.giro, QStringLiteral("Ferretería"));
  EXPECT_EQ(d.twitter, QStringLiteral("@andes"));
  EXPECT_FALSE(d.isCompany()) << "every type other than company counts as a person";
  ASSERT_TRUE(d.updatedAt.has_value());
  // Compared in UTC so that the time zone of the machine running the test does not matter.
  EXPECT_EQ(d.updatedAt->toUTC(), QDateTime(QDate(2026, 3, 8), QTime(12, 0), Qt::UTC));
}

TEST_F(CustomerClientTest, RequestsCarryEveryFieldAndOnlyTheFirstPage) {
  // One customer with a total of 120: the two numbers differ so that a total taken from the length
  // of the page would be caught.
  replyList({customerItem("c-1", "1-9", "Ana")}, 120);
  const CustomerPage page = await(client()->listCustomers(50, QStringLiteral(" ana "), std::nullopt));
  EXPECT_EQ(page.customers.size(), 1);
  EXPECT_EQ(page.total, 120) << "the count of all matches is kept beside the page";
  // The second call differs in every argument, which shows that size, search and type come from
  // the caller and are not fixed.
  await(client()->listCustomers(20, QStringLiteral("x"), QStringLiteral("company")));
  const auto lists = server.callsTo(kListCustomers);
  ASSERT_EQ(lists.size(), 2u);
  const auto first = lists[0].request<customer::ListCustomersRequest>();
  // The spaces around the search text survive: the client does not trim, so a caller that wants
  // trimmed text does it before calling.
  EXPECT_EQ(first.search(), " ana ");
  EXPECT_EQ(first.page(), 1);
  EXPECT_EQ(first.page_size(), 50);
  // No type filter travels as an empty string, the counterpart of the nullopt passed above.
  EXPECT_EQ(first.client_type(), "");
  EXPECT_EQ(lists[1].request<customer::ListCustomersRequest>().client_type(), "company");
  EXPECT_EQ(lists[0].header("x-session-token"), "token-org-1") << "calls go through the interceptor";

  echoSaves();
  // Only three fields are filled. The absent texts must go out as "" and the type falls back to
  // "person", as the checks below show.
  CustomerFields fields;
  fields.rut = QStringLiteral("1-9");
  fields.name = QStringLiteral("Ana");
  fields.tags = {QStringLiteral("vip")};
  const CustomerEntity created = await(client()->createCustomer(fields));
  EXPECT_EQ(created.id, QStringLiteral("new-1"));
  const auto create = server.callsTo(kCreateCustomer).at(0).request<customer::CreateCustomerRequest>();
  EXPECT_EQ(create.giro(), "");
  EXPECT_EQ(create.phone(), "");
  EXPECT_EQ(create.city_code(), "");
  EXPECT_EQ(create.client_type(), "person");
  ASSERT_EQ(create.tags_size(), 1);

  // The last argument is the active flag. It is false here because false is also the proto3
  // default, and the edit form's test covers the same value from the switch.
  await(client()->updateCustomer(QStringLiteral("c-9"), fields, false));
  const auto update = server.callsTo(kUpdateCustomer).at(0).request<customer::UpdateCustomerRequest>();
  EXPECT_EQ(update.id(), "c-9");
  EXPECT_FALSE(update.active());

  // The reply has to be in place before the call, which is awaited right after.
  server.reply(kDeleteCustomer, customer::DeleteCustomerResponse());
  await(client()->deleteCustomer(QStringLiteral("c-9")));
  EXPECT_EQ(server.callsTo(kDeleteCustomer).at(0).request<customer::DeleteCustomerRequest>().id(), "c-9");
}

TEST_F(CustomerClientTest, EachRefusalBecomesItsCustomerException) {
  // Each row gives the status, the server's text, the message the user should see and a check of
  // the failure's kind. A timeout, a missing customer and an unreachable server have fixed
  // messages, so "no existe" and "down" are replaced. ALREADY_EXISTS and PERMISSION_DENIED show
  // the server's text, and an ALREADY_EXISTS without one falls back to "Conflicto al guardar.".
  // INTERNAL without text shows its number, 13.
  const struct {
    grpc::StatusCode code;
    const char* server;
    const char* message;
    // A plain function pointer is enough because the lambdas in the rows capture nothing.
    bool (*kind)(const Failure&);
  } cases[] = {
      {grpc::DEADLINE_EXCEEDED, "", "La solicitud tardó demasiado. Intenta de nuevo.",
       [](const Failure& f) { return f.callFailure() == CallFailure::Timeout; }},
      {grpc::NOT_FOUND, "no existe", "Cliente no encontrado.",
       [](const Failure& f) { return f.callFailure() == CallFailure::NotFound; }},
      {grpc::ALREADY_EXISTS, "Ya existe un cliente con ese RUT", "Ya existe un cliente con ese RUT",
       [](const Failure& f) { return f.callFailure() == CallFailure::AlreadyExists; }},
      {grpc::ALREADY_EXISTS, "", "Conflicto al guardar.",
       [](const Failure& f) { return f.callFailure() == CallFailure::AlreadyExists; }},
      {grpc::UNAVAILABLE, "down", "No se pudo conectar con el servidor.",
       [](const Failure& f) { return f.callFailure() == CallFailure::Unavailable; }},
      {grpc::PERMISSION_DENIED, "Sin permiso", "Sin permiso",
       [](const Failure& f) { return f.callFailure() == CallFailure::PermissionDenied; }},
      {grpc::INTERNAL, "", "Error desconocido (13)", [](const Failure& f) { return f.callFailure() == CallFailure::Other; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Sets the answer of the same method anew in each round, so a round sees only its own status.
    server.fail(kListCustomers, c.code, c.server);
    const auto failure = failureOf(client()->listCustomers(50, QString(), std::nullopt));
    // ASSERT rather than EXPECT, since the lines below dereference the failure.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
    EXPECT_TRUE(failure->is<CustomerException>());
    EXPECT_TRUE(c.kind(*failure));
    // The numeric gRPC status is kept beside the mapped kind, for example 6 for ALREADY_EXISTS.
    EXPECT_EQ(failure->code(), int(c.code));
  }
}

TEST(CustomerFailureTest, AFailureThatIsNotGrpcPassesUnchanged) {
  // The future has already failed with a plain Failure that carries no gRPC status. The error
  // mapper must let it through as it is instead of wrapping it in a CustomerException; the
  // identity function at the end has no value to work on.
  const auto failure = failureOf(
      mappedCall(failedFuture<int>(std::make_exception_ptr(Failure(QStringLiteral("disco lleno")))),
                 &throwCustomerFailureFor, [](int value) { return value; }));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->message(), QStringLiteral("disco lleno"));
  EXPECT_FALSE(failure->is<CustomerException>());
}

}  // namespace
}  // namespace morvia::test
