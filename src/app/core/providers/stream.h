#pragma once
#include "core/providers/failure.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace morvia {

// A typed stream of values on the UI thread with explicitly cancelled subscriptions.
// The controller side adds values, errors and the end; every listener gets them
// synchronously, in subscription order. A listener tied to a context object stops
// receiving when that object is destroyed.
template <class T>
class StreamController;

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::make_shared<std::function<void()>>(std::move(cancel))) {}
  void cancel() {
    if (cancel_ && *cancel_) {
      auto c = std::move(*cancel_);
      *cancel_ = nullptr;
      c();
    }
  }
  bool isActive() const { return cancel_ && *cancel_; }

 private:
  std::shared_ptr<std::function<void()>> cancel_;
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

  Subscription listen(QObject* context, std::function<void(const T&)> onData,
                      std::function<void(const Failure&)> onError = {}, std::function<void()> onDone = {}) const {
    if (!core_) return {};
    const int id = core_->nextId++;
    core_->listeners.push_back({id, QPointer<QObject>(context), context != nullptr,
                                Listener{std::move(onData), std::move(onError), std::move(onDone)}});
    std::weak_ptr<Core> weak = core_;
    return Subscription([weak, id] {
      if (auto core = weak.lock()) core->remove(id);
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
        if (it->hasContext && !it->context) {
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
    if (core_->closed) return;
    core_->each([&](auto& l) {
      if (l.onData) l.onData(value);
    });
  }
  void addError(const Failure& failure) {
    if (core_->closed) return;
    core_->each([&](auto& l) {
      if (l.onError) l.onError(failure);
    });
  }
  void close() {
    if (core_->closed) return;
    core_->closed = true;
    core_->each([](auto& l) {
      if (l.onDone) l.onDone();
    });
    core_->listeners.clear();
  }
  bool hasListeners() const { return !core_->listeners.empty(); }

 private:
  std::shared_ptr<typename Stream<T>::Core> core_;
};

}  // namespace morvia
