#pragma once
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// The target of an update as the release channel reports it.
struct UpdateInfo {
  QString version;
  QString sha256;    // hexadecimal, as the channel writes it
  QString fileName;  // the full package's file name on the update server
  qint64 size = 0;   // bytes, 0 when the channel does not say
  bool operator==(const UpdateInfo&) const = default;
};

// The four updater operations the start-up uses. The updater installs; it does not
// decide trust (the release feed guard does that around it).
class Updater {
 public:
  virtual ~Updater();
  // Prepares the installation for `channel` on the update server at `baseUrl`.
  [[nodiscard]] virtual Future<void> initialize(const QString& channel, const QString& baseUrl) = 0;
  // The newest full release above the running version, or none.
  [[nodiscard]] virtual Future<std::optional<UpdateInfo>> checkForUpdates() = 0;
  // Downloads the package into the packages folder. Percentages arrive later from the
  // event loop (never during the call); the stream ends when the package is complete
  // and fails with the download's failure.
  virtual Stream<int> downloadUpdates(const UpdateInfo& update) = 0;
  // Installs the downloaded package and starts the program again. When it restarts the
  // future never finishes (the process ends); finishing means nothing was applied.
  [[nodiscard]] virtual Future<void> applyUpdatesAndRestart(const UpdateInfo& update) = 0;
};

// The arguments the updater starts the program with to run its install hooks; a
// start with any of them only lets the updater do its work and ends at once.
inline const QStringList kUpdaterHookFlags{QStringLiteral("--veloapp-install"), QStringLiteral("--veloapp-updated"),
                                           QStringLiteral("--veloapp-obsolete"), QStringLiteral("--veloapp-uninstall")};

// The packages folder of this installation, under the application's data folder.
QString defaultPackagesFolder();

// The updater of the process (the feed updater with the installation's defaults).
std::shared_ptr<Updater> makeDefaultUpdater(Scope& scope);
inline const Provider<Updater> updaterProvider{makeDefaultUpdater, "updaterProvider"};

}  // namespace morvia
