#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/report.pb.h"

namespace morvia {

// The client of ReportService (package "report"); its methods are the report rows of api_methods.h.
class ReportServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_REPORT(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
