#pragma once
// Calls the server answered, counted as they come back on the UI thread. Whatever waits
// to try the server again (the change stream after an outage) listens: an answer on any
// channel means the network and the server are back, so a long wait can end early.
// There is one count for the process, as every call of every channel reports to it.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"

#include <memory>

namespace morvia {

class ServerAnswers final : public Notifier<qint64> {
 public:
  ServerAnswers() : Notifier<qint64>(0) {}
  qint64 answered() const { return state(); }
  // A call ended with status OK, or a stream brought its first message. UI thread only.
  void noteAnswered() { setState(state() + 1); }
};

// The process's count, made on first use and kept for the process.
const std::shared_ptr<ServerAnswers>& processServerAnswers();

// The process's count; tests may give a scope one of its own.
extern const Provider<ServerAnswers> serverAnswersProvider;

}  // namespace morvia
