#pragma once
#include "core/grpc/grpc_channel_factory.h"

#include <QtCore/QString>

#include <google/protobuf/message_lite.h>
#include <grpcpp/support/status.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace grpc {
class Server;
class CallbackGenericService;
}  // namespace grpc

namespace morvia {
class ClientChannel;
class Clock;
}  // namespace morvia

namespace morvia::test {

// What the server received in one call: the path, the client's metadata, the peer
// address (one per connection) and every request message as raw bytes.
struct ReceivedCall {
  std::string path;
  std::multimap<std::string, std::string> metadata;
  std::string peer;
  std::vector<std::string> requests;

  // The value of a metadata key, or none.
  std::optional<std::string> header(const std::string& key) const;
  // The first request decoded as T (an empty T when there is none).
  template <class T>
  T request() const {
    T message;
    if (!requests.empty()) message.ParseFromString(requests.front());
    return message;
  }
};

// One open call on the server side, handed to a handler once the client has half-closed.
// Thread-safe: a test may keep it and write or finish later. Responses go out in order;
// finish() waits for the pending writes. A call left open ends when the client cancels
// it or the server stops.
class ServerCall {
 public:
  virtual ~ServerCall() = default;
  virtual const ReceivedCall& received() const = 0;
  virtual void writeBytes(std::string bytes) = 0;
  virtual void finish(const grpc::Status& status = grpc::Status::OK) = 0;
  virtual bool isCancelled() const = 0;

  void write(const google::protobuf::MessageLite& message) { writeBytes(message.SerializeAsString()); }
};

using CallHandler = std::function<void(const std::shared_ptr<ServerCall>&)>;

// An in-process gRPC server on loopback that answers any path with the handler a test
// registers for it (unknown paths: status 12). By default it speaks TLS with a
// certificate made at test time. It lets clients ping every 10 s without calls, so the
// sync channel's keep-alive is accepted.
class GrpcTestServer {
 public:
  enum class Security { Tls, Plaintext };

  explicit GrpcTestServer(Security security = Security::Tls);
  ~GrpcTestServer();
  GrpcTestServer(const GrpcTestServer&) = delete;
  GrpcTestServer& operator=(const GrpcTestServer&) = delete;

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1"; }
  bool usesTls() const { return security_ == Security::Tls; }
  // A PEM file of the authority that signed the server's certificate (TLS only).
  QString caFile() const;

  // Settings for a client channel to this server; with TLS it trusts caFile() as well.
  ChannelSettings channelSettings() const;
  // A channel holder for this server (no connection age limit unless given).
  std::shared_ptr<ClientChannel> channel(std::shared_ptr<Clock> clock = {}, std::optional<qint64> maxAgeMs = {}) const;

  // Handlers run on gRPC threads; registering again replaces the path's handler.
  void handle(const std::string& path, CallHandler handler);
  // The handler of every path that has none of its own.
  void handleOthers(CallHandler handler);
  // Every call to `path` gets `response`.
  void reply(const std::string& path, const google::protobuf::MessageLite& response);
  // Every call to `path` is answered by `respond` from its decoded request.
  template <class Request, class Response>
  void onUnary(const std::string& path, std::function<Response(const Request&, const ReceivedCall&)> respond) {
    handle(path, [respond = std::move(respond)](const std::shared_ptr<ServerCall>& call) {
      call->write(respond(call->received().template request<Request>(), call->received()));
      call->finish();
    });
  }
  // Every call to `path` fails with this status.
  void fail(const std::string& path, grpc::StatusCode code, const std::string& message);
  // Calls to `path` are never answered; they end when the client gives up.
  void hold(const std::string& path);

  // Stops listening, as a server that went down: open calls are cancelled, new ones are
  // refused. start() listens again on the same port, with the same handlers.
  void stop();
  void start();

  // The calls received so far, in order of arrival (recorded before their handler runs).
  std::vector<ReceivedCall> calls() const;
  std::vector<ReceivedCall> callsTo(const std::string& path) const;
  // Calls whose handler has not finished them yet (held or still streaming).
  std::vector<std::shared_ptr<ServerCall>> openCalls() const;

  // Roles, as the central server holds them. `token` signs in with a role granting `keys`
  // (none: unrestricted, an administrator). A call carrying that token (the
  // "x-session-token" metadata) that the role does not grant (role_rules.h) is refused
  // with PERMISSION_DENIED and "Sin permiso para <key>" before any handler sees it, and
  // kept in refusedCalls(). A call without a token, or with a token the server was never
  // given, is answered as before.
  void grantRole(const std::string& token, std::vector<std::string> keys);
  // The calls refused so far for their role, in order of arrival.
  std::vector<ReceivedCall> refusedCalls() const;
  // Called with each refused call and its refusal as it is refused (on a server thread),
  // for a log kept outside the server.
  void onRefusal(std::function<void(const ReceivedCall&, const grpc::Status&)> seen);

 private:
  class Service;
  class Reactor;
  friend class Reactor;

  void listen(int port);
  CallHandler handlerFor(const std::string& path) const;
  void record(const ReceivedCall& call, const std::shared_ptr<ServerCall>& open);
  // The refusal of a call its session's role does not grant, recorded; none otherwise.
  std::optional<grpc::Status> refusalOf(const ReceivedCall& call);
  std::function<void(const ReceivedCall&, const grpc::Status&)> refusalObserver() const;

  Security security_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, CallHandler> handlers_;
  CallHandler others_;
  std::vector<ReceivedCall> calls_;
  std::map<std::string, std::vector<std::string>> roles_;
  std::vector<ReceivedCall> refused_;
  std::function<void(const ReceivedCall&, const grpc::Status&)> onRefusal_;
  std::vector<std::weak_ptr<ServerCall>> open_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;
};

}  // namespace morvia::test
