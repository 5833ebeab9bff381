#pragma once
#include "runner/desktop_secure_storage.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>

namespace morvia::test {

// An in-memory keychain. It answers from the event loop like the real one, and can be
// told to answer late, never, or with an error.
class FakeKeychain : public runner::KeychainBackend {
 public:
  struct State {
    QHash<QString, QString> entries;
    enum class Behaviour { Answer, Never, Error } behaviour = Behaviour::Answer;
    int delayMs = 0;  // answers after this long
    std::shared_ptr<Clock> clock;  // times a delay when set (no delay: the event loop's next turn)
    QString errorText = QStringLiteral("The name org.freedesktop.secrets was not provided by any .service files");
    int started = 0;
    int answered = 0;
  };

  explicit FakeKeychain(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void start(Operation operation, const QString& key, const QString& value, QObject* context,
             Callback done) override {
    ++state_->started;
    if (state_->behaviour == State::Behaviour::Never) return;
    auto state = state_;
    auto reply = [state, operation, key, value, done = std::move(done)] {
      Answer answer;
      if (state->behaviour == State::Behaviour::Error) {
        answer.kind = Answer::Kind::Error;
        answer.errorText = state->errorText;
      } else if (operation == Operation::Read) {
        if (state->entries.contains(key)) answer.value = state->entries.value(key);
        else answer.kind = Answer::Kind::NotFound;
      } else if (operation == Operation::Write) {
        state->entries.insert(key, value);
      } else if (!state->entries.remove(key)) {
        answer.kind = Answer::Kind::NotFound;
      }
      ++state->answered;
      done(answer);
    };
    if (state->clock && state->delayMs > 0) {
      state->clock->after(state->delayMs, context, std::move(reply));
    } else {
      QTimer::singleShot(state->delayMs, context, std::move(reply));
    }
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace morvia::test
