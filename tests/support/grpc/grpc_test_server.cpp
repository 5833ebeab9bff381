/*
 * Runs a real gRPC server on the loopback address that answers calls by path with raw bytes, so no
 * generated service is needed. Each call gets a Reactor, which reads requests until the client
 * half-closes, then records the call, applies the role rules and gives the handler an OpenCall.
 * The OpenCall queues replies and sends the status last. Handlers run on gRPC's threads, so the
 * server's mutex guards the handlers, roles and recorded calls, and each OpenCall has its own. The
 * server's mutex is never held while a handler runs, so a handler may call back into the server.
 */
#include "grpc/grpc_test_server.h"

#include "core/grpc/client_channel.h"
#include "grpc/role_rules.h"
#include "grpc/test_certificates.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>

#include <chrono>
#include <deque>
#include <limits>

namespace morvia::test {

namespace {

// A message can arrive in several slices, which are joined here. An unreadable buffer gives an
// empty string, the same as a message with no fields set.
std::string toString(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  std::string out;
  if (!buffer.Valid() || !buffer.Dump(&slices).ok()) return out;
  for (const auto& s : slices) out.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return out;
}

// The slice copies the bytes, so the buffer stays valid after the string is gone.
grpc::ByteBuffer toBuffer(const std::string& bytes) {
  grpc::Slice slice(bytes);
  return grpc::ByteBuffer(&slice, 1);
}

// The CA file is written once per process, into the suite's temporary folder.
QString writeCaFile() {
  // A static local is initialised once even when several threads arrive together, so all servers
  // in the process share one file.
  static const QString path = [] {
    const QString base = qEnvironmentVariableIsEmpty("MORVIA_TEST_TMP") ? QDir::tempPath()
                                                                       : qEnvironmentVariable("MORVIA_TEST_TMP");
    QDir().mkpath(base);
    // Static because QTemporaryDir deletes its folder when destroyed; a plain local would take the
    // file away before a client could read it.
    static QTemporaryDir dir(base + QStringLiteral("/morvia-ca-XXXXXX"));
    const QString file = dir.path() + QStringLiteral("/test-ca.pem");
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) out.write(QByteArray::fromStdString(testCertificates().caPem));
    return file;
  }();
  return path;
}

}  // namespace

// The lookup is exact, and gRPC sends metadata keys in lower case, so the key must be given in
// lower case.
std::optional<std::string> ReceivedCall::header(const std::string& key) const {
  auto it = metadata.find(key);
  if (it == metadata.end()) return std::nullopt;
  return it->second;
}

// One call as the handler sees it; shared with its reactor until the call is done.
class OpenCall final : public ServerCall {
 public:
  explicit OpenCall(grpc::ServerGenericBidiReactor* reactor) : reactor_(reactor) {}

  const ReceivedCall& received() const override { return received_; }
  // Needs no lock: the reactor fills it in before the call is shared, and reads nothing more after
  // that.
  ReceivedCall& mutableReceived() { return received_; }

  void writeBytes(std::string bytes) override {
    std::lock_guard lock(mutex_);
    // Replies sent after finish(), after a cancel or after the call is done are dropped silently.
    if (!reactor_ || finishRequested_) return;
    queue_.push_back(std::move(bytes));
    pump();
  }

  void finish(const grpc::Status& status) override {
    std::lock_guard lock(mutex_);
    // The first status wins. A handler that finishes and then throws keeps its own status, as the
    // INTERNAL one set by the reactor comes too late.
    if (finishRequested_) return;
    finishRequested_ = true;
    status_ = status;
    pump();
  }

  bool isCancelled() const override {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }

  bool isOpen() const {
    std::lock_guard lock(mutex_);
    return reactor_ != nullptr && !finishRequested_;
  }

  void onWriteDone(bool ok) {
    std::lock_guard lock(mutex_);
    writing_ = false;
    // A failed write means the stream is broken, so the rest is discarded and pump() can go on to
    // the status.
    if (!ok) queue_.clear();
    pump();
  }

  void onCancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    queue_.clear();
    // A cancelled call must still be finished, because gRPC runs OnDone only after Finish. A
    // status the handler has already set is kept.
    if (!finishRequested_) {
      finishRequested_ = true;
      status_ = grpc::Status::CANCELLED;
    }
    pump();
  }

  void onDone() {
    std::lock_guard lock(mutex_);
    // The reactor deletes itself right after this, while a test may still hold the call; the null
    // pointer turns later writes and finishes into no-ops.
    reactor_ = nullptr;
  }

 private:
  // One write at a time; the status after the last one.
  void pump() {
    // Call with the mutex held. gRPC allows one write in flight: for two replies and a finish, the
    // first starts at once, its completion starts the second, and that completion sends the
    // status.
    if (!reactor_ || writing_) return;
    if (!queue_.empty()) {
      // A member, not a local, since the buffer must live until OnWriteDone.
      out_ = toBuffer(queue_.front());
      queue_.pop_front();
      writing_ = true;
      reactor_->StartWrite(&out_);
      return;
    }
    // pump() may run again after the status is sent, for example on a late cancel, and Finish may
    // be called only once.
    if (finishRequested_ && !finished_) {
      finished_ = true;
      reactor_->Finish(status_);
    }
  }

  // Recursive, so a reaction running on the same thread inside StartWrite or Finish could lock
  // again without deadlock.
  mutable std::recursive_mutex mutex_;
  grpc::ServerGenericBidiReactor* reactor_;
  ReceivedCall received_;
  std::deque<std::string> queue_;
  grpc::ByteBuffer out_;
  grpc::Status status_;
  bool writing_ = false;
  bool finishRequested_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
};

class GrpcTestServer::Reactor final : public grpc::ServerGenericBidiReactor {
 public:
  Reactor(grpc::GenericCallbackServerContext* context, GrpcTestServer* owner)
      : owner_(owner), call_(std::make_shared<OpenCall>(this)) {
    ReceivedCall& received = call_->mutableReceived();
    received.path = context->method();
    received.peer = context->peer();
    // Copied into strings because the metadata refers to memory owned by the call's context.
    for (const auto& [key, value] : context->client_metadata())
      received.metadata.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
    StartRead(&in_);
  }

  void OnReadDone(bool ok) override {
    // A unary call comes through here twice: once with its message, then with ok false, which ends
    // the reading.
    if (ok) {
      call_->mutableReceived().requests.push_back(toString(in_));
      in_.Clear();
      StartRead(&in_);
      return;
    }
    // The client half-closed (or left): the request is complete. The handler is chosen
    // before the call is recorded, so a test that sees the call knows who answers it.
    CallHandler handler = owner_->handlerFor(call_->received().path);
    owner_->record(call_->received(), call_);
    // A client that has left is still listed in calls(), but neither the role rules nor the
    // handler run for it.
    if (call_->isCancelled()) return;
    if (auto refusal = owner_->refusalOf(call_->received())) {
      // The observer runs before the status is sent, so it has seen the refusal by the time the
      // client does.
      if (auto seen = owner_->refusalObserver()) seen(call_->received(), *refusal);
      call_->finish(*refusal);
      return;
    }
    if (!handler) {
      call_->finish(grpc::Status(grpc::StatusCode::UNIMPLEMENTED, ""));
      return;
    }
    try {
      // The handler may keep the pointer and answer later from another thread; returning does not
      // end the call.
      handler(call_);
    } catch (const std::exception& e) {
      call_->finish(grpc::Status(grpc::StatusCode::INTERNAL, e.what()));
    }
  }

  void OnWriteDone(bool ok) override { call_->onWriteDone(ok); }
  void OnCancel() override { call_->onCancel(); }
  void OnDone() override {
    call_->onDone();
    // OnDone is the last reaction gRPC makes, so nothing touches the reactor afterwards.
    delete this;
  }

 private:
  GrpcTestServer* owner_;
  std::shared_ptr<OpenCall> call_;
  grpc::ByteBuffer in_;
};

class GrpcTestServer::Service final : public grpc::CallbackGenericService {
 public:
  explicit Service(GrpcTestServer* owner) : owner_(owner) {}
  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* context) override {
    // Not owned by the service: the reactor frees itself in OnDone.
    return new Reactor(context, owner_);
  }

 private:
  GrpcTestServer* owner_;
};

GrpcTestServer::GrpcTestServer(Security security) : security_(security) {
  keepGrpcRuntime();
  listen(0);
}

GrpcTestServer::~GrpcTestServer() { stop(); }

void GrpcTestServer::listen(int port) {
  std::shared_ptr<grpc::ServerCredentials> credentials;
  if (security_ == Security::Tls) {
    const auto& certs = testCertificates();
    grpc::SslServerCredentialsOptions options;
    options.pem_key_cert_pairs.push_back({certs.serverKeyPem, certs.serverCertPem});
    credentials = grpc::SslServerCredentials(options);
  } else {
    credentials = grpc::InsecureServerCredentials();
  }
  // Replaced only while no server is running, as a server uses the registered service until it has
  // shut down.
  service_ = std::make_unique<Service>(this);
  grpc::ServerBuilder builder;
  int bound = 0;
  // Port 0 lets the system pick a free port, and the chosen one is written to bound; it stays 0 if
  // binding fails.
  builder.AddListeningPort("127.0.0.1:" + std::to_string(port), credentials, &bound);
  builder.RegisterCallbackGenericService(service_.get());
  // The sync channel pings every 30 s, also without calls; accept that instead of
  // closing with "too_many_pings".
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 10000);
  // Zero means no limit on early pings, so the connection is not closed for them.
  builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
  server_ = builder.BuildAndStart();
  if (!server_ || bound == 0) throw std::runtime_error("the gRPC test server did not start");
  port_ = bound;
}

void GrpcTestServer::stop() {
  if (!server_) return;
  // Calls still open are cancelled at once; their reactors finish before this returns.
  server_->Shutdown(std::chrono::system_clock::now());
  server_->Wait();
  server_.reset();
}

void GrpcTestServer::start() {
  // Listens on the earlier port again, so existing channels can reconnect. Handlers, roles and
  // recorded calls survive the restart.
  if (!server_) listen(port_);
}

QString GrpcTestServer::caFile() const { return usesTls() ? writeCaFile() : QString(); }

ChannelSettings GrpcTestServer::channelSettings() const {
  ChannelSettings settings;
  settings.host = host();
  settings.port = port_;
  settings.useTls = usesTls();
  settings.extraCaFile = caFile();
  return settings;
}

std::shared_ptr<ClientChannel> GrpcTestServer::channel(std::shared_ptr<Clock> clock, std::optional<qint64> maxAgeMs) const {
  ChannelSettings settings = channelSettings();
  // Without a given age the limit is the largest qint64, which no test run can reach.
  settings.maxConnectionAgeMs = maxAgeMs.value_or(std::numeric_limits<qint64>::max());
  return createChannel(settings, std::move(clock));
}

void GrpcTestServer::handle(const std::string& path, CallHandler handler) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier handler for the path; a call already being answered keeps the copy it was
  // given.
  handlers_[path] = std::move(handler);
}

void GrpcTestServer::handleOthers(CallHandler handler) {
  std::lock_guard lock(mutex_);
  others_ = std::move(handler);
}

void GrpcTestServer::reply(const std::string& path, const google::protobuf::MessageLite& response) {
  // Serialised now, so changing the message afterwards does not alter the reply.
  handle(path, [bytes = response.SerializeAsString()](const std::shared_ptr<ServerCall>& call) {
    call->writeBytes(bytes);
    call->finish();
  });
}

void GrpcTestServer::fail(const std::string& path, grpc::StatusCode code, const std::string& message) {
  handle(path, [code, message](const std::shared_ptr<ServerCall>& call) { call->finish(grpc::Status(code, message)); });
}

void GrpcTestServer::hold(const std::string& path) {
  // The call stays open until a test answers it through openCalls(), the client cancels or the
  // server stops.
  handle(path, [](const std::shared_ptr<ServerCall>&) {});
}

std::vector<ReceivedCall> GrpcTestServer::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<ReceivedCall> GrpcTestServer::callsTo(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<ReceivedCall> out;
  for (const auto& c : calls_)
    if (c.path == path) out.push_back(c);
  return out;
}

std::vector<std::shared_ptr<ServerCall>> GrpcTestServer::openCalls() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<ServerCall>> out;
  for (const auto& weak : open_)
    if (auto call = std::static_pointer_cast<OpenCall>(weak.lock()); call && call->isOpen()) out.push_back(call);
  return out;
}

void GrpcTestServer::grantRole(const std::string& token, std::vector<std::string> keys) {
  std::lock_guard lock(mutex_);
  roles_[token] = std::move(keys);
}

std::vector<ReceivedCall> GrpcTestServer::refusedCalls() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

void GrpcTestServer::onRefusal(std::function<void(const ReceivedCall&, const grpc::Status&)> seen) {
  std::lock_guard lock(mutex_);
  onRefusal_ = std::move(seen);
}

std::function<void(const ReceivedCall&, const grpc::Status&)> GrpcTestServer::refusalObserver() const {
  std::lock_guard lock(mutex_);
  return onRefusal_;
}

// Only a token registered with grantRole() is checked; calls without a token, with an unknown one
// or to a path without keys pass. One allowed key is enough: with keys a and b, a role holding b
// passes, and a role with neither is refused with a named in the text.
std::optional<grpc::Status> GrpcTestServer::refusalOf(const ReceivedCall& call) {
  const auto token = call.header("x-session-token");
  if (!token) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto role = roles_.find(*token);
  if (role == roles_.end()) return std::nullopt;
  const auto keys = permissionKeysForCall(call.path);
  if (keys.empty()) return std::nullopt;
  for (const auto& key : keys)
    if (roleAllows(role->second, key)) return std::nullopt;
  refused_.push_back(call);
  return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "Sin permiso para " + keys.front());
}

CallHandler GrpcTestServer::handlerFor(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = handlers_.find(path);
  // Returns a copy, so it can run after the lock is released. It is empty when neither the path
  // nor handleOthers() has a handler, which the reactor answers with UNIMPLEMENTED.
  return it == handlers_.end() ? others_ : it->second;
}

void GrpcTestServer::record(const ReceivedCall& call, const std::shared_ptr<ServerCall>& open) {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  open_.push_back(open);
}

}  // namespace morvia::test
