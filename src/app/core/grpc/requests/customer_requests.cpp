/*
 * Turns the search arguments into a request; the page size goes out as given, so an unset one is
 * sent as 0.
 */
#include "core/grpc/requests/customer_requests.h"

namespace morvia::requests {

customer::ListCustomersRequest listCustomers(const ListCustomersArgs& args) {
  customer::ListCustomersRequest r;
  r.set_search(args.search.toStdString());
  r.set_page(1);
  r.set_page_size(args.pageSize);
  r.set_client_type(args.clientType.toStdString());
  return r;
}

}  // namespace morvia::requests
