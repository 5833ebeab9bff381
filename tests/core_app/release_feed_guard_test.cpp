/*
 * Checks how an update feed earns trust: the signature over its raw bytes, the parsing of its
 * assets, the HTTP fetch with its limits and the hash of the downloaded package. The fixture
 * supplies a local server, a clock moved by hand, two signing keys and a packages folder;
 * publish() puts a feed on the server, makeGuard() builds the guard that fetches it, and settle()
 * waits for the value or failure. Plain tests after that cover the pinned-key setting, the startup
 * screen texts and version ordering. Many messages are compared whole, so rewording one in the
 * guard breaks a test here.
 */
#include "features/updates/domain/release_version.h"
#include "features/updates/presentation/providers/startup_update_state.h"
#include "update_fixture.h"

#include <QtCore/QFile>

namespace morvia {
namespace {

using test::AssetSpec;
using test::feedJson;
using test::settle;
using test::settleVoid;

class FeedVerifyTest : public test::UpdateFixture {
 protected:
  // Two keys are pinned so that the cases can show the choice goes by key id, and that the error
  // for an unknown id lists the pinned ids in this order ("k1, k2").
  QList<PinnedKey> keys() const {
    return {PinnedKey{QStringLiteral("k1"), key.publicKey()}, PinnedKey{QStringLiteral("k2"), otherKey.publicKey()}};
  }
};

TEST_F(FeedVerifyTest, SignatureCoversTheRawBytesUnderAPinnedKey) {
  const QByteArray feed = goodFeed();
  // Still valid JSON of the same length, so only the signature can tell it from the signed feed.
  // The copy keeps `feed` intact, because replace() edits in place.
  const QByteArray altered = QByteArray(feed).replace("1.2.0", "1.2.1");
  // The same data with other whitespace. It has to fail as well, because the signature covers the
  // bytes and not the parsed content.
  const QByteArray reindented = feedJson({{version, QStringLiteral("Full"), fileName, packageSha}}, QJsonDocument::Indented);
  const QString notValid = QStringLiteral("la firma NO valida contra la clave \"k1\". El feed fue alterado, o se publico sin volver a firmarlo.");

  struct Case {
    const char* name;
    QByteArray feed;
    QByteArray signature;
    QString expected;  // empty: verifies
  };
  // The key id is looked up before the signature is checked. "signed by another key" claims k1, so
  // the lookup succeeds and the check fails; "key not pinned" claims k9 and stops at the lookup
  // although its signature is genuine. A signature that is not Base64 gets the same message as one
  // that does not match.
  const std::vector<Case> cases = {
      {"good", feed, key.signatureFile(QStringLiteral("k1"), feed), {}},
      {"second pinned key", feed, otherKey.signatureFile(QStringLiteral("k2"), feed), {}},
      {"one changed byte", altered, key.signatureFile(QStringLiteral("k1"), feed), notValid},
      {"re-indented", reindented, key.signatureFile(QStringLiteral("k1"), feed), notValid},
      {"signed by another key", feed, otherKey.signatureFile(QStringLiteral("k1"), feed), notValid},
      {"signature not Base64", feed, R"({"keyId":"k1","signature":"%%%"})", notValid},
      {"key not pinned", feed, key.signatureFile(QStringLiteral("k9"), feed),
       QStringLiteral("el feed viene firmado con la clave \"k9\", que no esta pinneada en esta version. Pinneadas: k1, k2")},
      {"no signature member", feed, R"({"keyId":"k1"})", QStringLiteral("la firma no trae keyId o signature: {\"keyId\":\"k1\"}")},
      {"keyId not a text", feed, R"({"keyId":1,"signature":"AA=="})",
       QStringLiteral("la firma no trae keyId o signature: {\"keyId\":1,\"signature\":\"AA==\"}")},
  };
  for (const auto& c : cases) {
    // Stays empty when verify() returns, so the single comparison after the try serves both
    // outcomes: a feed accepted by mistake shows up as an empty text against the expected message.
    QString got;
    try {
      const VerifiedFeed v = ReleaseFeedGuard::verify(c.feed, c.signature, keys(), signatureUrl());
      EXPECT_EQ(v.assets.size(), 1) << c.name;
    } catch (const FeedTrustException& e) {
      got = e.message();
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST_F(FeedVerifyTest, UnreadableFilesAreTrustFailures) {
  try {
    ReleaseFeedGuard::verify(goodFeed(), "not json", keys(), signatureUrl());
    ADD_FAILURE() << "a signature that is not JSON must fail";
  } catch (const FeedTrustException& e) {
    // Only the beginning is compared, because what follows the colon is the parser's own text.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("la firma no es un JSON legible (") + signatureUrl() + QStringLiteral("): ")))
        << e.message().toStdString();
  }
  // Cut-off JSON with a correct signature: the signature check passes, so the failure can only
  // come from reading the feed, and it must still be a trust failure.
  const QByteArray signedGarbage = "{\"Assets\": [";
  try {
    ReleaseFeedGuard::verify(signedGarbage, key.signatureFile(QStringLiteral("k1"), signedGarbage), keys(), signatureUrl());
    ADD_FAILURE() << "a feed that is not JSON must fail";
  } catch (const FeedTrustException& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("el feed firmado no es un JSON legible: "))) << e.message().toStdString();
  }
}

TEST(FeedAssetsTest, ReadsAssetsAndPicksTheFullPackageOfAVersion) {
  EXPECT_TRUE(ReleaseFeedGuard::parseAssets("{}").isEmpty());
  // The delta comes first and two entries are full packages of 1.2.0, the first of them spelled
  // "FULL". fullFor() therefore has to skip the delta, ignore case in the type and settle on the
  // first match, f.tar.gz.
  const QByteArray feed = R"({"Assets":[
      {"PackageId":"Morvia","Version":"1.2.0","Type":"Delta","FileName":"d.tar.gz","SHA256":"aa"},
      {"Version":"1.2.0","Type":"FULL","FileName":"f.tar.gz","SHA256":"BB"},
      {"Version":"1.2.0","Type":"Full","FileName":"second.tar.gz"}]})";
  const VerifiedFeed v{QStringLiteral("k1"), ReleaseFeedGuard::parseAssets(feed)};
  ASSERT_EQ(v.assets.size(), 3);
  EXPECT_EQ(v.assets[2].sha256, QString()) << "absent members read as empty";
  ASSERT_TRUE(v.fullFor(QStringLiteral("1.2.0")));
  EXPECT_EQ(v.fullFor(QStringLiteral("1.2.0"))->fileName, QStringLiteral("f.tar.gz"));
  // Versions are matched as text here: "1.2" does not find "1.2.0", although
  // compareReleaseVersions() ranks the two as equal.
  EXPECT_FALSE(v.fullFor(QStringLiteral("1.2")));
  // A member of the wrong type is an error, unlike an absent one, which reads as empty; so is an
  // entry that is not an object.
  EXPECT_THROW(ReleaseFeedGuard::parseAssets(R"({"Assets":[{"PackageId":7}]})"), Failure);
  EXPECT_THROW(ReleaseFeedGuard::parseAssets(R"({"Assets":["x"]})"), Failure);
}

TEST_F(FeedVerifyTest, FetchesFeedThenSignatureOverHttp) {
  publish(goodFeed());
  auto guard = makeGuard();
  auto out = settle(guard->fetchAndVerify());
  ASSERT_TRUE(out.value) << out.failure->message().toStdString();
  EXPECT_EQ(out.value->keyId, QStringLiteral("k1"));
  EXPECT_EQ(out.value->fullFor(version)->sha256, packageSha);
  // Compares the whole request list, so it also proves the order and that neither file is asked
  // for twice.
  EXPECT_EQ(server.requested(), (QList<QString>{feedPath(), feedPath() + QStringLiteral(".sig")}));
}

TEST_F(FeedVerifyTest, DownloadFailuresNameTheAddress) {
  publish(goodFeed());
  server.set(feedPath() + QStringLiteral(".sig"), test::LocalHttpServer::Response{500, "oops", false});
  auto guard = makeGuard();
  auto out = settle(guard->fetchAndVerify());
  ASSERT_TRUE(out.failure);
  // An HTTP error says nothing about the authenticity of the feed, so it must not carry the trust
  // type; the startup code words the two kinds differently.
  EXPECT_FALSE(FeedTrustException::is(*out.failure));
  EXPECT_EQ(out.failure->message(), signatureUrl() + QStringLiteral(" respondio 500"));
}

TEST_F(FeedVerifyTest, AServerThatNeverAnswersGivesUpAfterTheConnectionLimit) {
  server.set(feedPath(), test::LocalHttpServer::Response{200, {}, true});
  auto guard = makeGuard();
  auto future = guard->fetchAndVerify();
  // The request has to reach the server before the clock moves; otherwise the time could pass
  // before the limit is running and the test would measure nothing.
  ASSERT_TRUE(test::waitUntil([&] { return !server.requested().isEmpty(); }));
  test::flushEvents();
  // 14999 ms must leave the fetch pending and the next millisecond must end it, which pins the
  // limit at exactly 15000 ms.
  clock->advance(14999);
  test::flushEvents();
  EXPECT_FALSE(future.isFinished());
  clock->advance(1);
  auto out = settle(future);
  ASSERT_TRUE(out.failure);
  EXPECT_EQ(out.failure->message(), feedUrl() + QStringLiteral(" no respondio en 15s"));
}

TEST_F(FeedVerifyTest, OversizedFilesAreRefusedWithoutBufferingThem) {
  struct Case {
    const char* name;
    QString path;
    QByteArray body;
    QString url;
    qint64 limit;
  };
  const ReleaseFeedConfig c = config();
  // Each body is one byte over its own limit, the smallest size that has to be refused.
  const Case cases[] = {
      {"feed", feedPath(), QByteArray(c.maxFeedBytes + 1, ' '), feedUrl(), c.maxFeedBytes},
      {"signature", feedPath() + QStringLiteral(".sig"), QByteArray(c.maxSignatureBytes + 1, ' '), signatureUrl(),
       c.maxSignatureBytes},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Republished in every round so that only the file under test is oversized. The signature case
    // depends on it: the signature is requested only after the feed has come through.
    publish(goodFeed());
    server.set(k.path, k.body);
    auto out = settle(makeGuard()->fetchAndVerify());
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message(), k.url + QStringLiteral(" entrega más de ") + QString::number(k.limit) +
                                          QStringLiteral(" bytes"));
  }
  // Right at the limit a feed still passes the download (and then fails only its signature).
  publish(goodFeed());
  // The signature on the server still belongs to the good feed, so a body of blanks that gets past
  // the size check ends as a trust failure instead of a size message.
  server.set(feedPath(), QByteArray(c.maxFeedBytes, ' '));
  auto out = settle(makeGuard()->fetchAndVerify());
  ASSERT_TRUE(out.failure);
  EXPECT_TRUE(FeedTrustException::is(*out.failure));
}

TEST_F(FeedVerifyTest, WithoutPinnedKeysNothingIsFetched) {
  auto c = config();
  c.pinnedKeys.clear();
  auto out = settle(makeGuard(c)->fetchAndVerify());
  ASSERT_TRUE(out.failure);
  EXPECT_TRUE(FeedTrustException::is(*out.failure));
  EXPECT_TRUE(out.failure->message().startsWith(QStringLiteral("no hay claves pinneadas en feed_signing_keys")));
  // The missing keys are noticed before any request: with nothing to verify against, a download
  // would be pointless.
  EXPECT_TRUE(server.requested().isEmpty());
}

TEST_F(FeedVerifyTest, DownloadedPackageMustHaveTheSignedHash) {
  auto guard = makeGuard();
  const FeedAsset asset{version, QStringLiteral("Full"), fileName, packageSha.toUpper()};
  auto missing = settleVoid(guard->verifyDownloadedPackage(asset));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->message(),
            QStringLiteral("no se encontro ") + fileName + QStringLiteral(" en la carpeta packages; sin poder hashearlo no se aplica nada"));

  const QString path = packages.filePath(fileName);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(package);
  f.close();
  EXPECT_FALSE(settleVoid(guard->verifyDownloadedPackage(asset))) << "upper-case signed hash matches";

  // One more byte in the file that has just passed: the hash must be computed from the disk on
  // each call, not remembered from the earlier success.
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("x");
  f.close();
  const QString onDisk = crypto::sha256Hex(package + "x");
  auto mismatch = settleVoid(guard->verifyDownloadedPackage(asset));
  ASSERT_TRUE(mismatch);
  EXPECT_TRUE(FeedTrustException::is(*mismatch));
  // The message quotes the signed hash as the feed spelled it, here in upper case, even though the
  // comparison ignores case.
  EXPECT_EQ(mismatch->message(), QStringLiteral("el paquete en disco NO es el que se firmo.\n  esperado: ") + packageSha.toUpper() +
                                     QStringLiteral("\n  en disco: ") + onDisk + QStringLiteral("\n  archivo : ") + path);

  // A name from the feed never reaches outside the packages folder.
  EXPECT_FALSE(settle(guard->locatePackage(QStringLiteral("../") + QFileInfo(packages.path()).fileName() + QLatin1Char('/') + fileName))
                   .value.value());
}

TEST(Sha256OfFileTest, StreamsTheFileIntoTheDigest) {
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("abc")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("abc");
  f.close();
  // The well-known SHA-256 test vector for the three bytes "abc".
  EXPECT_EQ(settle(ReleaseFeedGuard::sha256OfFile(f.fileName())).value,
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  EXPECT_TRUE(settle(ReleaseFeedGuard::sha256OfFile(dir.filePath(QStringLiteral("none")))).failure);
}

TEST(PinnedKeysTest, ReadsTheSettingAndSkipsBrokenEntries) {
  const QByteArray k1(32, '\x01');
  const QByteArray k2(32, '\x02');
  // Entries are "id:Base64" separated by semicolons, with blanks around them ignored. Three of the
  // five must be dropped: "broken" has no colon, "AAAA" decodes to 3 bytes instead of 32, and the
  // last has a good key but no id.
  const QString text = QStringLiteral(" a:%1 ; b:%2;broken;c:AAAA;:%1").arg(QString::fromLatin1(k1.toBase64()), QString::fromLatin1(k2.toBase64()));
  const auto keys = parsePinnedKeys(text);
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], (PinnedKey{QStringLiteral("a"), k1}));
  EXPECT_EQ(keys[1], (PinnedKey{QStringLiteral("b"), k2}));
  EXPECT_TRUE(parsePinnedKeys(QString()).isEmpty());
}

TEST(StartupUpdateStateTest, ScreenTexts) {
  using S = StartupUpdateState;
  struct Case {
    S state;
    QString title;
    QString detail;
    std::optional<double> progress;
  };
  // The text shows the percentage as reported, while progress() divides it by 100 and clamps it to
  // 0..1: 130 reads "130%" with progress 1.0, and -5 reads "-5%" with 0.0. An empty version is
  // replaced by the word "actualización" in the title.
  const std::vector<Case> cases = {
      {S::checking(), QStringLiteral("Buscando actualizaciones"), QStringLiteral("Un momento."), std::nullopt},
      {S::verifying(QStringLiteral("comprobando la firma del canal")), QStringLiteral("Verificando la actualización"),
       QStringLiteral("comprobando la firma del canal"), std::nullopt},
      {S::downloading(QStringLiteral("1.2.0"), 42), QStringLiteral("Descargando 1.2.0"), QStringLiteral("42%"), 0.42},
      {S::downloading(QString(), 130), QStringLiteral("Descargando actualización"), QStringLiteral("130%"), 1.0},
      {S::downloading(QStringLiteral("1.2.0"), -5), QStringLiteral("Descargando 1.2.0"), QStringLiteral("-5%"), 0.0},
      {S::installing(QStringLiteral("1.2.0")), QStringLiteral("Instalando 1.2.0"),
       QStringLiteral("La aplicación se va a reiniciar sola. No la cierres."), std::nullopt},
      {S::installing(QString()), QStringLiteral("Instalando actualización"),
       QStringLiteral("La aplicación se va a reiniciar sola. No la cierres."), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.state.title(), c.title);
    EXPECT_EQ(c.state.detailText(), c.detail);
    EXPECT_EQ(c.state.progress(), c.progress) << c.title.toStdString();
  }
  EXPECT_TRUE(S::passthrough().isPassthrough());
}

TEST(ReleaseVersionTest, Ordering) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Numeric parts compare as numbers, so 2 comes before 10, also inside a pre-release tag. A
  // missing part counts as zero, a pre-release ranks below its release, and whatever follows "+"
  // is ignored.
  const std::vector<Case> cases = {
      {"1.2.0", "1.10.0", -1}, {"1.2", "1.2.0", 0},      {"2.0.0", "1.99.99", 1},
      {"1.2.0-beta.1", "1.2.0", -1}, {"1.2.0-beta.2", "1.2.0-beta.10", -1}, {"1.2.0-alpha", "1.2.0-beta", -1},
      {"1.2.0+build.5", "1.2.0", 0},
  };
  for (const auto& c : cases) {
    const int got = compareReleaseVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace morvia
