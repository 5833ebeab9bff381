/*
 * Sends the customer operations to the server and converts between its messages and the app's
 * values. Each method builds a request, sends it through a service client made for the call, and
 * leaves the answer to mappedCall, with throwCustomerFailureFor for failures and a converter where
 * a result is expected. Create and update share fillFields for the way out; every customer that
 * comes back, alone or in a list, goes through customerItemToEntity.
 */
#include "features/customers/data/customer_grpc_datasource.h"

#include "core/grpc/clients/customer_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "core/grpc/requests/customer_requests.h"
#include "core/session/api_clients.h"
#include "core/utils/server_time.h"
#include "core/utils/wire_text.h"
#include "features/customers/data/customer_exception.h"
#include "platform/background_pool.h"

namespace morvia {

namespace {

QString text(const std::string& s) { return cappedFromWire(s); }
// An empty wire text stands for an absent value, so the two cannot be told apart after a round
// trip: a note of "" is sent as "", as is an absent one, and "" is read back as none.
std::optional<QString> optionalText(const std::string& s) {
  return s.empty() ? std::nullopt : std::optional<QString>(text(s));
}
std::string bytes(const std::optional<QString>& s) { return s ? s->toStdString() : std::string(); }

QList<CustomerEntity> customersOf(const customer::ListCustomersResponse& answer) {
  return mappedList<CustomerEntity>(answer.customers(), customerItemToEntity);
}

// A template because the create and update requests are separate message classes whose setters
// have the same names.
template <class Request>
void fillFields(const CustomerFields& f, Request& request) {
  request.set_client_type(f.clientType.toStdString());
  request.set_rut(f.rut.toStdString());
  request.set_name(f.name.toStdString());
  request.set_giro(bytes(f.giro));
  request.set_phone(bytes(f.phone));
  request.set_email(bytes(f.email));
  request.set_note(bytes(f.note));
  request.set_city_code(bytes(f.cityCode));
  request.set_commune(bytes(f.commune));
  request.set_street_address(bytes(f.streetAddress));
  request.set_reference(bytes(f.reference));
  request.set_facebook(bytes(f.facebook));
  request.set_twitter(bytes(f.twitter));
  // add_tags appends, so the request must come in without tags; filling one request twice would
  // send each tag twice.
  for (const QString& tag : f.tags) request.add_tags(tag.toStdString());
}

CustomerEntity customerOf(const customer::CustomerResponse& answer) { return customerItemToEntity(answer.customer()); }

}  // namespace

CustomerEntity customerItemToEntity(const customer::CustomerItem& item) {
  CustomerEntity c;
  c.id = text(item.id());
  c.orgId = text(item.org_id());
  c.clientType = text(item.client_type());
  c.rut = text(item.rut());
  c.name = text(item.name());
  c.giro = optionalText(item.giro());
  c.phone = optionalText(item.phone());
  c.email = optionalText(item.email());
  c.note = optionalText(item.note());
  c.cityCode = optionalText(item.city_code());
  c.commune = optionalText(item.commune());
  c.streetAddress = optionalText(item.street_address());
  c.reference = optionalText(item.reference());
  c.facebook = optionalText(item.facebook());
  c.twitter = optionalText(item.twitter());
  c.active = item.active();
  for (const auto& tag : item.tags()) c.tags.append(text(tag));
  if (!item.updated_at().empty()) {
    const QDateTime at = fromServerTime(text(item.updated_at()));
    if (at.isValid()) c.updatedAt = at;
  }
  return c;
}

Future<CustomerPage> CustomerGrpcDatasource::listCustomers(int pageSize, const QString& search,
                                                            const std::optional<QString>& clientType) const {
  const auto request = requests::listCustomers({search, pageSize, clientType.value_or(QString())});
  // The converter uses the answer alone and captures nothing, so it does not depend on this object
  // when it runs on the background pool passed as the last argument.
  return mappedCall(clients_->make<CustomerServiceClient>().listCustomers(request), &throwCustomerFailureFor,
                    [](const customer::ListCustomersResponse& answer) {
                      auto customers = customersOf(answer);
                      // The size is taken before the list is moved into the page; after the move
                      // it could no longer be relied on.
                      const auto total = listedCount(answer.total(), customers.size());
                      return CustomerPage{std::move(customers), total};
                    }, backgroundPool());
}

Future<CustomerEntity> CustomerGrpcDatasource::createCustomer(const CustomerFields& fields) const {
  customer::CreateCustomerRequest request;
  fillFields(fields, request);
  return mappedCall(clients_->make<CustomerServiceClient>().createCustomer(request), &throwCustomerFailureFor, &customerOf);
}

// Every field is sent, changed or not, so the caller passes the whole customer: a text left absent
// goes out as an empty one.
Future<CustomerEntity> CustomerGrpcDatasource::updateCustomer(const QString& id, const CustomerFields& fields,
                                                               bool active) const {
  customer::UpdateCustomerRequest request;
  request.set_id(id.toStdString());
  fillFields(fields, request);
  request.set_active(active);
  return mappedCall(clients_->make<CustomerServiceClient>().updateCustomer(request), &throwCustomerFailureFor, &customerOf);
}

Future<void> CustomerGrpcDatasource::deleteCustomer(const QString& id) const {
  customer::DeleteCustomerRequest request;
  request.set_id(id.toStdString());
  // Without a converter the future carries no value, only success or failure.
  return mappedCall(clients_->make<CustomerServiceClient>().deleteCustomer(request), &throwCustomerFailureFor);
}

const Provider<CustomerGrpcDatasource> customerGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<CustomerGrpcDatasource>(scope.read(apiClientsProvider)); },
    "customerGrpcDatasourceProvider"};

}  // namespace morvia
