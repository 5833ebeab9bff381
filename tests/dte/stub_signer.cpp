// A stand-in signer library with FirmarBoleta, FirmarFactura and FreeCString only (no
// GenerarTimbre, no ImprimirFactura). It answers whatever the test set, so the binding's
// handling of malformed or missing answers can be seen; the real library never gives them.
// It can also be held inside a call, as a signing that takes long.
#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_answer = "{\"ok\":true,\"dte_xml\":\"<DTE/>\",\"error\":null}";
bool g_null = false;
int g_freed = 0;
int g_calls = 0;
std::string g_lastRequest;
// A held signer waits in its call until released: a signing that takes long.
std::mutex g_holdMutex;
std::condition_variable g_released;
bool g_hold = false;
bool g_waiting = false;
unsigned long g_lastThread = 0;

char* answer(const char* request) {
  {
    std::unique_lock lock(g_holdMutex);
    g_lastThread = static_cast<unsigned long>(pthread_self());
    g_waiting = g_hold;
    g_released.wait(lock, [] { return !g_hold; });
    g_waiting = false;
  }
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
STUB_EXPORT void StubHold(int hold) {
  {
    std::lock_guard lock(g_holdMutex);
    g_hold = hold != 0;
  }
  g_released.notify_all();
}
STUB_EXPORT int StubWaiting() {
  std::lock_guard lock(g_holdMutex);
  return g_waiting ? 1 : 0;
}
STUB_EXPORT unsigned long StubLastThread() {
  std::lock_guard lock(g_holdMutex);
  return g_lastThread;
}
