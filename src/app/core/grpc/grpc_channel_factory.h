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
  // The limit of the catalogue pull (`GetProductsSync`), whose one answer is the whole
  // catalogue: 1,000,000 products are about 223 MB, more than 20 s of transfer on a
  // plain line. 0 means none.
  qint64 catalogueTimeoutMs = catalogueTimeoutFor(kDefaultUnaryTimeoutMs);
  // The largest answer accepted: a full pull of 100,000 products is about 37 MB.
  int maxReceiveBytes = kMaxReceiveBytes;

  static constexpr qint64 kDefaultUnaryTimeoutMs = 20000;
  static constexpr int kMaxReceiveBytes = 64 * 1024 * 1024;
  // The largest catalogue answer accepted (the catalogue pull's own limit).
  static constexpr int kMaxCatalogueBytes = 512 * 1024 * 1024;
  // The slowest line the catalogue pull allows for: 1 MiB/s, about 8 Mbit/s.
  static constexpr qint64 kSlowLineBytesPerSecond = 1024 * 1024;
  // The catalogue pull's limit: the general one, plus the largest answer's transfer on
  // the slowest line (about nine minutes in all). A connection that dies meanwhile is
  // noticed by the keep-alive pings, not by this limit.
  static constexpr qint64 catalogueTimeoutFor(qint64 unaryTimeoutMs) {
    return unaryTimeoutMs + kMaxCatalogueBytes / kSlowLineBytesPerSecond * 1000;
  }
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
