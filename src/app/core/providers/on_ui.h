#pragma once
#include "core/diagnostics/app_logger.h"
#include "core/providers/failure.h"
#include "core/providers/thread_inbox.h"
#include "platform/ready_future.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtCore/QThread>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace morvia {

// Runs `work` later on the UI thread, from any thread (work that finishes on a library's
// own threads, such as gRPC's completions, comes back through here). Without an
// application object there is no event loop to queue on, so it runs at once.
inline void postToUi(std::function<void()> work) {
  if (auto* app = QCoreApplication::instance()) {
    // Through the UI thread's inbox, which publishes what the work carries to that
    // thread visibly (see thread_inbox.h); Qt's own queue while the inbox is not there.
    if (ThreadInbox* inbox = ThreadInbox::ofApplication()) inbox->post(std::move(work));
    else QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
  } else {
    work();
  }
}

// Delivers a future's outcome to the UI thread. Call it on the thread that owns
// `context` (the UI thread). The continuation always runs later from the event loop,
// never inline, even when the future has already finished; it is dropped when
// `context` is destroyed first; an exception or a cancelled future goes to `onError`.
template <class T, class OnValue, class OnError>
void onUi(QFuture<T> future, QObject* context, OnValue onValue, OnError onError) {
  Q_ASSERT_X(context && context->thread() == QThread::currentThread(), "onUi",
             "call it on the thread that owns the context");
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                   [watcher, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
                     watcher->deleteLater();
                     QFuture<T> f = watcher->future();
                     try {
                       f.waitForFinished();  // rethrows the stored exception, if any
                     } catch (...) {
                       onError(Failure::from(std::current_exception()));
                       return;
                     }
                     if constexpr (std::is_void_v<T>) {
                       if (f.isCanceled()) {
                         onError(Failure(QStringLiteral("Operación cancelada")));
                         return;
                       }
                       onValue();
                     } else {
                       if (f.isCanceled() || f.resultCount() == 0) {
                         onError(Failure(QStringLiteral("Operación cancelada")));
                         return;
                       }
                       onValue(f.result());
                     }
                   });
  watcher->setFuture(std::move(future));
}

// Takes a dialog's or a sheet's answer (the overlays' futures: a choice, a confirmation, a
// form's outcome). An answer cannot fail: its future is only cancelled when the overlay's
// window goes, and then nobody is left to answer, so no failure handler is asked for.
template <class T, class Take>
void onAnswer(QFuture<T> answer, QObject* context, Take take) {
  // Only a closed window gets here (see above): there is nothing to do or to tell.
  onUi(std::move(answer), context, std::move(take), [](const Failure&) {});
}

// Where a failure of work nobody waits for is shown: the place the user acted (the
// counter's message line, a snack bar). Empty where nobody is there to tell (work in
// the background): the log line is all there is.
using FailureSink = std::function<void(const Failure&)>;

// The failure handler of work that can fail where nobody can do more than know it: the
// application log gets `what`, the message and the detail, and `show` (when given) gets
// the failure, to show it where the user acted. No failure handler is left empty on
// real work: it is this, or it says in one line why the failure cannot matter.
inline FailureSink reportFailure(QString what, FailureSink show = {}) {
  return [what = std::move(what), show = std::move(show)](const Failure& failure) {
    QString line = what + QStringLiteral(": ") + failure.message();
    if (!failure.detail().isEmpty()) line += QLatin1Char(' ') + failure.detail();
    AppLogger::warn(QStringLiteral("async"), line);
    if (show) show(failure);
  };
}

// Lets `future` run without waiting for it, for a caller that needs nothing it gives.
// Its failure is never dropped: it goes to reportFailure(what, show) on the UI thread
// (unless `context` has gone by then). This is the one fire-and-forget helper: no
// future is dropped, nor cast to void without a comment saying why nothing can fail.
template <class T>
void runUnawaited(QFuture<T> future, QObject* context, const QString& what, FailureSink show) {
  onUi(std::move(future), context, [](const auto&...) {}, reportFailure(what, std::move(show)));
}

// Takes the answer of a notifier that keeps its failure in its state, which its page
// already shows: the future never fails, so no failure handler is asked for. Should it
// fail all the same, that broken promise goes to the log rather than nowhere.
template <class T, class OnValue>
void onNotifierAnswer(QFuture<T> answer, QObject* context, OnValue onValue) {
  onUi(std::move(answer), context, std::move(onValue),
       reportFailure(QStringLiteral("una respuesta que guarda su falla en el estado falló")));
}

}  // namespace morvia
