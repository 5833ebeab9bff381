#pragma once
#include <memory>

namespace google::protobuf {
class MessageLite;
}
namespace grpc {
class ByteBuffer;
}

namespace morvia {

// A decoded message whose concrete type is the method's response type.
using MessagePtr = std::shared_ptr<google::protobuf::MessageLite>;

enum class MethodKind { Unary, ServerStreaming };

// One method of a service: its literal wire path ("/auth.AuthService/SignIn"), the
// request encoder and the response decoder. Made once per method, shared by every stub.
struct MethodDescriptor {
  const char* path;
  MethodKind kind;
  // The response type, by its empty instance; the decoder makes new messages from it.
  const google::protobuf::MessageLite& (*responseType)();

  // Encodes the request; false when it cannot be encoded.
  bool encodeRequest(const google::protobuf::MessageLite& request, grpc::ByteBuffer* out) const;
  // A new response message decoded from the bytes; null when they are not a valid encoding.
  MessagePtr decodeResponse(const grpc::ByteBuffer& bytes) const;
};

namespace wire {

bool encodeMessage(const google::protobuf::MessageLite& message, grpc::ByteBuffer* out);
// Merges the bytes into `message` (which starts empty); false on an invalid encoding.
bool decodeInto(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite* message);

template <class Message>
const google::protobuf::MessageLite& emptyInstance() {
  return Message::default_instance();
}

template <class Response>
constexpr MethodDescriptor unaryMethod(const char* path) {
  return MethodDescriptor{path, MethodKind::Unary, &emptyInstance<Response>};
}
template <class Response>
constexpr MethodDescriptor serverStreamingMethod(const char* path) {
  return MethodDescriptor{path, MethodKind::ServerStreaming, &emptyInstance<Response>};
}

}  // namespace wire
}  // namespace morvia
