/*
 * Exercises the vault that encrypts a certificate and its password with a key kept in the
 * keychain. Calls pass from SigningMaterialVault through KeychainDeviceKeyStore to
 * FakeSecureStorage, whose entries, counters and outage switches the tests read and set. Sealed
 * text is "v1:" plus the Base64 of a 12-byte nonce, the cipher text and the tag, with the
 * organisation as authenticated context. seal() may create the key, while open() and canOpen()
 * only read it. Results arrive through futures, which the helpers below wait for.
 */
#include "core/security/crypto.h"
#include "core/security/keychain_device_key_store.h"
#include "core/security/security_providers.h"
#include "core/security/signing_material_vault.h"
#include "fake_secure_storage.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using test::FakeSecureStorage;
using test::failureMessageOf;

const QString kOrgA = QStringLiteral("org-a");
const QString kOrgB = QStringLiteral("org-b");
const QString kEntry = QString::fromLatin1(KeychainDeviceKeyStore::kEntry);
// The password has letters outside ASCII, so a round trip that mishandles UTF-8 shows up as
// unequal material.
const SigningMaterial kMaterial{QStringLiteral("MIIJ+certificado/base64=="), QStringLiteral("clave ñandú")};

// The outcome of a future: its value or the failure it ended with.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::optional<Failure> failure;
};
// Waits until one of the two callbacks has run and returns what it delivered. If the wait runs
// out, the expectation fails and both fields stay empty, so callers test a field before reading
// it.
template <class T>
Outcome<T> settleOutcome(QFuture<T> future) {
  Outcome<T> out;
  bool done = false;
  QObject context;
  onUi(future, &context, [&](const T& v) { out.value = v; done = true; }, [&](const Failure& f) { out.failure = f; done = true; });
  EXPECT_TRUE(test::waitUntil([&] { return done; }));
  return out;
}

// How the keychain check of `vault` ended: none when it succeeded.
std::optional<Failure> checkFailure(SigningMaterialVault& vault) {
  std::optional<Failure> out;
  bool done = false;
  QObject context;
  onUi(vault.checkKeyStore(), &context, [&] { done = true; }, [&](const Failure& f) { out = f; done = true; });
  // A wait that runs out also returns none, which reads as success; this expectation is what tells
  // the two apart.
  EXPECT_TRUE(test::waitUntil([&] { return done; }));
  return out;
}

class VaultTest : public ::testing::Test {
 protected:
  // Declared before the vault because makeVault() takes its address while the members are being
  // initialised, and because members are destroyed in reverse order, so the storage outlives the
  // vault that uses it.
  FakeSecureStorage storage;
  std::unique_ptr<SigningMaterialVault> vault = makeVault();

  // Each call builds a new vault and a new key store over the same storage: whatever was held in
  // memory is gone and the keychain entry remains, as after a restart.
  std::unique_ptr<SigningMaterialVault> makeVault() {
    return std::make_unique<SigningMaterialVault>(std::make_shared<KeychainDeviceKeyStore>(&storage));
  }
  // On failure it records the error and returns an empty text instead of throwing, so the rest of
  // the test still runs.
  QString seal(const QString& context = kOrgA) {
    auto o = settleOutcome(vault->seal(context, kMaterial));
    EXPECT_TRUE(o.value.has_value()) << (o.failure ? o.failure->message().toStdString() : "");
    return o.value.value_or(QString());
  }
  // Decodes the entry afresh on each call; without an entry the result is empty.
  QByteArray storedKey() const { return QByteArray::fromBase64(storage.entries.value(kEntry).toLatin1()); }
  // Seals arbitrary plain text with this terminal's key, the way a faulty writer would.
  QString sealRaw(const QByteArray& plain, const QString& context = kOrgA) {
    // Needs a key in the storage, so a test calls seal() first. The layout and the context match
    // what the vault writes; the text therefore decrypts, and only its content can be at fault.
    const QByteArray nonce = crypto::secureRandomBytes(12);
    const auto s = crypto::aes256GcmEncrypt(storedKey(), nonce, plain, context.toUtf8());
    return QStringLiteral("v1:") + QString::fromLatin1((nonce + s.cipherText + s.tag).toBase64());
  }
};

TEST_F(VaultTest, SealsWithAFreshNonceAndOpensWithTheSameContext) {
  const QString first = seal();
  const QString second = seal();
  EXPECT_TRUE(first.startsWith(QStringLiteral("v1:")));
  // The material and context are the same both times; the texts differ because each seal draws its
  // own nonce. Reusing a nonce with one key would break the protection AES-GCM gives.
  EXPECT_NE(first, second);
  EXPECT_EQ(storedKey().size(), 32);
  // 32 key bytes take 44 Base64 characters: 11 groups of 4, the last one padded.
  EXPECT_EQ(storage.entries.value(kEntry).size(), 44);
  EXPECT_EQ(storage.writes, 1) << "one key for the terminal";
  EXPECT_EQ(settleOutcome(vault->open(kOrgA, first)).value, kMaterial);
  EXPECT_EQ(settleOutcome(vault->open(kOrgA, second)).value, kMaterial);

  // A new vault (next start) finds the key in the keychain.
  vault = makeVault();
  EXPECT_EQ(settleOutcome(vault->open(kOrgA, first)).value, kMaterial);
  EXPECT_EQ(settleOutcome(vault->canOpen(kOrgA, first)).value, true);
}

TEST_F(VaultTest, DamagedOrForeignMaterialIsUnavailable) {
  const QString sealed = seal();
  // mid(3) drops the "v1:" prefix, leaving nonce, cipher text and tag.
  const QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());
  QByteArray flipped = raw;
  // Index 20 lies behind the 12 nonce bytes, inside the cipher text. A single changed bit there is
  // enough for the tag check to fail.
  flipped[20] = static_cast<char>(flipped[20] ^ 0x01);
  const QString noDecrypt = QStringLiteral("el certificado guardado no descifra con la clave de este equipo");
  const QString damaged = QStringLiteral("el certificado guardado está dañado");

  struct Case {
    const char* name;
    QString context;
    QString sealed;
    QString message;
  };
  // Two messages separate the stages. "No descifra" means that well-formed bytes failed
  // authentication, through another context or a changed bit. "Dañado" means the text could not be
  // decoded, was too short (27 bytes, one less than 12 for the nonce plus 16 for the tag), or
  // decrypted to something that is not JSON. The prefix is judged on its own, so a valid body
  // behind "v2:" is still an unknown format.
  const std::vector<Case> cases = {
      {"other organisation", kOrgB, sealed, noDecrypt},
      {"one byte flipped", kOrgA, QStringLiteral("v1:") + QString::fromLatin1(flipped.toBase64()), noDecrypt},
      {"cut into invalid Base64", kOrgA, sealed.left(sealed.size() - 1), damaged},
      {"not Base64 at all", kOrgA, QStringLiteral("v1:@@@@"), damaged},
      {"shorter than nonce and tag", kOrgA, QStringLiteral("v1:") + QString::fromLatin1(raw.left(27).toBase64()), damaged},
      {"not UTF-8 inside", kOrgA, sealRaw(QByteArray("\xff\xfe{}", 4)), damaged},
      {"not JSON inside", kOrgA, sealRaw("pfx_b64=1"), damaged},
      {"other version", kOrgA, QStringLiteral("v2:") + sealed.mid(3), QStringLiteral("formato de material desconocido")},
      {"no version", kOrgA, sealed.mid(3), QStringLiteral("formato de material desconocido")},
  };
  for (const auto& c : cases) {
    auto o = settleOutcome(vault->open(c.context, c.sealed));
    ASSERT_TRUE(o.failure.has_value()) << c.name;
    EXPECT_TRUE(SigningMaterialUnavailable::is(*o.failure)) << c.name;
    EXPECT_EQ(o.failure->message(), c.message) << c.name;
    // canOpen() answers false where open() fails with unavailable material, so a caller can ask
    // without handling a failure.
    EXPECT_EQ(settleOutcome(vault->canOpen(c.context, c.sealed)).value, false) << c.name;
  }
}

TEST_F(VaultTest, UnknownFormatDoesNotTouchTheKeychain) {
  EXPECT_EQ(failureMessageOf(vault->open(kOrgA, QStringLiteral("plain text"))), QStringLiteral("formato de material desconocido"));
  // The prefix is examined before the key is fetched, so text in a foreign format costs no
  // keychain access.
  EXPECT_EQ(storage.reads, 0);
}

TEST_F(VaultTest, AuthenticPlainTextOfTheWrongShapeIsNotReportedAsUnavailable) {
  // Creates the key that sealRaw() encrypts with; the sealed text itself is not needed.
  seal();
  // A missing password, a password that is a number, and an array in place of the object. All
  // three are valid JSON that authenticates, so canOpen() must end with a failure of another type
  // instead of answering false, which would pass them off as unavailable material.
  for (const QByteArray& plain : {QByteArray(R"({"pfx_b64":"x"})"), QByteArray(R"({"pfx_b64":"x","password":3})"),
                                  QByteArray(R"(["x","y"])")}) {
    auto o = settleOutcome(vault->canOpen(kOrgA, sealRaw(plain)));
    ASSERT_TRUE(o.failure.has_value()) << plain.constData();
    EXPECT_FALSE(SigningMaterialUnavailable::is(*o.failure)) << plain.constData();
  }
}

TEST_F(VaultTest, MissingKeyIsReportedAndOnlySealCreatesIt) {
  // A second storage stands for another terminal, with a key of its own.
  FakeSecureStorage other;
  SigningMaterialVault elsewhere(std::make_shared<KeychainDeviceKeyStore>(&other));
  auto sealedElsewhere = settleOutcome(elsewhere.seal(kOrgA, kMaterial)).value.value();

  EXPECT_EQ(failureMessageOf(vault->open(kOrgA, sealedElsewhere)), QStringLiteral("este equipo perdió la clave del certificado"));
  EXPECT_TRUE(storage.entries.isEmpty()) << "open never creates a key";
  // The failed resolution is not kept: the next seal creates the key.
  const QString sealed = seal();
  EXPECT_EQ(storedKey().size(), 32);
  EXPECT_EQ(settleOutcome(vault->open(kOrgA, sealed)).value, kMaterial);
  // A database copied from another terminal does not open here.
  EXPECT_EQ(failureMessageOf(vault->open(kOrgA, sealedElsewhere)),
            QStringLiteral("el certificado guardado no descifra con la clave de este equipo"));
}

TEST_F(VaultTest, KeyOfTheWrongLengthCountsAsMissing) {
  // Valid Base64 of 16 bytes where 32 are required. open() reports the key as missing, and seal()
  // may replace it.
  storage.entries.insert(kEntry, QString::fromLatin1(QByteArray(16, 'k').toBase64()));
  EXPECT_EQ(failureMessageOf(vault->open(kOrgA, QStringLiteral("v1:") + QString::fromLatin1(QByteArray(40, 'x').toBase64()))),
            QStringLiteral("este equipo perdió la clave del certificado"));
  const QString sealed = seal();
  EXPECT_EQ(storedKey().size(), 32) << "replaced by a new key";
  EXPECT_EQ(settleOutcome(vault->open(kOrgA, sealed)).value, kMaterial);
}

TEST_F(VaultTest, KeychainProblemsBecomeUnavailableMaterial) {
  storage.entries.insert(kEntry, QStringLiteral("not*base64"));
  // An entry that cannot be decoded is treated differently from one of the wrong length: seal()
  // refuses and leaves it in place, since overwriting it would end any chance of opening what was
  // sealed with it.
  EXPECT_EQ(failureMessageOf(vault->seal(kOrgA, kMaterial)), QStringLiteral("la clave del Keychain está dañada"));
  EXPECT_EQ(storage.entries.value(kEntry), QStringLiteral("not*base64")) << "a damaged key is not overwritten";

  storage.entries.clear();
  storage.readUnavailable = true;
  // "AAAA" decodes to three bytes, too few for sealed material, yet the failure is about the
  // keychain: the key is obtained before the payload is judged.
  auto read = settleOutcome(vault->open(kOrgA, QStringLiteral("v1:AAAA")));
  ASSERT_TRUE(read.failure);
  EXPECT_TRUE(SigningMaterialUnavailable::is(*read.failure));
  EXPECT_EQ(read.failure->message(), QStringLiteral("no se pudo leer el Keychain: el almacén seguro no está disponible"));
  EXPECT_FALSE(read.failure->message().contains(QStringLiteral("DBus"))) << "the keychain's own text is only logged";
  EXPECT_EQ(settleOutcome(vault->canOpen(kOrgA, QStringLiteral("v1:AAAA"))).value, false);

  storage.readUnavailable = false;
  // Reading works again and finds no key, so seal() gets as far as storing a new one and fails
  // there.
  storage.writeUnavailable = true;
  EXPECT_EQ(failureMessageOf(vault->seal(kOrgA, kMaterial)),
            QStringLiteral("no se pudo escribir el Keychain: el almacén seguro no está disponible"));
  EXPECT_TRUE(storage.entries.isEmpty());

  storage.writeUnavailable = false;
  EXPECT_FALSE(seal().isEmpty()) << "the keychain came back: the failure was not cached";
}

// A session bus without a Secret Service: every failure says the keychain cannot be
// reached (its own type), while a damaged or missing key is another matter.
TEST_F(VaultTest, AKeychainWithNoServiceIsToldApartFromAMissingKey) {
  EXPECT_FALSE(checkFailure(*vault)) << "no key yet, but the keychain answers";
  EXPECT_TRUE(storage.entries.isEmpty()) << "checking creates nothing";
  storage.entries.insert(kEntry, QStringLiteral("not*base64"));
  EXPECT_FALSE(checkFailure(*vault)) << "a damaged entry was still read";
  storage.entries.clear();

  storage.noService();
  // Sealing, opening and the plain check must all report the same type. It also counts as
  // unavailable material, so code that handles only the general type keeps working.
  for (auto failure : {settleOutcome(vault->seal(kOrgA, kMaterial)).failure,
                       settleOutcome(vault->open(kOrgA, QStringLiteral("v1:AAAA"))).failure,
                       checkFailure(*vault)}) {
    ASSERT_TRUE(failure);
    EXPECT_TRUE(SigningKeychainUnreachable::is(*failure)) << failure->message().toStdString();
    EXPECT_TRUE(SigningMaterialUnavailable::is(*failure));
  }
  EXPECT_EQ(settleOutcome(vault->canOpen(kOrgA, QStringLiteral("v1:AAAA"))).value, false);

  storage.readUnavailable = storage.writeUnavailable = false;
  EXPECT_FALSE(checkFailure(*vault)) << "the keychain came back: nothing was cached";
  // There is no key at this point, so open() still fails, but now for the missing key and no
  // longer for an unreachable keychain.
  EXPECT_FALSE(SigningKeychainUnreachable::is(*settleOutcome(vault->open(kOrgA, QStringLiteral("v1:AAAA"))).failure));
}

TEST(VaultWithoutStoreTest, SaysThereIsNoSecureStore) {
  Scope scope;
  // An explicit null store is a supported setup: the vault is built without a key store and its
  // calls end in failures. Leaving the provider unbound, as in the next test, throws instead.
  scope.overrideValue(secureStorageServiceProvider, std::shared_ptr<platform::SecureStorageService>());
  auto vault = scope.read(signingMaterialVaultProvider);
  EXPECT_FALSE(vault->hasKeyStore());
  EXPECT_EQ(failureMessageOf(vault->seal(kOrgA, kMaterial)), QStringLiteral("este equipo no tiene almacén seguro para el certificado"));
  EXPECT_EQ(settleOutcome(vault->canOpen(kOrgA, QStringLiteral("v1:AAAA"))).value, false);
  const auto check = checkFailure(*vault);
  ASSERT_TRUE(check);
  EXPECT_TRUE(SigningKeychainUnreachable::is(*check));
}

TEST(VaultProvidersTest, AnUnboundSecureStoreIsAWiringError) {
  Scope scope;
  EXPECT_THROW(scope.read(signingMaterialVaultProvider), std::logic_error);
}

TEST(VaultProvidersTest, BuildTheKeychainStoreOverTheSecureStore) {
  FakeSecureStorage storage;
  Scope scope;
  // The deleter does nothing because the fake is a local variable, and it is declared before the
  // scope so that it is still alive when the scope goes.
  scope.overrideValue(secureStorageServiceProvider,
                      std::shared_ptr<platform::SecureStorageService>(&storage, [](platform::SecureStorageService*) {}));
  auto vault = scope.read(signingMaterialVaultProvider);
  ASSERT_TRUE(vault->hasKeyStore());
  const QString sealed = settleOutcome(vault->seal(kOrgA, kMaterial)).value.value();
  EXPECT_TRUE(storage.entries.contains(kEntry));
  EXPECT_EQ(settleOutcome(vault->open(kOrgA, sealed)).value, kMaterial);
}

TEST_F(VaultTest, ConcurrentCallsShareOneKeyResolution) {
  // Two seals at once create one key.
  auto a = vault->seal(kOrgA, kMaterial);
  // Started before the first future is awaited, so both calls need the key while none exists. If
  // each created its own, the second write would replace the first key and the first sealed text
  // could no longer be opened.
  auto b = vault->seal(kOrgA, kMaterial);
  EXPECT_TRUE(settleOutcome(a).value.has_value());
  EXPECT_TRUE(settleOutcome(b).value.has_value());
  EXPECT_EQ(storage.writes, 1);

  // An open still resolving without creation decides for a seal that starts meanwhile.
  FakeSecureStorage empty;
  SigningMaterialVault fresh(std::make_shared<KeychainDeviceKeyStore>(&empty));
  auto open = fresh.open(kOrgA, QStringLiteral("v1:AAAA"));
  // Joins the lookup that open() began. That lookup may not create a key, so this seal fails with
  // the missing-key message although a seal on its own would have created one. The result is then
  // dropped, which lets the next seal succeed.
  auto sealWhilePending = fresh.seal(kOrgA, kMaterial);
  EXPECT_EQ(failureMessageOf(open), QStringLiteral("este equipo perdió la clave del certificado"));
  EXPECT_EQ(failureMessageOf(sealWhilePending), QStringLiteral("este equipo perdió la clave del certificado"));
  EXPECT_TRUE(settleOutcome(fresh.seal(kOrgA, kMaterial)).value.has_value()) << "the next seal creates the key";
  EXPECT_EQ(empty.writes, 1);
}

}  // namespace
}  // namespace morvia
