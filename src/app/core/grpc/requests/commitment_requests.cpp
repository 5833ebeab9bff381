/*
 * Builds the two list requests as plain value messages with a fixed first page, so commitment 201
 * or payable 51 cannot be reached through them.
 */
#include "core/grpc/requests/commitment_requests.h"

namespace morvia::requests {

commitment::ListCommitmentsRequest listCommitments() {
  commitment::ListCommitmentsRequest r;
  r.set_search(std::string());
  r.set_page(1);
  r.set_page_size(200);
  return r;
}

commitment::ListPayablesRequest listPayables(const QString& status) {
  commitment::ListPayablesRequest r;
  r.set_status(status.toStdString());
  r.set_from(std::string());
  r.set_to(std::string());
  r.set_page(1);
  r.set_page_size(50);
  return r;
}

}  // namespace morvia::requests
