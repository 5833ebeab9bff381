#include "core/grpc/grpc_channel_factory.h"

#include "core/grpc/client_channel.h"
#include "platform/app_settings.h"

#include <QtCore/QFile>

#include <grpc/grpc.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <algorithm>

namespace morvia {

namespace {

// The catalogue pull (`GetProductsSync`): the whole catalogue in one answer, with its own
// size and time limits.
constexpr auto kCataloguePath = "/product.ProductService/GetProductsSync";
constexpr int kMaxCatalogueBytes = ChannelSettings::kMaxCatalogueBytes;

// The bounds of gRPC's own wait between attempts to connect.
constexpr int kReconnectMinMs = 1000;
constexpr int kReconnectMaxMs = 5000;

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The system's trusted roots as one PEM text (Debian's bundle, then other common places).
QByteArray systemRootsPem() {
  for (const char* path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"}) {
    QByteArray pem = readFile(QString::fromLatin1(path));
    if (!pem.isEmpty()) return pem;
  }
  return {};
}

std::shared_ptr<grpc::ChannelCredentials> credentialsFor(const ChannelSettings& settings) {
  if (!settings.useTls) return grpc::InsecureChannelCredentials();
  grpc::SslCredentialsOptions options;
  if (!settings.extraCaFile.isEmpty()) {
    // Setting any roots replaces gRPC's own system roots, so they are given together.
    // This reads two small files once, when the channel holder is made.
    QByteArray pem = systemRootsPem();
    pem += '\n';
    pem += readFile(settings.extraCaFile);
    options.pem_root_certs = pem.toStdString();
  }
  return grpc::SslCredentials(options);
}

grpc::ChannelArguments argumentsFor(const ChannelSettings& settings) {
  grpc::ChannelArguments args;
  // Without a pool of its own, channels with equal settings share one connection, and a
  // fresh channel would not mean a fresh connection.
  args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  args.SetInt(GRPC_ARG_CLIENT_IDLE_TIMEOUT_MS, static_cast<int>(settings.idleTimeoutMs));
  // Large enough for the largest real answer, with a margin; a larger one fails the call
  // (status 8) instead of taking the process's memory. gRPC applies the smaller of the
  // channel's limit and the method's: the channel takes the catalogue's, and every method
  // but the catalogue pull is held to the general one.
  args.SetMaxReceiveMessageSize(std::max(settings.maxReceiveBytes, kMaxCatalogueBytes));
  args.SetServiceConfigJSON(
      "{\"methodConfig\":[{\"name\":[{}],\"maxResponseMessageBytes\":\"" + std::to_string(settings.maxReceiveBytes) +
      "\"},{\"name\":[{\"service\":\"product.ProductService\",\"method\":\"GetProductsSync\"}],"
      "\"maxResponseMessageBytes\":\"" +
      std::to_string(kMaxCatalogueBytes) + "\"}]}");
  args.SetInt(GRPC_ARG_MAX_METADATA_SIZE, ChannelSettings::kMaxMetadataBytes);
  // gRPC's own wait between connection attempts grows to two minutes by default; a
  // server back after an outage must be found within seconds (gRPC adds its own jitter).
  args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, kReconnectMinMs);
  args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, kReconnectMinMs);
  args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, kReconnectMaxMs);
  if (settings.keepAlivePings) {
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 30000);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
  }
  return args;
}

// A port setting; 443 when it is not a valid port number.
int portSetting(Setting setting) {
  bool ok = false;
  const int port = AppSettings::value(setting).toInt(&ok);
  return ok && port > 0 && port < 65536 ? port : 443;
}

}  // namespace

ChannelSettings mainChannelSettings() {
  ChannelSettings s;
  s.host = AppSettings::value(Setting::GrpcHost).trimmed().toStdString();
  s.port = portSetting(Setting::GrpcPort);
  s.useTls = AppSettings::value(Setting::GrpcUseTls) != QLatin1String("0");
  s.extraCaFile = AppSettings::value(Setting::ExtraCaFile);
  bool ok = false;
  const qint64 timeoutMs = AppSettings::value(Setting::GrpcCallTimeoutMs).toLongLong(&ok);
  s.unaryTimeoutMs = ok && timeoutMs > 0 ? timeoutMs : ChannelSettings::kDefaultUnaryTimeoutMs;
  s.catalogueTimeoutMs = ChannelSettings::catalogueTimeoutFor(s.unaryTimeoutMs);
  s.keepAlivePings = true;
  return s;
}

ChannelSettings syncChannelSettings() {
  ChannelSettings s;
  // A port written into the host is dropped with the scheme; the port is its own setting.
  s.host = AppConfig::normalizeHost(AppSettings::value(Setting::SyncHost)).toStdString();
  s.port = portSetting(Setting::SyncPort);
  s.useTls = AppSettings::value(Setting::GrpcUseTls) != QLatin1String("0");
  s.extraCaFile = AppSettings::value(Setting::ExtraCaFile);
  s.keepAlivePings = true;
  return s;
}

void keepGrpcRuntime() {
  static const bool started = [] {
    grpc_init();  // never balanced by grpc_shutdown: the runtime lives as long as the process
    // A channel that is never used nor destroyed (gRPC connects lazily): it holds the
    // default event engine, which is otherwise torn down and rebuilt whenever the last
    // channel or server goes, racing with gRPC's callback threads.
    new std::shared_ptr<grpc::Channel>(grpc::CreateChannel("127.0.0.1:9", grpc::InsecureChannelCredentials()));
    return true;
  }();
  (void)started;
}

std::shared_ptr<ClientChannel> createChannel(const ChannelSettings& settings, std::shared_ptr<Clock> clock) {
  keepGrpcRuntime();
  RenewingChannel::Factory factory;
  if (!settings.host.empty()) {
    // Brackets of an IPv6 address are part of the target; the port always follows.
    const std::string target = settings.host + ":" + std::to_string(settings.port);
    auto credentials = credentialsFor(settings);
    auto arguments = argumentsFor(settings);
    factory = [target, credentials, arguments] {
      return grpc::CreateCustomChannel(target, credentials, arguments);
    };
  }
  auto channel = std::make_shared<RenewingChannel>(std::move(factory), std::move(clock), settings.maxConnectionAgeMs);
  if (settings.unaryTimeoutMs > 0) channel->setDefaultUnaryTimeout(std::chrono::milliseconds(settings.unaryTimeoutMs));
  if (settings.catalogueTimeoutMs > 0)
    channel->setMethodTimeout(kCataloguePath, std::chrono::milliseconds(settings.catalogueTimeoutMs));
  return channel;
}

std::shared_ptr<ClientChannel> createGrpcChannel(std::shared_ptr<Clock> clock) {
  return createChannel(mainChannelSettings(), std::move(clock));
}

std::shared_ptr<ClientChannel> createSyncChannel(std::shared_ptr<Clock> clock) {
  return createChannel(syncChannelSettings(), std::move(clock));
}

QString AppConfig::normalizeHost(const QString& configured) {
  QString host = configured.trimmed();
  if (host.isEmpty()) return {};
  if (const auto scheme = host.indexOf(QLatin1String("://")); scheme >= 0) host = host.mid(scheme + 3);
  if (const auto slash = host.indexOf(QLatin1Char('/')); slash >= 0) host = host.left(slash);
  if (host.startsWith(QLatin1Char('['))) return host;
  const auto colon = host.lastIndexOf(QLatin1Char(':'));
  if (colon > 0) {
    bool isInteger = false;
    host.mid(colon + 1).toLongLong(&isInteger);
    if (isInteger) return host.left(colon);
  }
  return host;
}

}  // namespace morvia
