#pragma once
#include "platform/future.h"
// The password dialog that unlocks the developer tools for the rest of the process. The
// server checks the password; the dialog keeps every failure as its own error text.
#include <QtCore/QFuture>

#include <memory>

class QWidget;

namespace morvia {

class DevToolsGrpcDatasource;
class DevToolsUnlockedNotifier;

// Opens the dialog over `context`'s window; completes when it closes, whatever the
// outcome. A click beside it closes it like "Cancelar"; an answer that arrives after
// it closed is dropped, so the tools stay locked.
Future<void> showDevToolsPasswordDialog(std::shared_ptr<DevToolsGrpcDatasource> datasource,
                                         std::shared_ptr<DevToolsUnlockedNotifier> unlocked, QWidget* context);

}  // namespace morvia
