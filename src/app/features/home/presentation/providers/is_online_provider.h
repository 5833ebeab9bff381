/*
 * Publishes the platform's connectivity as a bool: the notifier takes the service's value at
 * construction and then follows its change signal.
 */
#pragma once
// Whether the terminal has a network connection, from the platform's connectivity
// monitor. Unknown (no monitor) counts as online.
#include "core/providers/notifier.h"
#include "core/providers/platform_providers.h"
#include "core/providers/scope.h"
#include "platform/connectivity_service.h"

#include <QtCore/QPointer>

#include <memory>

namespace morvia {

class IsOnlineNotifier : public Notifier<bool> {
 public:
  // The initial value is read here because the signal reports later changes only. A null service
  // leaves the state at true for good. Using this as the connection context drops the lambda when
  // the notifier is destroyed.
  explicit IsOnlineNotifier(platform::ConnectivityService* connectivity)
      : Notifier<bool>(connectivity ? connectivity->isOnline() : true), connectivity_(connectivity) {
    if (connectivity_)
      QObject::connect(connectivity_, &platform::ConnectivityService::onlineChanged, this,
                       [this](bool online) { setState(online); });
  }
  bool isOnline() const { return state(); }

 private:
  // Does not own the service, and turns null if the service is destroyed first.
  QPointer<platform::ConnectivityService> connectivity_;
};

inline const Provider<IsOnlineNotifier> isOnlineProvider{
    [](Scope& scope) {
      return std::make_shared<IsOnlineNotifier>(
          platformService<platform::ConnectivityService>(scope, platform::service::connectivity));
    },
    "isOnlineProvider"};

}  // namespace morvia
