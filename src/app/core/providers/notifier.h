#pragma once
#include <QtCore/QObject>

#include <concepts>
#include <utility>

namespace morvia {

// The non-template base, so the one `changed` signal can be moc'ed and connected to.
class NotifierBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~NotifierBase() override;

 Q_SIGNALS:
  void changed();
};

// Holds one immutable state value and publishes every new one with `changed`.
// A new state equal to the current one is not published.
template <class State>
class Notifier : public NotifierBase {
 public:
  explicit Notifier(State initial = State{}, QObject* parent = nullptr)
      : NotifierBase(parent), state_(std::move(initial)) {}

  const State& state() const { return state_; }

 protected:
  void setState(State next) {
    if constexpr (std::equality_comparable<State>) {
      if (next == state_) return;
    }
    state_ = std::move(next);
    Q_EMIT changed();
  }

 private:
  State state_;
};

}  // namespace morvia
