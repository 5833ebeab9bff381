#pragma once
// gRPC's own messages (a TLS handshake that fails with "certificate verify failed", a
// connection refused) reach the application log under the tag "grpc", not only the
// standard error stream, so support can see why a call failed. Only gRPC's error
// messages are copied, and any that names a request header is left out: the log never
// holds metadata or message contents.
#include <QtCore/QString>

#include <optional>

namespace morvia {

inline constexpr const char* kGrpcLogTag = "grpc";

// Installs the hook once for the process (later calls do nothing).
void routeGrpcLogToAppLog();

// The text logged for one of gRPC's messages, or nothing when it must not be logged.
// Exposed for tests.
std::optional<QString> grpcLogEntry(const char* file, int line, const char* message);

}  // namespace morvia
