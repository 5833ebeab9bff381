#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/category.pb.h"

namespace morvia {

// The client of CategoryService (package "category"); its methods are the category rows of api_methods.h.
class CategoryServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_CATEGORY(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
