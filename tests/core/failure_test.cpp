// A failure keeps its kind as a type: thrown through a future, copied on the way to
// the UI thread and stored again, it is still found by type, never by its text.
#include "core/providers/failure.h"
#include "core/providers/on_ui.h"
#include "test_helpers.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QObject>
#include <gtest/gtest.h>

#include <optional>

using namespace morvia;

namespace {

class ShelfFailure : public Failure {
 public:
  enum class Kind { Empty, Locked };
  ShelfFailure(Kind kind, const QString& message) : Failure(message, 9), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class LockedShelf final : public ShelfFailure {
 public:
  LockedShelf() : ShelfFailure(Kind::Locked, QStringLiteral("Estante bloqueado")) {}
};

class OtherFailure final : public Failure {
 public:
  OtherFailure() : Failure(QStringLiteral("Otra cosa")) {}
};

// The failure as onUi's error path hands it over, copied once more afterwards.
std::optional<Failure> deliveredFailure(QFuture<int> future) {
  QObject context;
  std::optional<Failure> got;
  onUi(future, &context, [](int) {}, [&got](const Failure& f) { got = f; });
  test::waitUntil([&] { return got.has_value(); });
  if (!got) return std::nullopt;
  Failure copy = *got;  // as a notifier's state would keep it
  return copy;
}

}  // namespace

TEST(Failure, KeepsItsTypeThroughAFutureAndCopies) {
  struct Case {
    const char* what;
    QFuture<int> future;
  };
  const Case cases[] = {
      {"thrown on a worker thread", QtConcurrent::run([]() -> int { throw LockedShelf(); })},
      {"a failed future", failedFuture<int>(LockedShelf())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto failure = deliveredFailure(c.future);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is<LockedShelf>());
    ASSERT_TRUE(failure->is<ShelfFailure>());
    EXPECT_EQ(failure->as<ShelfFailure>()->kind(), ShelfFailure::Kind::Locked);
    EXPECT_FALSE(failure->is<OtherFailure>());
    EXPECT_EQ(failure->message(), QStringLiteral("Estante bloqueado"));
    EXPECT_EQ(failure->code(), 9);
    EXPECT_TRUE(failure->detail().isEmpty());  // the kind is not written as text
  }
}

TEST(Failure, OtherExceptionsAreGenericAndOfNoKind) {
  const Failure plain = Failure::from(std::make_exception_ptr(std::runtime_error("disco lleno")));
  EXPECT_EQ(plain.message(), QStringLiteral("Error inesperado"));
  EXPECT_EQ(plain.detail(), QStringLiteral("disco lleno"));
  EXPECT_FALSE(plain.is<ShelfFailure>());
  EXPECT_TRUE(plain.is<Failure>());

  // A failure made directly (not captured) is of its own type too.
  const LockedShelf direct;
  const Failure& asBase = direct;
  EXPECT_TRUE(asBase.is<ShelfFailure>());
}
