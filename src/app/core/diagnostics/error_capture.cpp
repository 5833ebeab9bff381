/*
 * Feeds Qt's messages and exceptions from the registry into AppLogger. Install puts captureMessage
 * in front of the existing Qt handler, which captureMessage calls last, and gives the registry a
 * callback that turns an exception into text through describeException.
 */
#include "core/diagnostics/error_capture.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/failure.h"
#include "platform/platform_registry.h"

#include <QtCore/QtGlobal>

namespace morvia {

namespace {
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
      if (!message.isEmpty()) AppLogger::info(QStringLiteral("print"), message);
      break;
    case QtWarningMsg:
      AppLogger::warn(QString::fromLatin1(kFrameworkLogTag), message);
      break;
    case QtCriticalMsg:
    case QtFatalMsg:
      AppLogger::error(QString::fromLatin1(kFrameworkLogTag), message);
      // Qt aborts the process after a fatal message, so the queued lines must reach the disk
      // before the handler returns.
      if (type == QtFatalMsg) AppLogger::drain();
      break;
  }
  if (previousHandler) previousHandler(type, context, message);
}
}  // namespace

QString describeException(std::exception_ptr error) {
  try {
    // A null pointer skips the throw and gets the generic text at the end.
    if (error) std::rethrow_exception(error);
  } catch (const Failure& f) {
    return f.detail().isEmpty() ? f.message() : f.message() + QStringLiteral(": ") + f.detail();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("excepción desconocida");
}

void installErrorCapture(platform::PlatformRegistry* registry) {
  QtMessageHandler previous = qInstallMessageHandler(captureMessage);
  // A second install gets captureMessage back as the previous handler; storing it would make the
  // handler call itself without end.
  if (previous != captureMessage) previousHandler = previous;
  if (registry) {
    registry->setExceptionHandler([](std::exception_ptr error, const QString& where) {
      AppLogger::error(QStringLiteral("async"), describeException(error), where);
    });
  }
}

}  // namespace morvia
