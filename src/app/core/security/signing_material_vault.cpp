/*
 * Seals a certificate and its password into one text and opens it again, using a device key held
 * in the key store. Sealing and opening both get the key from resolveKey, which keeps one shared
 * load in cached_, and then do the cryptography in the callback. The check for openable material
 * runs a real open, while the keychain check asks the store directly. Results and exceptions reach
 * the caller through a shared promise that each callback path has to finish.
 */
#include "core/security/signing_material_vault.h"

#include "core/providers/on_ui.h"
#include "core/security/crypto.h"
#include "platform/ready_future.h"

#include <QtCore/QPromise>
#include <QtCore/QStringDecoder>

#include <nlohmann/json.hpp>

namespace morvia {

QString keychainUnreachableMessage() {
  return QStringLiteral(
      "No se pudo acceder al llavero del sistema: sin él este equipo no puede guardar el certificado ni firmar "
      "documentos. Abre una sesión de escritorio con su llavero desbloqueado.");
}

namespace {
const QString kPrefix = QStringLiteral("v1:");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

template <class T>
using PromisePtr = std::shared_ptr<QPromise<T>>;

// Shared because the success and failure callbacks both hold the promise and QPromise cannot be
// copied. It has to be started before a result is added.
template <class T>
PromisePtr<T> startedPromise() {
  auto p = std::make_shared<QPromise<T>>();
  p->start();
  return p;
}

// The exception is stored as E, the type known at the call, so a subclass passed as const Failure&
// becomes a plain Failure. An exception_ptr goes to the overload below, which keeps the original
// type.
template <class T, class E>
void failPromise(const PromisePtr<T>& p, const E& error) {
  p->setException(std::make_exception_ptr(error));
  p->finish();
}

template <class T>
void failPromise(const PromisePtr<T>& p, std::exception_ptr error) {
  p->setException(error);
  p->finish();
}

SigningMaterialUnavailable damaged() {
  return SigningMaterialUnavailable(QStringLiteral("el certificado guardado está dañado"));
}

// A key-store failure as the vault reports it; a keychain that cannot be reached keeps
// saying so in its type.
std::exception_ptr storeFailure(const Failure& f) {
  // Tested first because KeychainUnreachableException derives from DeviceKeyStoreException; the
  // next test could take it and lose the distinction.
  if (f.is<KeychainUnreachableException>())
    return std::make_exception_ptr(SigningKeychainUnreachable(f.message(), f.detail()));
  if (DeviceKeyStoreException::is(f))
    return std::make_exception_ptr(SigningMaterialUnavailable(f.message(), f.detail()));
  return std::make_exception_ptr(SigningMaterialUnavailable(QStringLiteral("almacén seguro: ") + f.message(), f.detail()));
}

SigningKeychainUnreachable noKeyStore() {
  return SigningKeychainUnreachable(QStringLiteral("este equipo no tiene almacén seguro para el certificado"));
}

// Joins the parts in the order openWithKey cuts them. For 100 bytes of JSON that is 12 + 100 + 16
// = 128 bytes, which gives 172 Base64 characters, or 175 with the prefix.
QString sealWithKey(const QByteArray& key, const QString& context, const SigningMaterial& material) {
  nlohmann::ordered_json plain;
  plain["pfx_b64"] = material.pfxB64.toStdString();
  plain["password"] = material.password.toStdString();
  const std::string text = plain.dump();
  // Each seal needs its own nonce, since repeating one under the same key breaks GCM. Sealing the
  // same material twice therefore gives different texts.
  const QByteArray nonce = crypto::secureRandomBytes(kNonceBytes);
  const auto sealed = crypto::aes256GcmEncrypt(key, nonce, QByteArray::fromStdString(text), context.toUtf8());
  return kPrefix + QString::fromLatin1((nonce + sealed.cipherText + sealed.tag).toBase64());
}

SigningMaterial openWithKey(const QByteArray& key, const QString& context, const QString& sealed) {
  // Cut by length alone: open has already checked that the prefix is there.
  const QString body = sealed.mid(kPrefix.size());
  const auto raw = crypto::decodeBase64Strict(body.toLatin1());
  // With fewer than 28 bytes the nonce and the tag would overlap. Exactly 28 leaves an empty
  // cipher text, which passes here but cannot parse as JSON later.
  if (!raw || raw->size() < kNonceBytes + kTagBytes) throw damaged();
  const QByteArray nonce = raw->left(kNonceBytes);
  const QByteArray tag = raw->right(kTagBytes);
  const QByteArray cipherText = raw->mid(kNonceBytes, raw->size() - kNonceBytes - kTagBytes);
  const auto plain = crypto::aes256GcmDecrypt(key, nonce, cipherText, tag, context.toUtf8());
  if (!plain) throw SigningMaterialUnavailable(QStringLiteral("el certificado guardado no descifra con la clave de este equipo"));

  QStringDecoder utf8(QStringDecoder::Utf8);
  // Qt runs the decoder only when the result is converted to a QString, so this line must come
  // before hasError. The parser below reads the bytes, not this text.
  const QString text = utf8(*plain);
  Q_UNUSED(text)
  if (utf8.hasError()) throw damaged();
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(plain->toStdString());
  } catch (const nlohmann::json::parse_error&) {
    throw damaged();
  }
  // Authentic plain text of the wrong shape is not damage: it was sealed wrongly with
  // this very key, so it is not reported as unavailable material.
  const auto typeError = [](const char* what) {
    // Code 0 keeps this apart from SigningMaterialUnavailable, so canOpen passes it on instead of
    // answering false.
    return Failure(QStringLiteral("el certificado guardado no tiene el formato esperado"), 0, QString::fromUtf8(what));
  };
  if (!json.is_object()) throw typeError("the opened material is not a JSON object");
  const auto pfx = json.find("pfx_b64");
  const auto password = json.find("password");
  if (pfx == json.end() || !pfx->is_string()) throw typeError("pfx_b64 is missing or not a text");
  if (password == json.end() || !password->is_string()) throw typeError("password is missing or not a text");
  return SigningMaterial{QString::fromStdString(pfx->get<std::string>()),
                         QString::fromStdString(password->get<std::string>())};
}
}  // namespace

// One allocation per load attempt, so that comparing pointers tells whether cached_ still holds
// that attempt.
struct SigningMaterialVault::Resolution {
  QFuture<QByteArray> future;
};

SigningMaterialVault::SigningMaterialVault(std::shared_ptr<DeviceKeyStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {}

SigningMaterialVault::~SigningMaterialVault() = default;

// The entry goes into cached_ before the store is asked, so a call made while the load runs joins
// it instead of reading, or creating, a second key.
Future<QByteArray> SigningMaterialVault::resolveKey(bool create) {
  if (cached_) return cached_->future;
  auto entry = std::make_shared<Resolution>();
  auto promise = startedPromise<QByteArray>();
  entry->future = promise->future();
  cached_ = entry;

  // A failed load is forgotten so the next call tries again; a loaded key stays.
  auto failed = [this, entry, promise](std::exception_ptr error) {
    // Cleared before the promise fails, so a caller that retries on the failure starts a new load.
    // The comparison leaves a newer entry alone.
    if (cached_ == entry) cached_.reset();
    failPromise(promise, error);
  };
  auto succeeded = [promise](const QByteArray& key) {
    promise->addResult(key);
    promise->finish();
  };

  if (!store_) {
    // This has already cleared cached_, which is why the future is returned from the entry.
    failed(std::make_exception_ptr(noKeyStore()));
    return entry->future;
  }
  onUi(
      store_->read(), this,
      [this, create, failed, succeeded](const std::optional<QByteArray>& stored) {
        // The GCM functions throw for a key that is not 32 bytes. A stored value of 16 bytes, for
        // example, counts as missing and, with create set, is replaced by the write below.
        if (stored && stored->size() == kKeyBytes) {
          succeeded(*stored);
          return;
        }
        // No key, or a value of another length: neither can open anything.
        if (!create) {
          failed(std::make_exception_ptr(
              SigningMaterialUnavailable(QStringLiteral("este equipo perdió la clave del certificado"))));
          return;
        }
        QByteArray fresh;
        try {
          fresh = crypto::secureRandomBytes(kKeyBytes);
        } catch (const std::exception& e) {
          failed(std::make_exception_ptr(SigningMaterialUnavailable(
              QStringLiteral("almacén seguro: no se pudo generar la clave"), QString::fromUtf8(e.what()))));
          return;
        }
        // The key is handed out only after it is stored; otherwise material could be sealed with a
        // key that is gone after a restart.
        onUi(
            store_->write(fresh), this, [fresh, succeeded] { succeeded(fresh); },
            [failed](const Failure& f) { failed(storeFailure(f)); });
      },
      [failed](const Failure& f) { failed(storeFailure(f)); });
  return entry->future;
}

Future<QString> SigningMaterialVault::seal(const QString& context, const SigningMaterial& material) {
  auto promise = startedPromise<QString>();
  onUi(
      resolveKey(true), this,
      [promise, context, material](const QByteArray& key) {
        // Whatever sealWithKey throws is moved into the future here, so the caller gets it as a
        // failed result.
        try {
          promise->addResult(sealWithKey(key, context, material));
          promise->finish();
        } catch (...) {
          failPromise(promise, std::current_exception());
        }
      },
      [promise](const Failure& f) { failPromise(promise, f); });
  return promise->future();
}

Future<SigningMaterial> SigningMaterialVault::open(const QString& context, const QString& sealed) {
  // Checked before the key: an unknown format must not touch the keychain.
  if (!sealed.startsWith(kPrefix))
    return failedFuture<SigningMaterial>(SigningMaterialUnavailable(QStringLiteral("formato de material desconocido")));
  auto promise = startedPromise<SigningMaterial>();
  // Creating a key would be no help here: a new one cannot open text sealed under the old one.
  onUi(
      resolveKey(false), this,
      [promise, context, sealed](const QByteArray& key) {
        try {
          promise->addResult(openWithKey(key, context, sealed));
          promise->finish();
        } catch (...) {
          failPromise(promise, std::current_exception());
        }
      },
      [promise](const Failure& f) { failPromise(promise, f); });
  return promise->future();
}

Future<void> SigningMaterialVault::checkKeyStore() {
  if (!store_) return failedFuture<void>(noKeyStore());
  // A key already loaded is answer enough. A load still under way has no result, so the store is
  // read separately, and a failed one has already left cached_.
  if (cached_ && cached_->future.isFinished() && cached_->future.resultCount() > 0) return readyFuture();
  auto promise = startedPromise<void>();
  onUi(
      store_->read(), this, [promise](const std::optional<QByteArray>&) { promise->finish(); },
      [promise](const Failure& f) {
        // A damaged entry was read, so the keychain itself answers.
        if (f.is<KeychainUnreachableException>()) failPromise(promise, storeFailure(f));
        else promise->finish();
      });
  return promise->future();
}

// Does the whole open and drops the certificate, so true means that the key, the context and the
// format all fit.
Future<bool> SigningMaterialVault::canOpen(const QString& context, const QString& sealed) {
  auto promise = startedPromise<bool>();
  onUi(
      open(context, sealed), this,
      [promise](const SigningMaterial&) {
        promise->addResult(true);
        promise->finish();
      },
      [promise](const Failure& f) {
        // An unreachable keychain also counts as unavailable material, so false does not prove
        // that the sealed text is lost.
        if (!SigningMaterialUnavailable::is(f)) {
          failPromise(promise, f);
          return;
        }
        promise->addResult(false);
        promise->finish();
      });
  return promise->future();
}

}  // namespace morvia
