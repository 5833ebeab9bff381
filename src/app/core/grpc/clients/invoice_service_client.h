#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/invoice.pb.h"

namespace morvia {

// The client of InvoiceService (package "invoice"); its methods are the invoice rows of api_methods.h.
class InvoiceServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_INVOICE(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
