#pragma once
#include <QtCore/QtGlobal>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace grpc {
class Channel;
}

namespace morvia {

class Clock;

// What a client stub calls on: hands out the gRPC channel for each call as it is
// dispatched. Calls in flight keep the channel they started on until they end.
class ClientChannel {
 public:
  virtual ~ClientChannel() = default;
  // The channel for a call dispatched now; null once shut down or when not configured.
  virtual std::shared_ptr<grpc::Channel> channelForCall() = 0;
  // Ends the holder: later calls fail as unavailable; calls in flight complete.
  virtual void shutdown() = 0;
  // The limit of a unary call whose options set none; none means no limit.
  virtual std::optional<std::chrono::milliseconds> defaultUnaryTimeout() const { return std::nullopt; }
  // The same for one method ("/package.Service/Method"): its own limit where it has one.
  virtual std::optional<std::chrono::milliseconds> unaryTimeoutFor(const std::string&) const {
    return defaultUnaryTimeout();
  }
};

// Holds one gRPC channel and replaces it with a fresh one (a connection of its own) when
// the current one is older than `maxAgeMs` at dispatch. gRPC C++ has no client setting
// for a connection's lifetime; this gives the same effect: the old connection ends when
// its last call does. Without a maximum age the first channel is kept for good.
// Thread-safe; the age is read from `clock`.
class RenewingChannel final : public ClientChannel {
 public:
  using Factory = std::function<std::shared_ptr<grpc::Channel>()>;

  RenewingChannel(Factory factory, std::shared_ptr<Clock> clock, std::optional<qint64> maxAgeMs);

  std::shared_ptr<grpc::Channel> channelForCall() override;
  void shutdown() override;
  // How many channels this holder has made so far.
  int channelsMade() const;
  std::optional<std::chrono::milliseconds> defaultUnaryTimeout() const override { return unaryTimeout_; }
  std::optional<std::chrono::milliseconds> unaryTimeoutFor(const std::string& methodPath) const override;
  void setDefaultUnaryTimeout(std::optional<std::chrono::milliseconds> timeout) { unaryTimeout_ = timeout; }
  // A limit of its own for one method; set before the first call.
  void setMethodTimeout(const std::string& methodPath, std::chrono::milliseconds timeout) {
    methodTimeouts_[methodPath] = timeout;
  }

 private:
  Factory factory_;
  std::shared_ptr<Clock> clock_;
  std::optional<qint64> maxAgeMs_;
  std::optional<std::chrono::milliseconds> unaryTimeout_;
  std::map<std::string, std::chrono::milliseconds> methodTimeouts_;
  mutable std::mutex mutex_;
  std::shared_ptr<grpc::Channel> current_;
  qint64 createdAtMs_ = 0;
  int made_ = 0;
  bool shutDown_ = false;
};

}  // namespace morvia
