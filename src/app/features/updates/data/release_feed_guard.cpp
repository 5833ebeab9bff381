/*
 * Decides whether a release feed and a downloaded package can be accepted, using pinned Ed25519
 * keys. fetchAndVerify gets the feed, then its separate signature, and passes both to verify,
 * which reads the assets only once the signature holds. An asset from that result later goes to
 * verifyDownloadedPackage, which finds the file and compares its hash with the signed one. Files
 * are searched and hashed on the background pool, and failures reach the caller through the
 * returned future.
 */
#include "features/updates/data/release_feed_guard.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/security/crypto.h"
#include "features/updates/data/http_get.h"
#include "features/updates/data/updater.h"
#include "platform/app_settings.h"
#include "platform/background_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPromise>

namespace morvia {

namespace {
// Takes the failure as its own type, so that the future's failure keeps its kind.
template <class T, class E>
void fail(const std::shared_ptr<QPromise<T>>& p, const E& f) {
  p->setException(std::make_exception_ptr(f));
  p->finish();
}

QString withTrailingSlash(const QString& base) { return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'); }

// Names and texts the server sent are quoted only in part: they end up in the log.
QString quoted(const QString& s) { return QLatin1Char('"') + clippedOutsideText(s, 80) + QLatin1Char('"'); }

// A member that must be a text when present; absent reads as empty.
QString textMember(const QJsonObject& o, const char* name) {
  // Only a missing member reads as empty. One written as null is present without being a text, so
  // it is refused just like a number.
  const QJsonValue v = o.value(QLatin1String(name));
  if (v.isUndefined()) return {};
  if (!v.isString())
    throw Failure(QStringLiteral("el feed firmado trae un asset mal formado"), 0,
                  QStringLiteral("member %1 is not a text").arg(QLatin1String(name)));
  return v.toString();
}
}  // namespace

// Versions are compared as plain text, so "1.2" does not find "1.2.0". The first match wins.
std::optional<FeedAsset> VerifiedFeed::fullFor(const QString& version) const {
  for (const FeedAsset& a : assets)
    if (a.version == version && a.isFull()) return a;
  return std::nullopt;
}

QString ReleaseFeedConfig::feedUrl() const {
  return withTrailingSlash(baseUrl) + QStringLiteral("releases.") + channel + QStringLiteral(".json");
}
// The signature sits beside the feed: "releases.beta.json" is signed by "releases.beta.json.sig".
QString ReleaseFeedConfig::signatureUrl() const { return feedUrl() + QStringLiteral(".sig"); }

ReleaseFeedGuard::ReleaseFeedGuard(ReleaseFeedConfig config, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), config_(std::move(config)), clock_(std::move(clock)) {}

// Strict where the updater's own reading of the feed is lenient: one malformed entry fails the
// whole list instead of being skipped. Unreadable JSON raises FeedTrustException, a wrongly shaped
// list a Failure with the detail.
QList<FeedAsset> ReleaseFeedGuard::parseAssets(const QByteArray& feedJson) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(feedJson, &error);
  if (error.error != QJsonParseError::NoError)
    throw FeedTrustException(QStringLiteral("el feed firmado no es un JSON legible: ") + error.errorString());
  if (!doc.isObject())
    throw FeedTrustException(QStringLiteral("el feed firmado no es un JSON legible: no es un objeto"));
  const QJsonValue list = doc.object().value(QLatin1String("Assets"));
  QList<FeedAsset> assets;
  // A feed without a list is valid and simply offers nothing.
  if (list.isUndefined() || list.isNull()) return assets;
  if (!list.isArray())
    throw Failure(QStringLiteral("el feed firmado trae un asset mal formado"), 0, QStringLiteral("Assets is not a list"));
  for (const QJsonValue& item : list.toArray()) {
    if (!item.isObject())
      throw Failure(QStringLiteral("el feed firmado trae un asset mal formado"), 0, QStringLiteral("an asset is not an object"));
    const QJsonObject o = item.toObject();
    textMember(o, "PackageId");  // must be a text when present; not kept
    assets.append(FeedAsset{textMember(o, "Version"), textMember(o, "Type"), textMember(o, "FileName"),
                            textMember(o, "SHA256")});
  }
  return assets;
}

// The signature covers the exact bytes of the feed, so `feed` must be passed as received: parsing
// and writing it again could change a blank and make the check fail. signatureUrl serves only the
// message.
VerifiedFeed ReleaseFeedGuard::verify(const QByteArray& feed, const QByteArray& signature, const QList<PinnedKey>& keys,
                                      const QString& signatureUrl) {
  QJsonParseError error;
  const QJsonDocument sigDoc = QJsonDocument::fromJson(signature, &error);
  if (error.error != QJsonParseError::NoError || !sigDoc.isObject()) {
    const QString why = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("no es un objeto");
    throw FeedTrustException(QStringLiteral("la firma no es un JSON legible (") + signatureUrl + QStringLiteral("): ") + why);
  }
  const QJsonObject sig = sigDoc.object();
  const QJsonValue keyIdValue = sig.value(QLatin1String("keyId"));
  const QJsonValue signatureValue = sig.value(QLatin1String("signature"));
  // The message quotes what the server sent, so at most 1024 bytes are decoded, and of those at
  // most the default 200 characters are shown.
  if (!keyIdValue.isString() || !signatureValue.isString())
    throw FeedTrustException(QStringLiteral("la firma no trae keyId o signature: ") +
                             clippedOutsideText(QString::fromUtf8(signature.left(1024))));
  const QString keyId = keyIdValue.toString();

  // Points into `keys`, so it is valid only as long as that list. The loop does not stop at a
  // match: with a repeated id the last entry counts.
  const PinnedKey* pinned = nullptr;
  for (const PinnedKey& k : keys)
    if (k.id == keyId) pinned = &k;
  if (!pinned)
    throw FeedTrustException(QStringLiteral("el feed viene firmado con la clave ") + quoted(keyId) +
                             QStringLiteral(", que no esta pinneada en esta version. Pinneadas: ") +
                             pinnedKeyIds(keys).join(QStringLiteral(", ")));

  // Text that cannot be decoded yields no signature and fails with the same message as a wrong
  // one. The key id only picks the key; the check itself uses the pinned bytes.
  const auto rawSignature = crypto::decodeBase64Strict(signatureValue.toString().toLatin1());
  if (!rawSignature || !crypto::ed25519Verify(pinned->publicKey, feed, *rawSignature))
    throw FeedTrustException(QStringLiteral("la firma NO valida contra la clave ") + quoted(keyId) +
                             QStringLiteral(". El feed fue alterado, o se publico sin volver a firmarlo."));

  // Parsed last, so that no asset of a feed with a failed signature reaches a caller.
  return VerifiedFeed{keyId, parseAssets(feed)};
}

Future<VerifiedFeed> ReleaseFeedGuard::fetchAndVerify() {
  // Fails before any request is sent: with no keys, verify could accept no signature.
  if (!hasPinnedKeys())
    return failedFuture<VerifiedFeed>(FeedTrustException(
        QStringLiteral("no hay claves pinneadas en ") + QLatin1String(kFeedSigningKeysSource) +
        QStringLiteral(" (ajuste update_public_keys); crea el par de claves del feed con "
                       "`openssl genpkey -algorithm ed25519` y pinnea la clave pública")));
  auto promise = std::make_shared<QPromise<VerifiedFeed>>();
  promise->start();
  const QString feedUrl = config_.feedUrl();
  const QString sigUrl = config_.signatureUrl();
  onUi(
      httpGetBytes(QUrl(feedUrl), clock_, config_.connectionLimitMs, this, config_.maxFeedBytes), this,
      [this, promise, sigUrl](const QByteArray& feed) {
        // Requested only once the feed has arrived. Each request has its own connectionLimitMs, so
        // the pair can take up to twice that time.
        onUi(
            httpGetBytes(QUrl(sigUrl), clock_, config_.connectionLimitMs, this, config_.maxSignatureBytes), this,
            [this, promise, feed, sigUrl](const QByteArray& signature) {
              try {
                // verify throws before addResult is reached, so a rejected feed leaves the promise
                // without a result and the catch below can fail it.
                promise->addResult(verify(feed, signature, config_.pinnedKeys, sigUrl));
                promise->finish();
              } catch (const Failure&) {
                fail(promise, Failure::from(std::current_exception()));
              }
            },
            [promise](const Failure& f) { fail(promise, f); });
      },
      [promise](const Failure& f) { fail(promise, f); });
  return promise->future();
}

// Lets "app-1.2.tar" through, but not "", "..", "../app.tar" or a name with a backslash or a null
// character. The updater relies on it too before joining a name to a folder or address.
bool ReleaseFeedGuard::isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

Future<std::optional<QString>> ReleaseFeedGuard::locatePackage(const QString& fileName) const {
  // Copied so that the worker does not use config_ of an object that may be gone.
  const QStringList folders = config_.packageFolders;
  return QtConcurrent::run(backgroundPool(), [folders, fileName]() -> std::optional<QString> {
    if (!isPlainFileName(fileName)) return std::nullopt;
    // The order of the folders decides: the first one holding a regular file of that name wins.
    for (const QString& folder : folders) {
      // An empty folder would turn the path into "/name", at the root of the file system.
      if (folder.isEmpty()) continue;
      const QString path = folder + QLatin1Char('/') + fileName;
      if (QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
  });
}

Future<QString> ReleaseFeedGuard::sha256OfFile(const QString& path) {
  return QtConcurrent::run(backgroundPool(), [path]() -> QString {
    const auto digest = crypto::sha256HexOfFile(path);
    // An unreadable file becomes a Failure, so callers do not have to tell a missing digest from a
    // real one.
    if (!digest) throw Failure(QStringLiteral("no se pudo leer ") + path);
    return *digest;
  });
}

// Chains two pool jobs, finding the file and hashing it, and settles one promise. The future
// finishes without error only when the hash on disk is the one in the asset.
Future<void> ReleaseFeedGuard::verifyDownloadedPackage(const FeedAsset& asset) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  onUi(
      locatePackage(asset.fileName), this,
      [this, promise, asset](const std::optional<QString>& path) {
        if (!path) {
          fail(promise, FeedTrustException(QStringLiteral("no se encontro ") + asset.fileName +
                                           QStringLiteral(" en la carpeta packages; sin poder hashearlo no se aplica nada")));
          return;
        }
        onUi(
            sha256OfFile(*path), this,
            [promise, asset, path](const QString& onDisk) {
              // An asset without a hash carries an empty text, which equals no digest, so its
              // package is refused.
              if (onDisk != asset.sha256.toLower()) {
                fail(promise, FeedTrustException(QStringLiteral("el paquete en disco NO es el que se firmo.\n  esperado: ") +
                                                 asset.sha256 + QStringLiteral("\n  en disco: ") + onDisk +
                                                 QStringLiteral("\n  archivo : ") + *path));
                return;
              }
              // A void promise has no result to add; finishing it without an exception is the
              // success.
              promise->finish();
            },
            [promise](const Failure& f) { fail(promise, f); });
      },
      [promise](const Failure& f) { fail(promise, f); });
  return promise->future();
}

// Reads the settings once, so a later change takes effect only in a new guard. The time and size
// limits are not set here and keep the values ReleaseFeedConfig starts with.
std::shared_ptr<ReleaseFeedGuard> makeReleaseFeedGuard(Scope& scope) {
  ReleaseFeedConfig config;
  config.baseUrl = AppSettings::value(Setting::UpdateFeedBaseUrl);
  config.channel = AppSettings::value(Setting::UpdateChannel);
  config.pinnedKeys = feedSigningKeys();
  config.packageFolders = {defaultPackagesFolder()};
  return std::make_shared<ReleaseFeedGuard>(std::move(config), scope.read(clockProvider));
}

}  // namespace morvia
