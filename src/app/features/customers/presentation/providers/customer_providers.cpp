/*
 * Wires the customer feature's objects together. The use case providers share one repository
 * provider, which is built on the gRPC datasource. bindCustomerLookups points two further
 * providers at this feature's services: the picker goes through the list use case, while the
 * lookup takes the database, the datasource and the clock directly.
 */
#include "features/customers/presentation/providers/customer_providers.h"

#include "core/providers/core_providers.h"
#include "database/database_providers.h"
#include "features/customers/data/customer_lookup.h"
#include "features/customers/data/customer_repository_impl.h"

namespace morvia {

namespace {
// UseCase must be constructible from the shared repository pointer. The lambda captures nothing
// and looks the repository up in the scope it is given, so each use case gets whatever repository
// that scope provides.
template <class UseCase>
Provider<UseCase> useCaseProvider(const char* name) {
  return Provider<UseCase>(
      [](Scope& scope) { return std::make_shared<UseCase>(scope.read(customerRepositoryProvider)); }, name);
}
}  // namespace

const Provider<CustomerRepository> customerRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<CustomerRepository> {
      return std::make_shared<CustomerRepositoryImpl>(scope.read(customerGrpcDatasourceProvider));
    },
    "customerRepositoryProvider"};
const Provider<ListCustomers> listCustomersProvider = useCaseProvider<ListCustomers>("listCustomersProvider");
const Provider<CreateCustomer> createCustomerUseCaseProvider =
    useCaseProvider<CreateCustomer>("createCustomerUseCaseProvider");
const Provider<UpdateCustomer> updateCustomerUseCaseProvider =
    useCaseProvider<UpdateCustomer>("updateCustomerUseCaseProvider");
const Provider<DeleteCustomer> deleteCustomerUseCaseProvider =
    useCaseProvider<DeleteCustomer>("deleteCustomerUseCaseProvider");

void bindCustomerLookups(Scope& scope) {
  // Both factories read from the scope handed to them, s, and capture nothing, so they keep no
  // reference to the scope being bound here.
  scope.overrideFactory(
      customerLookupServiceProvider,
      Provider<CustomerLookupService>::Factory([](Scope& s) -> std::shared_ptr<CustomerLookupService> {
        return std::make_shared<CustomerLookupServiceImpl>(
            s.read(db::appDatabaseProvider), s.read(customerGrpcDatasourceProvider), s.read(clockProvider));
      }));
  scope.overrideFactory(customerPickerSourceProvider,
                        Provider<CustomerPickerSource>::Factory([](Scope& s) -> std::shared_ptr<CustomerPickerSource> {
                          return std::make_shared<CustomerPickerSourceImpl>(s.read(listCustomersProvider));
                        }));
}

}  // namespace morvia
