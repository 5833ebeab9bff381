#pragma once
#include "core/grpc/method_descriptor.h"
#include "core/providers/stream.h"

#include <functional>
#include <utility>

namespace morvia {

// The responses of a server-streaming call, before they are typed: each decoded message,
// then the end, or an error (a GrpcError) and the end. Everything arrives on the UI
// thread. cancel() ends the call; nothing is delivered after it.
class RawResponseStream {
 public:
  RawResponseStream() = default;
  RawResponseStream(Stream<MessagePtr> messages, std::function<void()> cancel)
      : messages_(std::move(messages)), cancel_(std::move(cancel)) {}

  const Stream<MessagePtr>& messages() const { return messages_; }
  void cancel() const {
    if (cancel_) cancel_();
  }

 private:
  Stream<MessagePtr> messages_;
  std::function<void()> cancel_;
};

// The typed response stream of a server-streaming method.
template <class T>
class ResponseStream {
 public:
  explicit ResponseStream(RawResponseStream raw) : raw_(std::move(raw)) {}

  Subscription listen(QObject* context, std::function<void(const T&)> onData,
                      std::function<void(const Failure&)> onError = {}, std::function<void()> onDone = {}) const {
    return raw_.messages().listen(
        context,
        [onData = std::move(onData)](const MessagePtr& message) {
          if (onData) onData(static_cast<const T&>(*message));
        },
        std::move(onError), std::move(onDone));
  }
  // Ends the call (the server sees it cancelled); listeners get nothing more.
  void cancel() const { raw_.cancel(); }
  const RawResponseStream& raw() const { return raw_; }

 private:
  RawResponseStream raw_;
};

}  // namespace morvia
