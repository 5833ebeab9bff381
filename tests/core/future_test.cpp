#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "platform/future.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace morvia;

namespace {

// A port as the features declare them: a virtual call that gives the project's future.
class CountPort {
 public:
  virtual ~CountPort() = default;
  virtual Future<int> count() = 0;
  virtual Future<void> save(bool fails) = 0;
};

class ReadyCountPort : public CountPort {
 public:
  // An implementation may return a plain QFuture where the port says Future.
  Future<int> count() override { return readyFuture(7); }
  Future<void> save(bool fails) override {
    if (fails) return failedFuture<void>(Failure(QStringLiteral("No se pudo guardar."), 14));
    return readyFuture();
  }
};

}  // namespace

TEST(Future, GoesWhereverAQFutureGoes) {
  ReadyCountPort port;
  QObject context;
  int seen = 0;
  onUi(port.count(), &context, [&](int v) { seen = v; }, [](const Failure&) {});
  const QFuture<int> plain = port.count();
  // A step may give the project's future; the chain waits for it.
  QFuture<int> chained = thenOnUi(plain, &context, [&port, &context](int v) -> Future<int> {
    return thenOnUi(port.count(), &context, [v](int w) { return v + w; });
  });
  EXPECT_EQ(test::await(chained), 14);
  EXPECT_EQ(seen, 7);
}

TEST(RunUnawaited, ShowsAFailureWhereTheUserActedAndNothingOnSuccess) {
  ReadyCountPort port;
  QObject context;
  QList<QString> shown;
  runUnawaited(port.save(true), &context, QStringLiteral("[Prueba] guardar"),
               [&](const Failure& failure) { shown.append(failure.message()); });
  runUnawaited(port.save(false), &context, QStringLiteral("[Prueba] guardar"),
               [&](const Failure& failure) { shown.append(failure.message()); });
  test::flushEvents();
  ASSERT_TRUE(test::waitUntil([&] { return !shown.isEmpty(); }));
  test::flushEvents();
  EXPECT_EQ(shown, QList<QString>{QStringLiteral("No se pudo guardar.")});
}
