#pragma once
#include "core/providers/failure.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace morvia {

// A typed stream of values on one thread (the thread that made the controller, in
// practice the UI thread). The controller side adds values, errors and the end; every
// listener gets them synchronously, in subscription order. A listener stops receiving
// when its Subscription is cancelled or destroyed, or when its context object is
// destroyed; only the remaining ones count as live listeners.
template <class T>
class StreamController;

// The handle of one listener. It is the only owner of that listener: the listener is
// removed when the handle is cancelled or destroyed, so a subscription kept as a member
// ends with its owner. Move-only; a moved-from handle is inactive.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (cancel_) {
      auto c = std::exchange(cancel_, nullptr);
      c();
    }
  }
  bool isActive() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <class T>
class Stream {
 public:
  struct Listener {
    std::function<void(const T&)> onData;
    std::function<void(const Failure&)> onError;
    std::function<void()> onDone;
  };

  Stream() = default;

  [[nodiscard]] Subscription listen(QObject* context, std::function<void(const T&)> onData,
                      std::function<void(const Failure&)> onError = {}, std::function<void()> onDone = {}) const {
    if (!core_) return {};
    core_->assertThread();
    const int id = core_->nextId++;
    core_->listeners.push_back({id, QPointer<QObject>(context), context != nullptr,
                                Listener{std::move(onData), std::move(onError), std::move(onDone)}});
    std::weak_ptr<Core> weak = core_;
    return Subscription([weak, id] {
      if (auto core = weak.lock()) {
        core->assertThread();
        core->remove(id);
      }
    });
  }

  bool isClosed() const { return !core_ || core_->closed; }

 private:
  friend class StreamController<T>;
  struct Entry {
    int id;
    QPointer<QObject> context;
    bool hasContext;
    Listener listener;
  };
  struct Core {
    std::vector<Entry> listeners;
    int nextId = 1;
    bool closed = false;
#ifndef QT_NO_DEBUG
    QThread* owner = QThread::currentThread();
#endif
    void assertThread() const {
#ifndef QT_NO_DEBUG
      Q_ASSERT_X(QThread::currentThread() == owner, "Stream", "used from a thread that does not own it");
#endif
    }
    bool isLive(const Entry& e) const { return !e.hasContext || !e.context.isNull(); }
    bool hasLive() const {
      return std::any_of(listeners.begin(), listeners.end(), [this](const Entry& e) { return isLive(e); });
    }
    void remove(int id) {
      std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
    }
    template <class Fn>
    void each(Fn&& fn) {
      // Listeners may cancel themselves or others while being called.
      std::vector<int> ids;
      for (const auto& e : listeners) ids.push_back(e.id);
      for (int id : ids) {
        auto it = std::find_if(listeners.begin(), listeners.end(), [id](const Entry& e) { return e.id == id; });
        if (it == listeners.end()) continue;
        if (!isLive(*it)) {
          listeners.erase(it);
          continue;
        }
        Listener copy = it->listener;
        fn(copy);
      }
    }
  };
  explicit Stream(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

template <class T>
class StreamController {
 public:
  StreamController() : core_(std::make_shared<typename Stream<T>::Core>()) {}
  Stream<T> stream() const { return Stream<T>(core_); }

  void add(const T& value) {
    core_->assertThread();
    if (core_->closed) return;
    core_->each([&](auto& l) {
      if (l.onData) l.onData(value);
    });
  }
  void addError(const Failure& failure) {
    core_->assertThread();
    if (core_->closed) return;
    core_->each([&](auto& l) {
      if (l.onError) l.onError(failure);
    });
  }
  void close() {
    core_->assertThread();
    if (core_->closed) return;
    core_->closed = true;
    core_->each([](auto& l) {
      if (l.onDone) l.onDone();
    });
    core_->listeners.clear();
  }
  // Whether a listener is left whose subscription is held and whose context (if it
  // named one) still exists.
  bool hasListeners() const { return core_->hasLive(); }

 private:
  std::shared_ptr<typename Stream<T>::Core> core_;
};

}  // namespace morvia
