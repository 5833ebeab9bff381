#pragma once
#include "platform/future.h"
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

namespace morvia {

// The application log: "logs/morvia.log" under the application-support folder, one
// line per entry ("<local ISO time> <LEVEL> [<tag>] <message>"), rotated above 512 KiB
// into morvia.1.log and morvia.2.log. Writes are queued to one background writer, so
// lines land in call order, callers never wait for the disk, and nothing ever throws.
// A line that repeats the one before it (same level, tag and message) is counted and
// written once as "(la línea anterior se repitió N veces más)" when another line comes,
// on `drain` or `readAll`; this run's start-up lines (tag "boot") open each new file
// after a rotation, so a flood never pushes the start of the run out of the log.
class AppLogger {
 public:
  static void info(const QString& tag, const QString& message) noexcept;
  static void warn(const QString& tag, const QString& message) noexcept;
  static void error(const QString& tag, const QString& error, const QString& stackTrace = {}) noexcept;

  // The whole log, oldest file first, including every line logged before the call.
  [[nodiscard]] static Future<QString> readAll();
  // The logs folder (created on first use), or nothing when it cannot be created.
  [[nodiscard]] static Future<std::optional<QString>> path();

  // Builds one log line for `now`; exposed for tests of the format.
  static QString formatLine(const QString& localIsoTime, const QString& level, const QString& tag,
                            const QString& message);
  // Local time as ISO-8601 without zone: milliseconds, plus microseconds when not zero.
  static QString localIsoNow();

  // Blocks until every queued write is done. For shutdown and tests only.
  static void drain();

  static constexpr qint64 kRotateAboveBytes = 524288;
};

// The folder for the log and the boot marker (the application-support folder).
// Tests point it elsewhere; an empty text restores the platform's folder.
QString supportDirectory();
void setSupportDirectoryForTesting(const QString& path);

}  // namespace morvia
