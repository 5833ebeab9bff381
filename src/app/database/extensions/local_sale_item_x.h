#pragma once
#include "database/tables/schema.h"

namespace morvia::db {

// The display name of a sale line: the product name, or for a service line (a
// non-empty service id) the service name, empty when it has none.
inline QString itemName(const LocalSaleItem& item) {
  if (!item.serviceId || item.serviceId->isEmpty()) return item.productName;
  return item.serviceName.value_or(QString());
}

}  // namespace morvia::db
