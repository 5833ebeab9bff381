#pragma once
// The controls of the stand-in signer library (stub_signer.cpp), looked up once.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace morvia::test {

struct StubControls {
  void (*setAnswer)(const char*) = nullptr;
  int (*freedCount)() = nullptr;
  int (*callCount)() = nullptr;
  const char* (*lastRequest)() = nullptr;
  void (*hold)(int) = nullptr;               // 1: every call waits inside until 0
  int (*waiting)() = nullptr;                // 1 while a call waits
  unsigned long (*lastThread)() = nullptr;  // the thread of the last call
  static StubControls& get() {
    static StubControls c = [] {
      StubControls s;
      void* h = dlopen(STUB_SIGNER_PATH, RTLD_NOW | RTLD_LOCAL);
      EXPECT_NE(h, nullptr) << dlerror();
      s.setAnswer = reinterpret_cast<void (*)(const char*)>(dlsym(h, "StubSetAnswer"));
      s.freedCount = reinterpret_cast<int (*)()>(dlsym(h, "StubFreedCount"));
      s.callCount = reinterpret_cast<int (*)()>(dlsym(h, "StubCallCount"));
      s.lastRequest = reinterpret_cast<const char* (*)()>(dlsym(h, "StubLastRequest"));
      s.hold = reinterpret_cast<void (*)(int)>(dlsym(h, "StubHold"));
      s.waiting = reinterpret_cast<int (*)()>(dlsym(h, "StubWaiting"));
      s.lastThread = reinterpret_cast<unsigned long (*)()>(dlsym(h, "StubLastThread"));
      return s;
    }();
    return c;
  }
};

}  // namespace morvia::test
