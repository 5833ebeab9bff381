/*
 * Replaces the real updater in tests: public fields script the outcome of each call, and counters
 * record how often it was made. Initialising, checking and applying return futures that are
 * already settled or stay pending, while a download hands back its stream first and emits from a
 * queued event, so the event loop must run before progress arrives.
 */
#pragma once
#include "core/providers/on_ui.h"
#include "features/updates/data/updater.h"
#include "platform/future.h"

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QPromise>

#include <memory>

namespace morvia::test {

// An updater that does what the test scripts. Its download writes `packageBytes`
// into `packageFolder` (so the guard can hash it) after reporting `progress`.
class FakeUpdater final : public QObject, public Updater {
 public:
  enum class Apply { Returns, Restarts, Fails };

  // initialize
  std::optional<Failure> initFailure;
  QString channel;
  QString baseUrl;
  int initCalls = 0;
  // checkForUpdates
  std::optional<UpdateInfo> update;
  std::optional<Failure> checkFailure;
  bool checkHangs = false;
  // downloadUpdates
  QList<int> progress{0, 50, 100};
  std::optional<Failure> downloadFailure;
  bool downloadHangs = false;  // reports `progress`, then never ends
  std::shared_ptr<StreamController<int>> lastDownload;
  QString packageFolder;
  QByteArray packageBytes;
  int downloads = 0;
  // applyUpdatesAndRestart
  Apply apply = Apply::Returns;
  int applies = 0;

  Future<void> initialize(const QString& c, const QString& b) override {
    ++initCalls;
    channel = c;
    baseUrl = b;
    if (initFailure) return failedFuture<void>(*initFailure);
    return readyFuture();
  }
  Future<std::optional<UpdateInfo>> checkForUpdates() override {
    // A hang wins over a failure, and a failure wins over the scripted update.
    if (checkHangs) return pending<std::optional<UpdateInfo>>();
    if (checkFailure) return failedFuture<std::optional<UpdateInfo>>(*checkFailure);
    return readyFuture(update);
  }
  Stream<int> downloadUpdates(const UpdateInfo& u) override {
    ++downloads;
    auto controller = std::make_shared<StreamController<int>>();
    lastDownload = controller;
    // Queued so that the caller can listen to the stream before the first percentage is added.
    QMetaObject::invokeMethod(this, [this, controller, u] {
      for (int p : progress) controller->add(p);
      if (downloadHangs) return;
      if (downloadFailure) {
        controller->addError(*downloadFailure);
        controller->close();
        return;
      }
      // Written before the stream closes, so whoever waits for the end finds the package on disk.
      QFile f(packageFolder + QLatin1Char('/') + u.fileName);
      if (f.open(QIODevice::WriteOnly)) f.write(packageBytes);
      f.close();
      controller->close();
    }, Qt::QueuedConnection);
    return controller->stream();
  }
  Future<void> applyUpdatesAndRestart(const UpdateInfo&) override {
    ++applies;
    switch (apply) {
      case Apply::Returns: return readyFuture();
      case Apply::Restarts: return pending<void>();
      case Apply::Fails: return failedFuture<void>(Failure(QStringLiteral("no se pudo aplicar")));
    }
    return readyFuture();
  }

 private:
  // A future that never finishes while this updater lives.
  template <class T>
  Future<T> pending() {
    auto p = std::make_shared<QPromise<T>>();
    p->start();
    // Destroying an unfinished QPromise cancels and finishes its future, so the promise is kept
    // here; shared_ptr<void> lets promises of different types share one list.
    kept_.push_back(p);
    return p->future();
  }
  std::vector<std::shared_ptr<void>> kept_;
};

}  // namespace morvia::test
