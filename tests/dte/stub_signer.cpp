// A stand-in signer library with FirmarBoleta, FirmarFactura and FreeCString only (no
// GenerarTimbre, no ImprimirFactura). It answers whatever the test set, so the binding's
// handling of malformed or missing answers can be seen; the real library never gives them.
#include <cstdlib>
#include <cstring>
#include <string>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_answer = "{\"ok\":true,\"dte_xml\":\"<DTE/>\",\"error\":null}";
bool g_null = false;
int g_freed = 0;
int g_calls = 0;
std::string g_lastRequest;

char* answer(const char* request) {
  ++g_calls;
  g_lastRequest = request ? request : "";
  if (g_null) return nullptr;
  char* out = static_cast<char*>(std::malloc(g_answer.size() + 1));
  std::memcpy(out, g_answer.c_str(), g_answer.size() + 1);
  return out;
}
}  // namespace

STUB_EXPORT char* FirmarBoleta(const char* request) { return answer(request); }
STUB_EXPORT char* FirmarFactura(const char* request) { return answer(request); }
STUB_EXPORT void FreeCString(char* text) {
  ++g_freed;
  std::free(text);
}

// Test controls.
STUB_EXPORT void StubSetAnswer(const char* text) {
  g_null = text == nullptr;
  g_answer = text ? text : "";
}
STUB_EXPORT int StubFreedCount() { return g_freed; }
STUB_EXPORT int StubCallCount() { return g_calls; }
STUB_EXPORT const char* StubLastRequest() { return g_lastRequest.c_str(); }
