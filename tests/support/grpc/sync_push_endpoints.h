#pragma once
// Server sides of the upload and the change stream for the loopback test server.
//   SaleStore: CreateSale as the real server keeps it: a new local id is stored and
//     answered with a fresh server id, a local id it already holds is refused with 6.
//     A call can be made to fail with a status, or to lose its answer after storing.
//   WatchEndpoint: WatchChanges calls kept open so a test can send events and end them;
//     AckTask answered and recorded.
#include "grpc/grpc_test_server.h"

#include <grpcpp/support/status.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace morvia::sale {
class CreateSaleRequest;
}
namespace morvia::sync {
class SyncEvent;
}

namespace morvia::test {

class SaleStore {
 public:
  static const std::string kPath;

  explicit SaleStore(GrpcTestServer& server);

  // The n-th CreateSale call (1-based) fails with `code` without storing anything.
  void failCall(int n, grpc::StatusCode code, const std::string& message = {});
  // The n-th CreateSale call stores the sale, then the answer is lost on the way: the
  // client sees status 14.
  void dropAnswerOf(int n);

  int calls() const;
  // The local ids stored, in the order they were stored.
  std::vector<std::string> storedIds() const;
  // The stored request of a local id (an empty request when none).
  sale::CreateSaleRequest stored(const std::string& localId) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class WatchEndpoint {
 public:
  static const std::string kWatchPath;
  static const std::string kAckPath;

  explicit WatchEndpoint(GrpcTestServer& server);

  // The WatchChanges calls opened so far (finished ones included), in order.
  std::vector<std::shared_ptr<ServerCall>> streams() const;
  int streamCount() const;
  // The newest call, or null.
  std::shared_ptr<ServerCall> latest() const;
  // Sends one event on the newest call.
  void send(const sync::SyncEvent& event) const;
  // Ends the newest call with this status.
  void end(const grpc::Status& status = grpc::Status::OK) const;
  // Task ids acknowledged so far, in order.
  std::vector<long long> acknowledged() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace morvia::test
