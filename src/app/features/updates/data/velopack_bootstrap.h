#pragma once
#include "platform/future.h"
#include <QtCore/QFuture>
#include <QtCore/QStringList>

#include <functional>

class QObject;

namespace morvia {

class Updater;

// Ends the process at once with `code` (the log is flushed first).
void exitProcessNow(int code);

// Runs before the window opens: initialises the updater for the deployment's channel
// and feed address (a failure is only printed: the application opens anyway) and, when
// the updater started the program only to run one of its hooks, ends the process with
// code 0 through `exitProcess`. Otherwise the returned future finishes. `context` is an
// object of the UI thread that outlives the call.
[[nodiscard]] Future<void> runVelopackBootstrap(const QStringList& arguments, Updater& updater, QObject* context,
                                   std::function<void(int)> exitProcess = exitProcessNow);

}  // namespace morvia
