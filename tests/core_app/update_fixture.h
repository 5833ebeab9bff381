/*
 * Stands up what an update test needs: an HTTP server on loopback, signing keys, a fake clock and
 * a temporary package folder. A test builds a feed with goodFeed or feedJson, serves it with its
 * signature through publish, and then asks a guard from makeGuard, whose configuration points at
 * that same server. The futures it gets back go through settle or settleVoid, which wait for the
 * end and turn it into plain optionals. Publishing comes before the guard's request, since the
 * server answers with what was set.
 */
#pragma once
#include "core/providers/clock.h"
#include "core/providers/on_ui.h"
#include "core/security/crypto.h"
#include "ed25519_test_keys.h"
#include "features/updates/data/release_feed_guard.h"
#include "local_http_server.h"
#include "test_helpers.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace morvia::test {

// The outcome of a future: its value or the failure it ended with.
template <class T>
struct UpdateOutcome {
  std::optional<T> value;
  std::optional<Failure> failure;
};
template <class T>
UpdateOutcome<T> settle(QFuture<T> future) {
  UpdateOutcome<T> out;
  bool done = false;
  QObject context;
  // Both callbacks write to locals by reference, so the wait below has to finish before the
  // function returns them. If it runs out, the EXPECT reports it and both optionals stay empty.
  onUi(future, &context, [&](const T& v) { out.value = v; done = true; }, [&](const Failure& f) { out.failure = f; done = true; });
  EXPECT_TRUE(waitUntil([&] { return done; }));
  return out;
}
// An empty result means success, but also a wait that ran out, which only the EXPECT tells apart.
inline std::optional<Failure> settleVoid(QFuture<void> future) {
  std::optional<Failure> failure;
  bool done = false;
  QObject context;
  onUi(future, &context, [&] { done = true; }, [&](const Failure& f) { failure = f; done = true; });
  EXPECT_TRUE(waitUntil([&] { return done; }));
  return failure;
}

struct AssetSpec {
  QString version;
  QString type = QStringLiteral("Full");
  QString fileName;
  QString sha256;
};

// The format changes the bytes but not the content, and a signature covers bytes: the same assets
// written Indented need a signature of their own.
inline QByteArray feedJson(const QList<AssetSpec>& assets, QJsonDocument::JsonFormat format = QJsonDocument::Compact) {
  QJsonArray list;
  for (const auto& a : assets)
    list.append(QJsonObject{{QStringLiteral("PackageId"), QStringLiteral("Morvia")},
                            {QStringLiteral("Version"), a.version},
                            {QStringLiteral("Type"), a.type},
                            {QStringLiteral("FileName"), a.fileName},
                            {QStringLiteral("SHA256"), a.sha256}});
  return QJsonDocument(QJsonObject{{QStringLiteral("Assets"), list}}).toJson(format);
}

// A signed feed served on loopback, with a package of known bytes.
class UpdateFixture : public ::testing::Test {
 public:
  LocalHttpServer server;
  Ed25519TestKey key;
  Ed25519TestKey otherKey;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  QTemporaryDir packages;
  const QString version = QStringLiteral("1.2.0");
  const QString fileName = QStringLiteral("Morvia-1.2.0-full.tar.gz");
  const QByteArray package = QByteArray("the package bytes ").repeated(1000);
  // Members initialise in declaration order, so this must stay below package, whose 18 characters
  // repeated 1000 times give 18000 bytes.
  const QString packageSha = crypto::sha256Hex(package);

  QString feedPath() const { return QStringLiteral("/releases.linux.json"); }
  // Appends the name without a slash and so relies on the base URL ending in one, while feedPath
  // starts with its own.
  QString feedUrl() const { return server.baseUrl() + QStringLiteral("releases.linux.json"); }
  QString signatureUrl() const { return feedUrl() + QStringLiteral(".sig"); }

  QByteArray goodFeed() const { return feedJson({{version, QStringLiteral("Full"), fileName, packageSha}}); }
  // Publishes `feed` with a signature by `signer` under `keyId`.
  void publish(const QByteArray& feed, const QString& keyId = QStringLiteral("k1"), const Ed25519TestKey* signer = nullptr) {
    // The feed and its signature are set from the same bytes. Passing otherKey as signer while
    // keeping "k1" gives a signature that names the pinned key but was made by another.
    server.set(feedPath(), feed);
    server.set(feedPath() + QStringLiteral(".sig"), (signer ? signer : &key)->signatureFile(keyId, feed));
  }

  ReleaseFeedConfig config() const {
    ReleaseFeedConfig c;
    c.baseUrl = server.baseUrl();
    c.channel = QStringLiteral("linux");
    // Only key is pinned, under the id that publish uses by default; otherKey is left out on
    // purpose of the pinned list.
    c.pinnedKeys = {PinnedKey{QStringLiteral("k1"), key.publicKey()}};
    c.packageFolders = {packages.path()};
    return c;
  }
  // The guard shares the fixture's clock, so a test that moves the clock moves the guard's time
  // too.
  std::shared_ptr<ReleaseFeedGuard> makeGuard(ReleaseFeedConfig c) { return std::make_shared<ReleaseFeedGuard>(std::move(c), clock); }
  std::shared_ptr<ReleaseFeedGuard> makeGuard() { return makeGuard(config()); }
};

}  // namespace morvia::test
