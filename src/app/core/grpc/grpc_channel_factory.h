#pragma once
#include <QtCore/QString>

#include <memory>
#include <string>

namespace morvia {

class ClientChannel;
class Clock;

// How one long-lived channel connects.
struct ChannelSettings {
  std::string host;
  int port = 443;
  bool useTls = true;      // verified against the system's trusted roots
  QString extraCaFile;     // one more trusted CA (PEM), e.g. a test server's
  qint64 idleTimeoutMs = 300000;
  qint64 maxConnectionAgeMs = 10000;
  bool keepAlivePings = false;  // every 30 s, 10 s to answer, also without calls
  // The limit of a unary call that sets none of its own; 0 means none. Streams have none.
  qint64 unaryTimeoutMs = kDefaultUnaryTimeoutMs;
  // The largest answer accepted: a full pull of 100,000 products is about 37 MB.
  int maxReceiveBytes = kMaxReceiveBytes;

  static constexpr qint64 kDefaultUnaryTimeoutMs = 20000;
  static constexpr int kMaxReceiveBytes = 64 * 1024 * 1024;
  // Room for the headers and trailers of an answer: a long status message must arrive
  // whole, or gRPC replaces its status with 8 (resource exhausted).
  static constexpr int kMaxMetadataBytes = 64 * 1024;
};

// The main channel's settings: the central server's host and port, TLS, the extra CA and
// the unary call limit from AppSettings; keep-alive pings, so a connection that died
// silently is noticed.
ChannelSettings mainChannelSettings();
// The sync channel's settings: the sync host through AppConfig::normalizeHost, port 443,
// keep-alive pings. An empty host means the change stream is switched off.
ChannelSettings syncChannelSettings();

// A holder of channels with these settings (see RenewingChannel). With an empty host it
// hands out no channel, so every call on it fails as unavailable.
std::shared_ptr<ClientChannel> createChannel(const ChannelSettings& settings, std::shared_ptr<Clock> clock);
std::shared_ptr<ClientChannel> createGrpcChannel(std::shared_ptr<Clock> clock);
std::shared_ptr<ClientChannel> createSyncChannel(std::shared_ptr<Clock> clock);

// Keeps gRPC's runtime and its default event engine up for the rest of the process.
// Without it, both are torn down whenever the last channel or server goes and rebuilt by
// the next one, racing with gRPC's callback threads (aborts seen with gRPC 1.51).
void keepGrpcRuntime();

struct AppConfig {
  // A configured host reduced to a bare host name: blanks trimmed, then the scheme, the
  // path and a numeric port removed; a bracketed IPv6 address is kept whole, with
  // whatever follows it. Blanks only give the empty text.
  static QString normalizeHost(const QString& configured);
};

}  // namespace morvia
