/*
 * Starts the updater and decides whether this process goes on. Success and failure of the
 * initialisation lead into the same continuation, which either hands code 0 to the exit function
 * or finishes the future the caller waits on.
 */
#include "features/updates/data/velopack_bootstrap.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/on_ui.h"
#include "features/updates/data/updater.h"
#include "platform/app_settings.h"

#include <QtCore/QDebug>
#include <QtCore/QPromise>

#include <cstdio>
#include <cstdlib>

namespace morvia {

void exitProcessNow(int code) {
  // _Exit() runs no destructors or exit handlers and need not flush C streams, so the log and the
  // streams are emptied first.
  AppLogger::drain();
  std::fflush(nullptr);
  // Immediate: no static destructors racing the log writer or Qt's threads.
  std::_Exit(code);
}

Future<void> runVelopackBootstrap(const QStringList& arguments, Updater& updater, QObject* context,
                                   std::function<void(int)> exitProcess) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  // Reads the arguments only once initialisation has settled, so in a hook run the updater has had
  // its turn before the process ends. finish() is not called on the hook path.
  auto afterInit = [promise, arguments, exitProcess] {
    for (const QString& a : arguments) {
      if (kUpdaterHookFlags.contains(a)) {
        exitProcess(0);
        return;
      }
    }
    promise->finish();
  };
  onUi(
      updater.initialize(AppSettings::value(Setting::UpdateChannel), AppSettings::value(Setting::UpdateFeedBaseUrl)),
      context, afterInit,
      [afterInit](const Failure& f) {
        const QString error = f.detail().isEmpty() ? f.message() : f.message() + QStringLiteral(": ") + f.detail();
        qDebug().noquote() << QStringLiteral("velopack: no se pudo inicializar (") + error + QStringLiteral("). La app abre igual.");
        afterInit();
      });
  return promise->future();
}

}  // namespace morvia
