/*
 * Takes over the log output of the gRPC library: each message is printed to stderr, and those of
 * error severity also pass a filter on their way to the application logger. The filter keeps no
 * state, so it depends only on its arguments.
 */
#include "core/grpc/grpc_log.h"

#include "core/diagnostics/app_logger.h"

#include <grpc/support/log.h>

#include <QtCore/QFileInfo>

#include <cstdio>
#include <mutex>

namespace morvia {

namespace {

constexpr int kMaxLength = 500;

void forward(gpr_log_func_args* args) {
  if (!args || !args->message) return;
  const char level = args->severity == GPR_LOG_SEVERITY_ERROR ? 'E' : args->severity == GPR_LOG_SEVERITY_INFO ? 'I' : 'D';
  // What gRPC would have printed itself.
  std::fprintf(stderr, "%c %s:%d] %s\n", level, args->file ? args->file : "?", args->line, args->message);
  if (args->severity != GPR_LOG_SEVERITY_ERROR) return;  // traces may dump headers: never copied
  if (auto entry = grpcLogEntry(args->file, args->line, args->message))
    AppLogger::error(QString::fromLatin1(kGrpcLogTag), *entry);
}

}  // namespace

std::optional<QString> grpcLogEntry(const char* file, int line, const char* message) {
  if (!message) return std::nullopt;
  // Line breaks and runs of spaces become single spaces, so an entry stays on one line.
  QString text = QString::fromUtf8(message).simplified();
  if (text.isEmpty()) return std::nullopt;
  // Headers of our calls (the API key, the session token) or of any other.
  static const char* const kHeaderWords[] = {"x-api-key", "x-session-token", "authorization", "metadata", "grpc-message",
                                             "cookie"};
  // One match drops the whole message. This runs before the cut below, so a word past character
  // 500 still counts.
  for (const char* word : kHeaderWords)
    if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return std::nullopt;
  if (text.size() > kMaxLength) text = text.left(kMaxLength) + QStringLiteral("…");
  const QString where = file ? QFileInfo(QString::fromUtf8(file)).fileName() : QString();
  return where.isEmpty() ? text : QStringLiteral("%1 (%2:%3)").arg(text, where).arg(line);
}

void routeGrpcLogToAppLog() {
  static std::once_flag once;
  std::call_once(once, [] { gpr_set_log_function(forward); });
}

}  // namespace morvia
