#pragma once
// The customer register's providers: the repository and its use cases, and the lookup
// and picker services that the sale and the tax documents read.
#include "core/providers/scope.h"
#include "features/customers/domain/customer_repository.h"

namespace morvia {

extern const Provider<CustomerRepository> customerRepositoryProvider;
extern const Provider<ListCustomers> listCustomersProvider;
extern const Provider<CreateCustomer> createCustomerUseCaseProvider;
extern const Provider<UpdateCustomer> updateCustomerUseCaseProvider;
extern const Provider<DeleteCustomer> deleteCustomerUseCaseProvider;

// Binds the customer lookup and the customer picker's source that the shared widgets
// read (domain/lookup_sources.h) to this feature's services.
void bindCustomerLookups(Scope& scope);

}  // namespace morvia
