#pragma once
// Requests of the customer calls whose values are not simply the caller's.
#include "proto/customer.pb.h"

#include <QtCore/QString>

namespace morvia::requests {

struct ListCustomersArgs {
  QString search{};
  int pageSize = 0;
  QString clientType{};  // empty for every type
};
// Always the first page: the customer pickers search instead of paging.
customer::ListCustomersRequest listCustomers(const ListCustomersArgs& args);

}  // namespace morvia::requests
