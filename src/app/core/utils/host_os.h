#pragma once
// The operating system this build runs on, in the word the server records for a
// terminal and the log shows: "macos", "windows" or "linux".
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace morvia {

inline QString hostOsName() {
#if defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
  return QStringLiteral("windows");
#else
  return QStringLiteral("linux");
#endif
}

}  // namespace morvia
