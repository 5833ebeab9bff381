#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <vector>

namespace morvia {

class Scope;

// A provider describes how to build one long-lived value from a scope. It holds no
// value itself: the scope that reads it creates the value on first read and keeps it
// until the provider is invalidated or the scope is disposed. Declare providers as
// `inline const` globals beside what they provide.
template <class T>
class Provider {
 public:
  using Value = T;
  using Factory = std::function<std::shared_ptr<T>(Scope&)>;
  explicit Provider(Factory factory, const char* name = "") : factory_(std::move(factory)), name_(name) {}
  const Factory& factory() const { return factory_; }
  const char* name() const { return name_; }

 private:
  Factory factory_;
  const char* name_;
};

// A family of providers: one value per distinct argument tuple (the arguments must be
// ordered with operator<).
template <class T, class... Args>
class FamilyProvider {
 public:
  using Value = T;
  using Factory = std::function<std::shared_ptr<T>(Scope&, const Args&...)>;
  explicit FamilyProvider(Factory factory, const char* name = "") : factory_(std::move(factory)), name_(name) {}
  const Factory& factory() const { return factory_; }
  const char* name() const { return name_; }

 private:
  Factory factory_;
  const char* name_;
};

// The state container. Values are created lazily, cached, and disposed in reverse
// order of creation. A provider whose factory reads another provider depends on it:
// invalidating the dependency invalidates the dependent too, so its next read rebuilds
// it from the new value. Tests override any provider before reading it.
// A scope belongs to the thread that creates it (the UI thread); it is not thread-safe,
// and debug builds assert that every read, override and invalidation happens there.
class Scope {
 public:
  Scope() = default;
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() { dispose(); }

  template <class T>
  std::shared_ptr<T> read(const Provider<T>& provider) {
    assertOwnerThread();
    const void* key = &provider;
    if (auto it = single_.find(key); it != single_.end()) return use<T>(it->second);
    auto factory = provider.factory();
    if (auto o = overrides_.find(key); o != overrides_.end())
      factory = *std::static_pointer_cast<typename Provider<T>::Factory>(o->second);
    const int id = begin(provider.name());
    single_[key] = id;
    nodes_[id].unindex = [this, key] { single_.erase(key); };
    return build<T>(id, [&] { return factory(*this); });
  }

  template <class T, class... Args>
  std::shared_ptr<T> read(const FamilyProvider<T, Args...>& provider, const Args&... args) {
    assertOwnerThread();
    using Index = std::map<std::tuple<std::decay_t<Args>...>, int>;
    const void* key = &provider;
    auto& slot = families_[key];
    if (!slot) slot = std::make_shared<Index>();
    auto index = std::static_pointer_cast<Index>(slot);
    auto tupleKey = std::make_tuple(args...);
    if (auto it = index->find(tupleKey); it != index->end()) return use<T>(it->second);
    auto factory = provider.factory();
    if (auto o = overrides_.find(key); o != overrides_.end())
      factory = *std::static_pointer_cast<typename FamilyProvider<T, Args...>::Factory>(o->second);
    const int id = begin(provider.name());
    (*index)[tupleKey] = id;
    std::weak_ptr<Index> weakIndex = index;
    nodes_[id].unindex = [weakIndex, tupleKey] {
      if (auto i = weakIndex.lock()) i->erase(tupleKey);
    };
    return build<T>(id, [&] { return factory(*this, args...); });
  }

  // Replaces a provider's value (or factory) for this scope. Meant for tests and for
  // wiring at start-up; an already created value is invalidated.
  template <class T>
  void overrideValue(const Provider<T>& provider, std::shared_ptr<T> value) {
    overrideFactory(provider, typename Provider<T>::Factory([value](Scope&) { return value; }));
  }
  template <class T>
  void overrideFactory(const Provider<T>& provider, typename Provider<T>::Factory factory) {
    assertOwnerThread();
    invalidate(provider);
    overrides_[&provider] = std::make_shared<typename Provider<T>::Factory>(std::move(factory));
  }
  template <class T, class... Args>
  void overrideFactory(const FamilyProvider<T, Args...>& provider,
                       typename FamilyProvider<T, Args...>::Factory factory) {
    assertOwnerThread();
    invalidate(provider);
    overrides_[&provider] = std::make_shared<typename FamilyProvider<T, Args...>::Factory>(std::move(factory));
  }

  // Disposes the provider's value and everything that depends on it; the next read builds anew.
  template <class T>
  void invalidate(const Provider<T>& provider) {
    assertOwnerThread();
    if (auto it = single_.find(&provider); it != single_.end()) invalidateNode(it->second);
  }
  template <class T, class... Args>
  void invalidate(const FamilyProvider<T, Args...>& provider, const Args&... args) {
    using Index = std::map<std::tuple<std::decay_t<Args>...>, int>;
    auto slot = families_.find(&provider);
    if (slot == families_.end()) return;
    auto index = std::static_pointer_cast<Index>(slot->second);
    if (auto it = index->find(std::make_tuple(args...)); it != index->end()) invalidateNode(it->second);
  }
  // Every member of a family.
  template <class T, class... Args>
  void invalidate(const FamilyProvider<T, Args...>& provider) {
    using Index = std::map<std::tuple<std::decay_t<Args>...>, int>;
    auto slot = families_.find(&provider);
    if (slot == families_.end()) return;
    auto index = std::static_pointer_cast<Index>(slot->second);
    std::vector<int> ids;
    for (const auto& [k, id] : *index) ids.push_back(id);
    for (int id : ids) invalidateNode(id);
  }

  template <class T>
  bool isCreated(const Provider<T>& provider) const {
    return single_.count(&provider) > 0;
  }

  // Registers a callback run when the value now being built is disposed. Only valid
  // inside a provider's factory.
  void onDispose(std::function<void()> callback) {
    if (building_.empty()) throw std::logic_error("Scope::onDispose outside a provider factory");
    nodes_[building_.back()].disposers.push_back(std::move(callback));
  }

  // Disposes every value, newest first. The scope can be used again afterwards.
  void dispose() {
    while (!nodes_.empty()) invalidateNode(nodes_.rbegin()->first);
  }

 private:
  void assertOwnerThread() const {
    Q_ASSERT_X(std::this_thread::get_id() == owner_, "Scope", "a scope is used only on the thread that created it");
  }

  struct Node {
    std::shared_ptr<void> value;
    std::vector<std::function<void()>> disposers;
    std::set<int> dependents;
    std::function<void()> unindex;
    const char* name = "";
    bool ready = false;
  };

  int begin(const char* name) {
    const int id = nextId_++;
    nodes_[id].name = name;
    noteDependency(id);
    return id;
  }

  void noteDependency(int id) {
    if (!building_.empty()) nodes_[id].dependents.insert(building_.back());
  }

  template <class T>
  std::shared_ptr<T> use(int id) {
    Node& node = nodes_.at(id);
    if (!node.ready)
      throw std::logic_error(std::string("Scope: provider read while it is being built (cycle): ") + node.name);
    noteDependency(id);
    return std::static_pointer_cast<T>(node.value);
  }

  template <class T, class Make>
  std::shared_ptr<T> build(int id, Make&& make) {
    building_.push_back(id);
    std::shared_ptr<T> value;
    try {
      value = make();
    } catch (...) {
      building_.pop_back();
      invalidateNode(id);  // a failed build leaves nothing behind; the next read retries
      throw;
    }
    building_.pop_back();
    Node& node = nodes_.at(id);
    node.value = value;
    node.ready = true;
    return value;
  }

  void invalidateNode(int id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) return;
    std::set<int> dependents = std::move(it->second.dependents);
    for (int d : dependents) invalidateNode(d);
    it = nodes_.find(id);
    if (it == nodes_.end()) return;
    Node node = std::move(it->second);
    nodes_.erase(it);
    if (node.unindex) node.unindex();
    for (auto d = node.disposers.rbegin(); d != node.disposers.rend(); ++d) (*d)();
    node.value.reset();
  }

  std::map<int, Node> nodes_;  // ordered by creation
  std::map<const void*, int> single_;
  std::map<const void*, std::shared_ptr<void>> families_;
  std::map<const void*, std::shared_ptr<void>> overrides_;
  std::vector<int> building_;
  int nextId_ = 1;
  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace morvia
