#include "core/grpc/method_descriptor.h"

#include <google/protobuf/message_lite.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/slice.h>

#include <limits>
#include <string>
#include <vector>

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
  std::vector<grpc::Slice> slices;
  if (!bytes.Valid()) return message->ParseFromArray(nullptr, 0);
  if (!bytes.Dump(&slices).ok()) return false;
  if (slices.size() == 1)
    return message->ParseFromArray(slices.front().begin(), static_cast<int>(slices.front().size()));
  std::string joined;
  joined.reserve(bytes.Length());
  for (const auto& s : slices) joined.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return message->ParseFromString(joined);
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
