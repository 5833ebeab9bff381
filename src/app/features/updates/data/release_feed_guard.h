#pragma once
#include "core/providers/clock.h"
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/updates/data/feed_signing_keys.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace morvia {

// One release asset of the feed. Absent members read as the empty text.
struct FeedAsset {
  QString version;
  QString type;      // "Full" for a full package, compared without regard to case
  QString fileName;
  QString sha256;    // hexadecimal, compared without regard to case
  bool isFull() const { return type.compare(QLatin1String("full"), Qt::CaseInsensitive) == 0; }
  bool operator==(const FeedAsset&) const = default;
};

// A feed whose signature verified against a pinned key.
struct VerifiedFeed {
  QString keyId;
  QList<FeedAsset> assets;
  // The first full asset of exactly `version`, or none.
  std::optional<FeedAsset> fullFor(const QString& version) const;
};

// A trust check failed: the feed, its signature or the package is not what the
// publisher signed. A Failure so it crosses futures; told apart by its code.
class FeedTrustException : public Failure {
 public:
  static constexpr int kCode = -4106;
  explicit FeedTrustException(const QString& message) : Failure(message, kCode) {}
  static bool is(const Failure& f) { return f.is<FeedTrustException>(); }
  static QString describe(const Failure& f) { return QStringLiteral("FeedTrustException: ") + f.message(); }
};

struct ReleaseFeedConfig {
  QString baseUrl;
  QString channel;
  QList<PinnedKey> pinnedKeys;
  QStringList packageFolders;      // where downloaded packages are looked for, in order
  qint64 connectionLimitMs = 15000;   // each of the feed and its signature, whole
  qint64 maxFeedBytes = 1024 * 1024;  // far above a real feed; refused beyond
  qint64 maxSignatureBytes = 16 * 1024;

  QString feedUrl() const;          // base + "releases.<channel>.json"
  QString signatureUrl() const;     // the same + ".sig"
};

// Proves that an update is exactly what the publisher signed: the feed's Ed25519
// signature over its raw bytes against a pinned key, and the downloaded package's
// SHA-256 against the signed value. Lives on the UI thread.
class ReleaseFeedGuard : public QObject {
 public:
  ReleaseFeedGuard(ReleaseFeedConfig config, std::shared_ptr<Clock> clock, QObject* parent = nullptr);

  const ReleaseFeedConfig& config() const { return config_; }
  bool hasPinnedKeys() const { return !config_.pinnedKeys.isEmpty(); }

  // Downloads the feed and then its signature and verifies them. Fails with a
  // FeedTrustException, or with a plain Failure when a file cannot be downloaded.
  [[nodiscard]] Future<VerifiedFeed> fetchAndVerify();
  // Completes when the package on disk has the asset's signed SHA-256.
  [[nodiscard]] Future<void> verifyDownloadedPackage(const FeedAsset& asset);
  // The package file of that name in the first package folder that holds it.
  [[nodiscard]] Future<std::optional<QString>> locatePackage(const QString& fileName) const;

  // The file's SHA-256 as lower-case hex, read in chunks on a worker thread.
  [[nodiscard]] static Future<QString> sha256OfFile(const QString& path);
  // Checks downloaded feed and signature bytes (steps after the download); throws
  // FeedTrustException, or a plain Failure for a malformed asset list.
  static VerifiedFeed verify(const QByteArray& feed, const QByteArray& signature, const QList<PinnedKey>& keys,
                             const QString& signatureUrl);
  // Reads the "Assets" list of a feed object (absent counts as empty).
  static QList<FeedAsset> parseAssets(const QByteArray& feedJson);
  // A package name from the feed must name a file inside the package folder.
  static bool isPlainFileName(const QString& name);

 private:
  ReleaseFeedConfig config_;
  std::shared_ptr<Clock> clock_;
};

// The guard of the process: the deployment's feed address, channel and pinned keys,
// and the updater's packages folder.
std::shared_ptr<ReleaseFeedGuard> makeReleaseFeedGuard(Scope& scope);
inline const Provider<ReleaseFeedGuard> releaseFeedGuardProvider{makeReleaseFeedGuard, "releaseFeedGuardProvider"};

}  // namespace morvia
