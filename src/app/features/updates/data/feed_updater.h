#pragma once
#include "core/providers/clock.h"
#include "features/updates/data/updater.h"
#include "platform/future.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QThread>

#include <functional>
#include <memory>

namespace morvia {

struct FeedUpdaterOptions {
  QString currentVersion;     // the running version
  QString packagesFolder;     // where packages are downloaded
  QString installFolder;      // the installed program's folder, unpacked over
  QString program;            // started again after the update
  QStringList restartArguments;
  qint64 stallLimitMs = 15000;        // the feed whole; the package between two bytes
  qint64 maxFeedBytes = 1024 * 1024;  // a larger feed is refused
  // Starts the program detached; false when it could not be started.
  std::function<bool(const QString& program, const QStringList& arguments)> launch;
  // Ends this process once the new one has been started.
  std::function<void()> quit;

  // The running installation: MORVIA_VERSION, the data folder's "packages", the
  // program's folder and file, its arguments without the updater's hook flags.
  static FeedUpdaterOptions forThisProcess();
};

// The updater of this platform, over the same release feed as the guard reads:
// "releases.<channel>.json" beside the packages on the update server. A package is a
// tar archive of the program's folder; applying it unpacks it next to the installed
// program and moves every file into place by rename, then starts the program again.
class FeedUpdater final : public QObject, public Updater {
 public:
  FeedUpdater(FeedUpdaterOptions options, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
  ~FeedUpdater() override;

  [[nodiscard]] Future<void> initialize(const QString& channel, const QString& baseUrl) override;
  [[nodiscard]] Future<std::optional<UpdateInfo>> checkForUpdates() override;
  Stream<int> downloadUpdates(const UpdateInfo& update) override;
  [[nodiscard]] Future<void> applyUpdatesAndRestart(const UpdateInfo& update) override;

  // Unpacks `package` (verified against `sha256`) over `installFolder`. Blocking: runs
  // on a worker thread. Throws Failure.
  static void installPackage(const QString& package, const QString& sha256, const QString& installFolder);

 private:
  QString feedUrl() const;

  FeedUpdaterOptions options_;
  std::shared_ptr<Clock> clock_;
  QString channel_;
  QString baseUrl_;
  bool initialized_ = false;
  QList<QPointer<QThread>> threads_;
  // Kept unfinished once the new program has been started: the caller never hears back.
  std::shared_ptr<QPromise<void>> restarting_;
};

}  // namespace morvia
