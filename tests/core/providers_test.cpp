/*
 * Checks the provider scope, notifiers, async values, delivery of futures to a context's thread,
 * streams and the fake clock. A read through a Scope builds what is missing, and an invalidation
 * removes the value along with what was built from it. onUi() callbacks arrive only once events
 * are processed, so those tests wait or flush, whereas stream and clock callbacks have run by the
 * time add() or advance() returns. The counters and the cycle pointer are globals that a test has
 * to set before relying on them.
 */
#include "core/providers/async_value.h"
#include "core/providers/clock.h"
#include "core/providers/notifier.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "test_helpers.h"

#include <QtConcurrent/QtConcurrent>
#include <gtest/gtest.h>

using namespace morvia;

namespace {
struct Counter {
  int value;
};
int built = 0;
int disposed = 0;
const Provider<Counter> baseProvider{[](Scope& s) {
  ++built;
  // Registered during the build, so it runs when this value is invalidated or when its scope is
  // disposed.
  s.onDispose([] { ++disposed; });
  return std::make_shared<Counter>(Counter{10});
}};
// The read goes through the scope, which ties this value to baseProvider: invalidating that one
// drops this one too. With the base at 10 it gives 20.
const Provider<Counter> doubledProvider{[](Scope& s) {
  return std::make_shared<Counter>(Counter{s.read(baseProvider)->value * 2});
}};
const FamilyProvider<Counter, QString, int> familyProvider{[](Scope&, const QString& text, const int& n) {
  return std::make_shared<Counter>(Counter{static_cast<int>(text.size()) * n});
}};
// The two providers need each other, so one has to be reached through a pointer. It is null until
// the cycle test sets it; cycleA must not be read before that.
Provider<Counter>* cycleB = nullptr;
const Provider<Counter> cycleA{[](Scope& s) { return s.read(*cycleB); }};
const Provider<Counter> cycleBValue{[](Scope& s) { return s.read(cycleA); }};
}  // namespace

TEST(Scope, CreatesLazilyOnceAndRebuildsDependentsAfterInvalidation) {
  built = disposed = 0;
  Scope scope;
  EXPECT_FALSE(scope.isCreated(baseProvider));
  EXPECT_EQ(scope.read(doubledProvider)->value, 20);
  EXPECT_EQ(scope.read(doubledProvider).get(), scope.read(doubledProvider).get());
  EXPECT_EQ(built, 1);

  // Holding the old object keeps its address in use, so the rebuilt one cannot land on it and the
  // pointer comparison below means something.
  auto before = scope.read(doubledProvider);
  scope.invalidate(baseProvider);
  EXPECT_EQ(disposed, 1);
  EXPECT_FALSE(scope.isCreated(doubledProvider)) << "a dependent goes with its dependency";
  EXPECT_NE(scope.read(doubledProvider).get(), before.get());
  EXPECT_EQ(built, 2);
  scope.dispose();
  EXPECT_EQ(disposed, 2);
}

TEST(Scope, OverridesReplaceValuesAndFactories) {
  Scope scope;
  scope.overrideValue(baseProvider, std::make_shared<Counter>(Counter{3}));
  EXPECT_EQ(scope.read(doubledProvider)->value, 6);
  scope.overrideFactory(baseProvider, Provider<Counter>::Factory([](Scope&) { return std::make_shared<Counter>(Counter{5}); }));
  EXPECT_EQ(scope.read(doubledProvider)->value, 10) << "overriding invalidates what was built from the old value";
}

TEST(Scope, FamiliesKeepOneValuePerArgumentTuple) {
  Scope scope;
  auto a = scope.read(familyProvider, QStringLiteral("abc"), 2);
  auto b = scope.read(familyProvider, QStringLiteral("abc"), 3);
  EXPECT_EQ(a->value, 6);
  EXPECT_EQ(b->value, 9);
  EXPECT_EQ(scope.read(familyProvider, QStringLiteral("abc"), 2).get(), a.get());
  // Only the tuple ("abc", 2) is dropped; ("abc", 3) keeps its object. Both a and b are still
  // held, so neither address can be reused.
  scope.invalidate(familyProvider, QStringLiteral("abc"), 2);
  EXPECT_NE(scope.read(familyProvider, QStringLiteral("abc"), 2).get(), a.get());
  EXPECT_EQ(scope.read(familyProvider, QStringLiteral("abc"), 3).get(), b.get());
}

TEST(Scope, ReadingACycleThrowsAndLeavesNothingBehind) {
  cycleB = const_cast<Provider<Counter>*>(&cycleBValue);
  Scope scope;
  // cycleA reads cycleBValue, which reads cycleA again while it is still being built; that second
  // entry throws instead of recursing without end.
  EXPECT_THROW(scope.read(cycleA), std::logic_error);
  EXPECT_FALSE(scope.isCreated(cycleA));
  EXPECT_FALSE(scope.isCreated(cycleBValue));
}

namespace {
class CountNotifier : public Notifier<int> {
 public:
  void set(int v) { setState(v); }
};
}  // namespace

TEST(Notifier, PublishesOnlyNewStates) {
  CountNotifier n;
  int published = 0;
  QObject::connect(&n, &NotifierBase::changed, [&] { ++published; });
  n.set(1);
  // Equal to the current state, so it is not published: three calls give two signals.
  n.set(1);
  n.set(2);
  EXPECT_EQ(published, 2);
  EXPECT_EQ(n.state(), 2);
}

TEST(AsyncValue, KeepsThePreviousValueWhileLoadingAndOnError) {
  auto v = AsyncValue<int>::data(4);
  auto loading = v.toLoading();
  EXPECT_TRUE(loading.isLoading());
  ASSERT_TRUE(loading.hasValue());
  EXPECT_EQ(loading.value(), 4);
  auto failed = AsyncValue<int>::error(Failure(QStringLiteral("Sin conexión"), 14), 4);
  EXPECT_EQ(failed.error().code(), 14);
  // The error still carries the value 4, yet when() takes the error branch, so older data does not
  // hide a failure.
  EXPECT_EQ(failed.when([](int) { return 1; }, [] { return 2; }, [](const Failure&) { return 3; }), 3);
}

TEST(OnUi, AlwaysQueuesEvenWhenTheFutureIsReady) {
  QObject context;
  bool called = false;
  onUi(readyFuture(5), &context, [&](int v) { called = (v == 5); }, [](const Failure&) {});
  EXPECT_FALSE(called) << "never inline";
  ASSERT_TRUE(test::waitUntil([&] { return called; }));
}

TEST(OnUi, DeliversWorkerResultsAndFailuresOnTheContextThread) {
  QObject context;
  int value = 0;
  QString failure;
  bool onUiThread = false;
  onUi(QtConcurrent::run([] { return 42; }), &context, [&](int v) {
    value = v;
    onUiThread = QThread::currentThread() == context.thread();
  }, [](const Failure&) {});
  onUi(QtConcurrent::run([]() -> int { throw Failure(QStringLiteral("La venta no existe."), 5); }), &context,
       [](int) {}, [&](const Failure& f) { failure = f.message(); });
  // The two futures finish in no fixed order, so the wait covers both.
  ASSERT_TRUE(test::waitUntil([&] { return value == 42 && !failure.isEmpty(); }));
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(failure, QStringLiteral("La venta no existe."));
}

TEST(OnUi, DropsTheCallWhenTheContextIsGone) {
  bool called = false;
  QPromise<int> promise;
  {
    QObject context;
    onUi(promise.future(), &context, [&](int) { called = true; }, [&](const Failure&) { called = true; });
  }
  promise.start();
  promise.addResult(1);
  promise.finish();
  // Gives a wrongly queued call the chance to run; without it the check below would pass even with
  // one pending.
  test::flushEvents();
  EXPECT_FALSE(called);
}

TEST(Stream, DeliversInOrderUntilCancelledOrContextDies) {
  StreamController<int> controller;
  QList<int> first, second;
  auto* context = new QObject;
  auto sub = controller.stream().listen(nullptr, [&](const int& v) { first << v; });
  Subscription withContext = controller.stream().listen(context, [&](const int& v) { second << v; });
  controller.add(1);
  delete context;
  EXPECT_TRUE(controller.hasListeners()) << "the first listener is still live";
  controller.add(2);
  sub.cancel();
  EXPECT_FALSE(controller.hasListeners()) << "a listener whose context died does not count";
  controller.add(3);
  EXPECT_EQ(first, QList<int>({1, 2}));
  EXPECT_EQ(second, QList<int>({1}));
  bool done = false;
  Subscription last = controller.stream().listen(nullptr, [](const int&) {}, {}, [&] { done = true; });
  controller.close();
  EXPECT_TRUE(done);
  EXPECT_TRUE(controller.stream().isClosed());
}

TEST(Stream, ASubscriptionEndsWhenItsLastOwnerGoes) {
  StreamController<int> controller;
  QList<int> seen;
  {
    Subscription outer;
    {
      Subscription inner = controller.stream().listen(nullptr, [&](const int& v) { seen << v; });
      controller.add(1);
      outer = std::move(inner);
      // The move empties inner, so its destructor at the end of this block leaves the listener
      // alone.
      EXPECT_FALSE(inner.isActive());
    }
    controller.add(2);  // the moved-to handle keeps the listener
    EXPECT_TRUE(outer.isActive());
  }
  controller.add(3);
  EXPECT_EQ(seen, QList<int>({1, 2}));
  EXPECT_FALSE(controller.hasListeners());

  // Assigning over a live handle ends the listener it held.
  QList<int> a, b;
  Subscription s = controller.stream().listen(nullptr, [&](const int& v) { a << v; });
  s = controller.stream().listen(nullptr, [&](const int& v) { b << v; });
  controller.add(4);
  EXPECT_EQ(a, QList<int>());
  EXPECT_EQ(b, QList<int>({4}));
}

TEST(FakeClock, RunsDueTimersInOrderWithoutRealTime) {
  FakeClock clock;
  QObject context;
  QStringList fired;
  clock.every(60000, &context, [&] { fired << QStringLiteral("tick@%1").arg(clock.now().time().toString("HH:mm")); });
  auto handle = clock.after(90000, &context, [&] { fired << QStringLiteral("once"); });
  // Inside a callback now() is the time the timer was due, not the end of the jump. From 10:00,
  // this one advance gives the tick at 10:01, the single shot at 90 s, then the tick at 10:02,
  // which is due exactly at the end and still runs.
  clock.advance(120000);
  EXPECT_EQ(fired, QStringList({"tick@10:01", "once", "tick@10:02"}));
  // Cancelling a shot that has already fired does not touch the repeating timer, whose tick at
  // 10:03 is the fourth entry.
  handle.cancel();
  clock.advance(60000);
  EXPECT_EQ(fired.size(), 4);
}
