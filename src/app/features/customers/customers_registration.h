#pragma once
// Customers: the lookup by RUT, the customer picker's source and the quick creation
// sheet that the sale and the tax documents use; the pages "CustomersPage" and
// "CustomerFormPage" (a new customer on its own route).

namespace morvia {

class PageRegistry;
class Scope;

void registerCustomersFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
