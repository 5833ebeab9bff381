#include "core/grpc/method_descriptor.h"

#include <google/protobuf/message_lite.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/proto_buffer_reader.h>
#include <grpcpp/support/slice.h>

#include <limits>

namespace morvia::wire {

bool encodeMessage(const google::protobuf::MessageLite& message, grpc::ByteBuffer* out) {
  const size_t size = message.ByteSizeLong();
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  // One allocation: the message is written straight into the slice that gRPC sends.
  grpc::Slice slice(size);
  if (size > 0) message.SerializeWithCachedSizesToArray(const_cast<uint8_t*>(slice.begin()));
  grpc::ByteBuffer buffer(&slice, 1);
  out->Swap(&buffer);
  return true;
}

bool decodeInto(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite* message) {
  if (!bytes.Valid()) return message->ParseFromArray(nullptr, 0);
  // Read slice by slice where the answer lies: a large answer (a whole catalogue) is not
  // copied into one joined block first.
  grpc::ByteBuffer shared(bytes);  // shares the slices; the reader consumes its own copy
  grpc::ProtoBufferReader reader(&shared);
  return message->ParseFromZeroCopyStream(&reader) && reader.status().ok();
}

}  // namespace morvia::wire

namespace morvia {

bool MethodDescriptor::encodeRequest(const google::protobuf::MessageLite& request, grpc::ByteBuffer* out) const {
  return wire::encodeMessage(request, out);
}

MessagePtr MethodDescriptor::decodeResponse(const grpc::ByteBuffer& bytes) const {
  MessagePtr message(responseType().New());
  if (!wire::decodeInto(bytes, message.get())) return nullptr;
  return message;
}

}  // namespace morvia
