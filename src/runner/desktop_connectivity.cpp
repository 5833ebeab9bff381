/*
 * Turns Qt's reachability reports into one online flag. The constructor finds a backend, takes its
 * current state and subscribes to it; later reports pass through onlineFor() to setOnline(), which
 * signals only when the flag really changes.
 */
#include "runner/desktop_connectivity.h"

namespace morvia::runner {

DesktopConnectivity::DesktopConnectivity(QObject* parent) : ConnectivityService(parent) {
  // The monitor is one per process: reuse one already loaded.
  QNetworkInformation* info = QNetworkInformation::instance();
  if (!info) {
    // Order is preference: the first backend that loads wins, and glib is tried only when
    // networkmanager fails.
    for (const auto name : {QStringView(u"networkmanager"), QStringView(u"glib")}) {
      if (QNetworkInformation::loadBackendByName(name)) {
        info = QNetworkInformation::instance();
        break;
      }
    }
  }
  // Without a backend online_ keeps its initial true and backend_ stays empty, and onlineChanged
  // is never emitted.
  if (!info) return;
  backend_ = info->backendName();
  // Assigned directly, not through setOnline(), because nobody can be connected to the signal
  // while the object is still being constructed.
  online_ = onlineFor(info->reachability());
  connect(info, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability r) { setOnline(onlineFor(r)); });
}

bool DesktopConnectivity::onlineFor(QNetworkInformation::Reachability reachability) {
  return reachability != QNetworkInformation::Reachability::Disconnected;
}

void DesktopConnectivity::setOnline(bool online) {
  // Reachability can change without crossing the offline border, for instance from Local to
  // Online; both map to true, so no signal goes out.
  if (online == online_) return;
  online_ = online;
  Q_EMIT onlineChanged(online);
}

}  // namespace morvia::runner
