/*
 * Pins how ModalGuard lets one modal through at a time: open runs the opener only while nothing is
 * open, and the future it returns ends with the modal's answer, failure or cancellation, after
 * which the guard is free again. Most tests use a fake modal whose promise they finish by hand, so
 * they decide when it closes.
 */
#include "core/providers/modal_guard.h"

#include "core/providers/failure.h"
#include "platform/future.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

// The "modal": a future the test finishes by hand, and a count of how often it was shown.
struct FakeModal {
  int shown = 0;
  std::unique_ptr<QPromise<QString>> promise;
  // Each call replaces the promise, and dropping an unfinished one cancels its future, so finish
  // one modal before having the next shown.
  Future<QString> show() {
    ++shown;
    promise = std::make_unique<QPromise<QString>>();
    promise->start();
    return promise->future();
  }
};

TEST(ModalGuard, SecondOpenWhileOpenReturnsNothingAtOnce) {
  ModalGuard guard;
  FakeModal modal;
  EXPECT_FALSE(guard.isOpen());

  QFuture<std::optional<QString>> first = guard.open([&] { return modal.show(); });
  QFuture<std::optional<QString>> second = guard.open([&] { return modal.show(); });
  EXPECT_EQ(modal.shown, 1);
  EXPECT_TRUE(guard.isOpen());
  // result() blocks until there is a result, so this assertion keeps a second open that hangs from
  // stalling the test.
  ASSERT_TRUE(second.isFinished());
  EXPECT_EQ(second.result(), std::nullopt);
  EXPECT_FALSE(first.isFinished());

  modal.promise->addResult(QStringLiteral("aceptar"));
  modal.promise->finish();
  EXPECT_EQ(test::await(first), std::optional<QString>(QStringLiteral("aceptar")));
  EXPECT_FALSE(guard.isOpen());

  QFuture<std::optional<QString>> third = guard.open([&] { return modal.show(); });
  EXPECT_EQ(modal.shown, 2);
  modal.promise->addResult(QStringLiteral("otra vez"));
  modal.promise->finish();
  EXPECT_EQ(test::await(third), std::optional<QString>(QStringLiteral("otra vez")));
}

TEST(ModalGuard, FailurePassesOnAndFreesTheGuard) {
  ModalGuard guard;
  FakeModal modal;
  QFuture<std::optional<QString>> failing = guard.open([&] { return modal.show(); });
  modal.promise->setException(std::make_exception_ptr(Failure(QStringLiteral("No se pudo abrir"), 7)));
  modal.promise->finish();
  test::waitUntil([&] { return failing.isFinished(); });
  try {
    // waitForFinished rethrows the exception stored in the future, so the next line runs only if
    // none arrived.
    failing.waitForFinished();
    ADD_FAILURE() << "the failure was swallowed";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message(), QStringLiteral("No se pudo abrir"));
    EXPECT_EQ(f.code(), 7);
  }
  EXPECT_FALSE(guard.isOpen());

  // An opener that throws before returning a future frees the guard too.
  QFuture<std::optional<QString>> thrown =
      guard.open([]() -> Future<QString> { throw Failure(QStringLiteral("Sin ventana")); });
  // The opener throws during open itself, yet the failure has to come through the future: open
  // returns normally above.
  EXPECT_THROW(thrown.waitForFinished(), Failure);
  EXPECT_FALSE(guard.isOpen());

  // What it answers is not what this test reads.
  (void)guard.open([&] { return modal.show(); });
  // One showing for the failed modal and one for the last open; the throwing opener never reached
  // the modal.
  EXPECT_EQ(modal.shown, 2);
}

TEST(ModalGuard, CancelledModalCancelsTheResult) {
  ModalGuard guard;
  FakeModal modal;
  QFuture<std::optional<QString>> result = guard.open([&] { return modal.show(); });
  modal.promise.reset();  // a promise dropped unfinished cancels its future
  test::waitUntil([&] { return result.isFinished(); });
  EXPECT_TRUE(result.isCanceled());
  EXPECT_FALSE(guard.isOpen());
}

TEST(ModalGuard, VoidOpenerReportsWhetherItWasShown) {
  ModalGuard guard;
  QPromise<void> closing;
  closing.start();
  int shown = 0;
  auto opener = [&] {
    ++shown;
    return closing.future();
  };
  // A void opener has no answer to carry, so the result is a bool: true once a shown modal has
  // closed, false for a refused open.
  QFuture<bool> first = guard.open(opener);
  QFuture<bool> second = guard.open(opener);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(second.result());
  closing.finish();
  EXPECT_TRUE(test::await(first));
  EXPECT_FALSE(guard.isOpen());
}

TEST(ModalGuard, GuardDestroyedWhileOpenIsSafe) {
  FakeModal modal;
  QFuture<std::optional<QString>> result;
  {
    // The guard dies here with its modal still open; finishing the promise afterwards must deliver
    // the answer without needing the guard.
    ModalGuard guard;
    result = guard.open([&] { return modal.show(); });
  }
  modal.promise->addResult(QStringLiteral("ok"));
  modal.promise->finish();
  EXPECT_EQ(test::await(result), std::optional<QString>(QStringLiteral("ok")));
}

}  // namespace
}  // namespace morvia
