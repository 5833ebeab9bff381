/*
 * Builds protobuf answers by reflection, full of long texts and long lists, and serves them from a
 * gRPC test server to every unary call of the API. Installing the handler clears the counters and
 * loads the message descriptions. After that each call looks up its path, and the first call on a
 * path fills and serializes a message that later calls get as a copy. Server threads run the
 * handler while a test reads the results, so the shared count is atomic and the shared log sits
 * behind a mutex.
 */
#include "hostile_answers.h"

#include "core/grpc/api_methods.h"
#include "grpc/grpc_test_server.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <stdexcept>

namespace morvia::test {
namespace {

namespace pb = google::protobuf;

// Nested messages deeper than this stay empty; lists inside an entry get two entries.
constexpr int kDeepest = 3;
// Also the length of lists of plain values such as strings or numbers, even on the answer itself;
// only its message lists get the full item count.
constexpr int kNestedItems = 2;

// Goes up when a list answer is first made, not when it is sent again, so it counts distinct
// paths.
std::atomic<int> hostileGiven{0};

std::mutex sentMutex;
std::vector<ListAnswerSent> sentAnswers;

// The API's messages as described by the build (protoc's descriptor set of proto/).
class ApiMessages {
 public:
  ApiMessages() {
    std::ifstream in(MORVIA_API_DESCRIPTORS, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pb::FileDescriptorSet files;
    if (!files.ParseFromString(bytes.str())) throw std::runtime_error("no API descriptor set at " MORVIA_API_DESCRIPTORS);
    // A file can be built only when the files it imports are already in the pool, so the set must
    // list imports first.
    for (const auto& file : files.file()) pool_.BuildFile(file);
  }
  const pb::Descriptor* find(const std::string& fullName) const { return pool_.FindMessageTypeByName(fullName); }
  std::unique_ptr<pb::Message> make(const pb::Descriptor* type) {
    return std::unique_ptr<pb::Message>(factory_.GetPrototype(type)->New());
  }

 private:
  pb::DescriptorPool pool_;
  // Declared after the pool so that it is destroyed first: its message types refer to descriptors
  // the pool owns. Messages it made must be gone before it is.
  pb::DynamicMessageFactory factory_;
};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A list call: its answer, or a message in it, holds a list of messages.
bool holdsList(const pb::Descriptor* type, int depth = 0) {
  // Also ends the recursion for a message type that contains itself.
  if (depth > kDeepest) return false;
  for (int i = 0; i < type->field_count(); ++i) {
    const pb::FieldDescriptor* f = type->field(i);
    if (f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) continue;
    // Only repeated messages count; a repeated string or number does not make a list call.
    if (f->is_repeated() || holdsList(f->message_type(), depth + 1)) return true;
  }
  return false;
}

class Filler {
 public:
  explicit Filler(HostileShape shape) : shape_(shape), long_(hostileText(shape.longTextBytes)) {}

  // `index` is the entry's place in its list; texts are long on the first entry of the
  // answer's lists and on the answer itself.
  void fill(pb::Message* m, int index, int depth) {
    const pb::Reflection* r = m->GetReflection();
    const pb::Descriptor* type = m->GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
      const pb::FieldDescriptor* f = type->field(i);
      if (f->is_repeated()) {
        const int n = f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE && depth == 0 ? shape_.items : kNestedItems;
        // Recursion into message lists stops here, which is why add() can call fill() without
        // checking the depth itself.
        if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE && depth >= kDeepest) continue;
        for (int k = 0; k < n; ++k) add(m, r, f, k, depth);
      } else {
        set(m, r, f, index, depth);
      }
    }
  }

 private:
  // Name rules come before the long text, so ids and dates keep their form even on the first
  // entry. The fifth entry of a top-level list gets "id-1-4" for its id. Nested lists restart
  // their index, so entries under different parents share ids.
  std::string text(const pb::FieldDescriptor* f, int index, int depth) const {
    const std::string& name = f->name();
    if (name == "id" || endsWith(name, "_id")) return name + "-" + std::to_string(depth) + "-" + std::to_string(index);
    // The remainder keeps the day to one digit after the "0": index 8 gives 09, index 9 starts
    // again at 01.
    if (endsWith(name, "_at") || name.find("date") != std::string::npos || name.find("valid_") == 0)
      return "2026-03-0" + std::to_string(1 + index % 9) + "T12:00:00Z";
    // Depth 1 covers both the first entry of a top-level list and a single message held directly
    // by the answer, which inherits index 0.
    if (index == 0 && depth <= 1) return long_;
    return "Ítem <b>" + std::to_string(index) + "</b>";
  }

  // In a oneof, each member set clears the one before, so the last one set in declaration order
  // remains.
  void set(pb::Message* m, const pb::Reflection* r, const pb::FieldDescriptor* f, int index, int depth) {
    using F = pb::FieldDescriptor;
    // Counts and flags of the answer itself: a total as large as the list, no further page.
    const bool top = depth == 0;
    // Entries run from 1 to 1000 and start again. The entry at index 2 gets 3 in an int32, 300 in
    // an int64 and 3.5 in a double.
    const int64_t number = top ? shape_.items : index % 1000 + 1;
    switch (f->cpp_type()) {
      case F::CPPTYPE_STRING: r->SetString(m, f, text(f, index, depth)); break;
      case F::CPPTYPE_INT32: r->SetInt32(m, f, static_cast<int32_t>(number)); break;
      case F::CPPTYPE_INT64: r->SetInt64(m, f, number * 100); break;
      case F::CPPTYPE_UINT32: r->SetUInt32(m, f, static_cast<uint32_t>(number)); break;
      case F::CPPTYPE_UINT64: r->SetUInt64(m, f, static_cast<uint64_t>(number)); break;
      case F::CPPTYPE_DOUBLE: r->SetDouble(m, f, static_cast<double>(number) + 0.5); break;
      case F::CPPTYPE_FLOAT: r->SetFloat(m, f, static_cast<float>(number) + 0.5f); break;
      case F::CPPTYPE_BOOL: r->SetBool(m, f, !top && index % 2 == 0); break;
      case F::CPPTYPE_ENUM: break;
      case F::CPPTYPE_MESSAGE:
        if (depth < kDeepest) fill(r->MutableMessage(m, f), index, depth + 1);
        break;
    }
  }

  void add(pb::Message* m, const pb::Reflection* r, const pb::FieldDescriptor* f, int index, int depth) {
    using F = pb::FieldDescriptor;
    switch (f->cpp_type()) {
      // A list's strings belong one level below the message holding them, so on the answer itself
      // only the first is long.
      case F::CPPTYPE_STRING: r->AddString(m, f, text(f, index, depth + 1)); break;
      case F::CPPTYPE_INT32: r->AddInt32(m, f, index + 1); break;
      case F::CPPTYPE_INT64: r->AddInt64(m, f, index + 1); break;
      case F::CPPTYPE_UINT32: r->AddUInt32(m, f, static_cast<uint32_t>(index + 1)); break;
      case F::CPPTYPE_UINT64: r->AddUInt64(m, f, static_cast<uint64_t>(index + 1)); break;
      case F::CPPTYPE_DOUBLE: r->AddDouble(m, f, index + 0.5); break;
      case F::CPPTYPE_FLOAT: r->AddFloat(m, f, static_cast<float>(index) + 0.5f); break;
      case F::CPPTYPE_BOOL: r->AddBool(m, f, index % 2 == 0); break;
      case F::CPPTYPE_ENUM: r->AddEnumValue(m, f, 0); break;
      case F::CPPTYPE_MESSAGE: fill(r->AddMessage(m, f), index, depth + 1); break;
    }
  }

  HostileShape shape_;
  std::string long_;
};

struct UnaryMethod {
  std::string path;
  std::string answer;  // the answer message's full name
};

// The path leaves out the "morvia." prefix that the message name needs. Package a, service B,
// method C and response D give "/a.B/C" and "morvia.a.D". The trailing comma lets the expansions
// sit side by side in an initializer list.
#define MORVIA_HOSTILE_METHOD_Unary(package, service, method, response) \
  UnaryMethod{"/" #package "." #service "/" #method, "morvia." #package "." #response},
#define MORVIA_HOSTILE_METHOD_UnaryWithOptions(package, service, method, response) \
  MORVIA_HOSTILE_METHOD_Unary(package, service, method, response)
// Expands to nothing, which keeps streaming calls out of the table.
#define MORVIA_HOSTILE_METHOD_ServerStream(package, service, method, response)
#define MORVIA_HOSTILE_METHOD(package, service, method, request, response, call, kind) \
  MORVIA_HOSTILE_METHOD_##kind(package, service, method, response)

const std::vector<UnaryMethod>& unaryMethods() {
  static const std::vector<UnaryMethod> methods{MORVIA_API_ALL(MORVIA_HOSTILE_METHOD)};
  return methods;
}

// The answers, made on the first call of each path (on a server thread) and kept.
class HostileAnswers {
 public:
  explicit HostileAnswers(HostileShape shape) : shape_(shape) {
    for (const UnaryMethod& m : unaryMethods()) types_[m.path] = m.answer;
  }

  // The answer's bytes, and whether it holds a list.
  std::pair<std::string, bool> answerFor(const std::string& path) {
    // Held while an answer is made, so simultaneous first calls on a path build it once and the
    // message factory is used by one thread at a time.
    std::lock_guard lock(mutex_);
    if (const auto made = answers_.find(path); made != answers_.end()) return made->second;
    std::string bytes;
    bool list = false;
    const auto type = types_.find(path);
    const pb::Descriptor* descriptor = type == types_.end() ? nullptr : messages_.find(type->second);
    if (descriptor) {
      const auto message = messages_.make(descriptor);
      Filler(shape_).fill(message.get(), 0, 0);
      bytes = message->SerializeAsString();
      list = holdsList(descriptor);
      if (list) ++hostileGiven;
    }
    // A path without a known type is remembered too, as empty bytes that hold no list.
    return answers_[path] = {std::move(bytes), list};
  }

 private:
  HostileShape shape_;
  ApiMessages messages_;
  std::map<std::string, std::string> types_;
  std::map<std::string, std::pair<std::string, bool>> answers_;
  std::mutex mutex_;
};

}  // namespace

// Adds whole lines, so no UTF-8 sequence is cut and the result may overshoot by less than a line:
// at 56 bytes a line, 100 gives 112. Zero gives an empty text; the count must not be negative, as
// the cast would make it huge.
std::string hostileText(int bytes) {
  const std::string line = "<b>Nombre</b> \u202Eodarob\u202C con <i>marcas</i> y un salto\n";
  std::string text;
  text.reserve(static_cast<size_t>(bytes) + line.size());
  while (text.size() < static_cast<size_t>(bytes)) text += line;
  return text;
}

void answerHostileLists(GrpcTestServer& server, HostileShape shape) {
  hostileGiven = 0;
  // Shared with the handler, which keeps the answers alive after this function returns. A missing
  // descriptor set throws here, before the handler is installed.
  auto answers = std::make_shared<HostileAnswers>(shape);
  {
    std::lock_guard lock(sentMutex);
    sentAnswers.clear();
  }
  server.handleOthers([answers](const std::shared_ptr<ServerCall>& call) {
    const int64_t arrived = steadyNowNs();
    auto [bytes, list] = answers->answerFor(call->received().path);
    // Read before the bytes are moved away.
    const auto size = static_cast<int64_t>(bytes.size());
    call->writeBytes(std::move(bytes));
    call->finish();
    if (!list) return;
    // Taken once finish() has returned, so the server time includes any wait for the answers' lock
    // as well as the write.
    const int64_t sent = steadyNowNs();
    std::lock_guard lock(sentMutex);
    sentAnswers.push_back({sent, sent - arrived, size});
  });
}

int hostileAnswersGiven() { return hostileGiven.load(); }

std::vector<ListAnswerSent> takeListAnswersSent() {
  std::lock_guard lock(sentMutex);
  std::vector<ListAnswerSent> out;
  // The swap empties the log under the lock, so each entry is handed out once.
  out.swap(sentAnswers);
  return out;
}

int64_t steadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace morvia::test
