/*
 * Registers handlers on the test server that play the receiving side of sale uploads and of the
 * change stream. Each class keeps its data in a State held by shared pointer, which the handlers
 * capture too, so they keep working after the SaleStore or WatchEndpoint object is gone. Handlers
 * run on gRPC threads while the test reads or scripts results, so each access to a State takes its
 * mutex.
 */
#include "grpc/sync_push_endpoints.h"

#include "proto/sale.pb.h"
#include "proto/sync.pb.h"

namespace morvia::test {

const std::string SaleStore::kPath = "/sale.SaleService/CreateSale";
const std::string WatchEndpoint::kWatchPath = "/sync.SyncService/WatchChanges";
const std::string WatchEndpoint::kAckPath = "/sync.SyncService/AckTask";

struct SaleStore::State {
  mutable std::mutex mutex;
  // Counts each call that arrives, including failed and refused ones; failures and dropped are
  // keyed by this number.
  int calls = 0;
  std::map<int, grpc::Status> failures;
  std::set<int> dropped;
  std::vector<std::string> order;
  std::map<std::string, sale::CreateSaleRequest> sales;
};

SaleStore::SaleStore(GrpcTestServer& server) : state_(std::make_shared<State>()) {
  server.handle(kPath, [state = state_](const std::shared_ptr<ServerCall>& call) {
    const auto request = call->received().request<sale::CreateSaleRequest>();
    std::unique_lock lock(state->mutex);
    const int n = ++state->calls;
    // Checked before anything is stored, so a scripted failure wins over a dropped answer for the
    // same call, and a retry can still store the sale.
    if (auto failure = state->failures.find(n); failure != state->failures.end()) {
      const grpc::Status status = failure->second;
      // The status is copied first, so the lock can be released before answering.
      lock.unlock();
      call->finish(status);
      return;
    }
    if (state->sales.count(request.local_id())) {
      lock.unlock();
      call->finish(grpc::Status(grpc::StatusCode::ALREADY_EXISTS, "sale already registered"));
      return;
    }
    // Stored before the drop is applied: if call 1 loses its answer, a retry with the same local
    // id as call 2 gets ALREADY_EXISTS.
    state->sales[request.local_id()] = request;
    state->order.push_back(request.local_id());
    // Counts stored sales, not calls, so refused or failed calls leave no gap: srv-1, srv-2.
    const std::string id = "srv-" + std::to_string(state->order.size());
    const bool drop = state->dropped.count(n) > 0;
    lock.unlock();
    if (drop) {
      call->finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, "connection reset"));
      return;
    }
    sale::CreateSaleResponse response;
    response.set_id(id);
    call->write(response);
    call->finish();
  });
}

void SaleStore::failCall(int n, grpc::StatusCode code, const std::string& message) {
  std::lock_guard lock(state_->mutex);
  state_->failures[n] = grpc::Status(code, message);
}

void SaleStore::dropAnswerOf(int n) {
  std::lock_guard lock(state_->mutex);
  state_->dropped.insert(n);
}

int SaleStore::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

std::vector<std::string> SaleStore::storedIds() const {
  std::lock_guard lock(state_->mutex);
  return state_->order;
}

sale::CreateSaleRequest SaleStore::stored(const std::string& localId) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->sales.find(localId);
  return it == state_->sales.end() ? sale::CreateSaleRequest() : it->second;
}

struct WatchEndpoint::State {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<ServerCall>> streams;
  std::vector<long long> acks;
};

WatchEndpoint::WatchEndpoint(GrpcTestServer& server) : state_(std::make_shared<State>()) {
  server.handle(kWatchPath, [state = state_](const std::shared_ptr<ServerCall>& call) {
    std::lock_guard lock(state->mutex);
    // Returning without finish() leaves the call open, and the stored pointer lets the test write
    // to it later.
    state->streams.push_back(call);
  });
  server.handle(kAckPath, [state = state_](const std::shared_ptr<ServerCall>& call) {
    const auto request = call->received().request<sync::AckTaskRequest>();
    {
      std::lock_guard lock(state->mutex);
      state->acks.push_back(request.task_id());
    }
    sync::AckTaskResponse response;
    response.set_ok(true);
    call->write(response);
    call->finish();
  });
}

std::vector<std::shared_ptr<ServerCall>> WatchEndpoint::streams() const {
  std::lock_guard lock(state_->mutex);
  return state_->streams;
}

int WatchEndpoint::streamCount() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->streams.size());
}

std::shared_ptr<ServerCall> WatchEndpoint::latest() const {
  std::lock_guard lock(state_->mutex);
  return state_->streams.empty() ? nullptr : state_->streams.back();
}

// Does nothing when no stream has been opened yet. latest() releases the lock before the write.
void WatchEndpoint::send(const sync::SyncEvent& event) const {
  if (auto call = latest()) call->write(event);
}

// The ended call stays in the list, so latest() still returns it until a client opens another.
void WatchEndpoint::end(const grpc::Status& status) const {
  if (auto call = latest()) call->finish(status);
}

std::vector<long long> WatchEndpoint::acknowledged() const {
  std::lock_guard lock(state_->mutex);
  return state_->acks;
}

}  // namespace morvia::test
