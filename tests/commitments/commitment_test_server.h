#pragma once
// The loopback test server for the commitment service, and calls held open so a test
// answers them in the order it chooses.
#include "core/session/api_clients.h"
#include "features/commitments/data/commitment_grpc_datasource.h"
#include "grpc/grpc_test_server.h"
#include "proto/commitment.pb.h"
#include "test_helpers.h"

#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace morvia::test {

inline const std::string kCommitmentPath = "/commitment.CommitmentService/";

// Keeps every call to a path open until the test answers it.
class HeldCalls {
 public:
  HeldCalls(GrpcTestServer& server, const std::string& path) {
    server.handle(path, [this](const std::shared_ptr<ServerCall>& call) {
      std::lock_guard lock(mutex_);
      calls_.push_back(call);
    });
  }
  // Waits (turning the event loop) until `n` calls have arrived.
  bool arrived(size_t n) {
    return waitUntil([&] {
      std::lock_guard lock(mutex_);
      return calls_.size() >= n;
    });
  }
  std::shared_ptr<ServerCall> at(size_t i) {
    std::lock_guard lock(mutex_);
    return calls_.at(i);
  }
  // The call, not yet answered, whose request T has `value` in the field `field`
  // (separate calls may reach the server in any order).
  template <class T>
  std::shared_ptr<ServerCall> find(const std::string& (T::*field)() const, const std::string& value) {
    std::lock_guard lock(mutex_);
    for (const auto& call : calls_) {
      if (answered_.count(call.get()) == 0 && (call->received().template request<T>().*field)() == value) {
        answered_.insert(call.get());
        return call;
      }
    }
    ADD_FAILURE() << "no open call asks for " << value;
    return nullptr;
  }
  static void answer(const std::shared_ptr<ServerCall>& call, const google::protobuf::MessageLite& response) {
    if (!call) return;
    call->write(response);
    call->finish();
  }
  static void fail(const std::shared_ptr<ServerCall>& call, grpc::StatusCode code, const std::string& message) {
    if (call) call->finish(grpc::Status(code, message));
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<ServerCall>> calls_;
  std::set<ServerCall*> answered_;
};

inline commitment::CalendarEntry wireEntry(const std::string& kind, const std::string& date, const std::string& title,
                                           bool overdue = false) {
  commitment::CalendarEntry e;
  e.set_kind(kind);
  e.set_date(date);
  e.set_title(title);
  e.set_overdue(overdue);
  return e;
}

}  // namespace morvia::test
