/*
 * Makes a gRPC channel on the first call and swaps it for a new one at a later call once it is too
 * old. The mutex guards the channel, its creation time, the count and the shutdown flag, but not
 * the time-outs.
 */
#include "core/grpc/client_channel.h"

#include "core/providers/clock.h"

#include <grpcpp/channel.h>

namespace morvia {

RenewingChannel::RenewingChannel(Factory factory, std::shared_ptr<Clock> clock, std::optional<qint64> maxAgeMs)
    : factory_(std::move(factory)), clock_(std::move(clock)), maxAgeMs_(maxAgeMs) {}

std::shared_ptr<grpc::Channel> RenewingChannel::channelForCall() {
  std::lock_guard lock(mutex_);
  if (shutDown_ || !factory_) return nullptr;
  const qint64 now = clock_ ? clock_->nowMs() : 0;
  // A clock that went backwards also counts as stale: a fresh connection is cheap.
  const bool stale = current_ && maxAgeMs_ && (now - createdAtMs_ > *maxAgeMs_ || now < createdAtMs_);
  // With a maximum of 1000 ms and creation at 5000, a call at 6000 reuses the channel and one at
  // 6001 replaces it.
  if (!current_ || stale) {
    // A null from the factory still counts in made_, and the next call tries again.
    current_ = factory_();
    createdAtMs_ = now;
    ++made_;
  }
  return current_;
}

void RenewingChannel::shutdown() {
  std::lock_guard lock(mutex_);
  shutDown_ = true;
  current_.reset();
}

std::optional<std::chrono::milliseconds> RenewingChannel::unaryTimeoutFor(const std::string& methodPath) const {
  if (const auto own = methodTimeouts_.find(methodPath); own != methodTimeouts_.end()) return own->second;
  return unaryTimeout_;
}

int RenewingChannel::channelsMade() const {
  std::lock_guard lock(mutex_);
  return made_;
}

}  // namespace morvia
