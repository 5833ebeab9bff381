#pragma once
#include "platform/connectivity_service.h"

#include <QtNetwork/QNetworkInformation>

namespace morvia::runner {

// Connectivity from QNetworkInformation: the NetworkManager backend, else GLib's network
// monitor. Without either the machine counts as online.
class DesktopConnectivity : public platform::ConnectivityService {
  Q_OBJECT
 public:
  explicit DesktopConnectivity(QObject* parent = nullptr);

  bool isOnline() const override { return online_; }
  // The backend in use, or empty when none could be loaded.
  QString backendName() const { return backend_; }

  // Only "disconnected" is offline; unknown, local, site and online all count as online.
  static bool onlineFor(QNetworkInformation::Reachability reachability);

 private:
  void setOnline(bool online);
  bool online_ = true;
  QString backend_;
};

}  // namespace morvia::runner
