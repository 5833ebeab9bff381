#pragma once
// A large pull written as a run of short transactions instead of one long one. The
// database worker runs its jobs one at a time, in order: a single transaction over a
// whole catalogue kept every other write (a sale, the device record saved at enrolment)
// waiting until it was all in. Each slice here is a job of its own, and the next one is
// queued only once the one before has come back to the UI thread, so a write queued in
// the meantime runs between the two and waits for one slice at most. The slices are
// written as jobs that give way (AppDatabase::writeGivingWay): a scan's few jobs, each
// posted when the one before is back, then all run before the next slice.
#include "core/providers/failure.h"
#include "core/providers/on_ui.h"
#include "platform/future.h"

#include <QtCore/QObject>
#include <QtCore/QPromise>

#include <exception>
#include <functional>
#include <memory>

namespace morvia {

// How a large pull is cut into transactions.
struct PullSlicing {
  // The most rows one transaction writes (the products: rounded up to whole chunks of
  // their conversion, 2,000 products each, and at most the four that may wait). Each
  // slice costs a commit and its own fill of the search index: against one transaction,
  // a 100,000-product pull took between a third and a half longer in a debug build.
  qsizetype rows = 4000;
  // Called on the UI thread between two slices, once the first of them has committed,
  // with the number of slices committed so far. A throw ends the pull there as a failure
  // (the slices written stay; the watermark keeps its old value).
  std::function<void(int slicesWritten)> between;
};

// Runs `slice()` (one write job, giving whether another slice is needed) until it gives
// false, each slice queued after the last one's outcome is back on `context`'s thread.
// Fails with the first slice's failure or the first throw of `between`; cancelled when
// `context` goes first.
[[nodiscard]] inline Future<void> writeInSlices(QObject* context, std::function<Future<bool>()> slice,
                                                std::function<void(int)> between) {
  struct Run {
    QObject* context = nullptr;
    std::function<Future<bool>()> slice;
    std::function<void(int)> between;
    QPromise<void> promise;
    int written = 0;

    void fail(std::exception_ptr error) {
      promise.setException(std::move(error));
      promise.finish();
    }
    static void next(const std::shared_ptr<Run>& run) {
      QFuture<bool> done;
      try {
        done = run->slice();
      } catch (...) {
        run->fail(std::current_exception());
        return;
      }
      onUi(
          done, run->context,
          [run](bool more) {
            ++run->written;
            if (!more) {
              run->promise.finish();
              return;
            }
            try {
              if (run->between) run->between(run->written);
            } catch (...) {
              run->fail(std::current_exception());
              return;
            }
            next(run);
          },
          [run](const Failure& failure) { run->fail(std::make_exception_ptr(failure)); });
    }
  };
  auto run = std::make_shared<Run>();
  run->context = context;
  run->slice = std::move(slice);
  run->between = std::move(between);
  run->promise.start();
  Future<void> finished = run->promise.future();
  Run::next(run);
  return finished;
}

}  // namespace morvia
