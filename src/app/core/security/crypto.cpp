/*
 * Wraps OpenSSL's random, digest, signature and cipher calls and Qt's Base64 decoder in functions
 * that take and return Qt types. Malformed Base64, an unreadable file or a GCM tag that does not
 * match comes back as an empty optional. The random, hashing and cipher code throws when OpenSSL
 * itself fails, while the signature check turns every failure into false. The digest and cipher
 * contexts belong to small structs whose destructors free them, so a throw does not leak them.
 */
#include "core/security/crypto.h"

#include <QtCore/QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace morvia::crypto {

namespace {
const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Frees the context on each way out of the GCM functions, throws included. EVP_CIPHER_CTX_free
// accepts null, so a failed allocation needs no extra case. Do not copy it: both copies would free
// the same context.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

bool isBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

QByteArray secureRandomBytes(int count) {
  // The buffer starts uninitialised, so it may be returned only once RAND_bytes has filled it; a
  // result other than 1 throws and drops it. A count of zero gives an empty array without a call.
  QByteArray out(count, Qt::Uninitialized);
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
    throw std::runtime_error("the secure random source failed");
  return out;
}

std::optional<QByteArray> decodeBase64Strict(const QByteArray& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  qsizetype padding = 0;
  // After the first "=" only more "=" may follow. "QQ==" ends with padding 2 and decodes to "A";
  // "QQ=A" stops at its last character; "A===" ends with padding 3 and is refused below. Empty
  // text skips the loop and gives an empty array, not none.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text.at(i);
    if (c == '=') {
      ++padding;
    } else if (padding > 0 || !isBase64Char(c)) {
      return std::nullopt;
    }
  }
  if (padding > 2) return std::nullopt;
  auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}

struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
Sha256::~Sha256() = default;

void Sha256::add(const char* data, qint64 size) {
  if (size > 0 && EVP_DigestUpdate(state_->ctx, data, static_cast<size_t>(size)) != 1)
    throw std::runtime_error("SHA-256 update failed");
}

QString Sha256::hexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  // OpenSSL sets this to 32 for SHA-256, which makes 64 characters of text.
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->ctx, digest, &length) != 1) throw std::runtime_error("SHA-256 final failed");
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

QString sha256Hex(const QByteArray& data) {
  Sha256 h;
  h.add(data);
  return h.hexDigest();
}

std::optional<QString> sha256HexOfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  Sha256 hash;
  QByteArray chunk;
  while (!(chunk = file.read(1 << 16)).isEmpty()) hash.add(chunk);
  // An empty read means either the end or an error, so this check keeps the digest of a half-read
  // file from being returned. A file of 150000 bytes normally arrives as 65536, 65536 and 18928
  // bytes before the empty read.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return hash.hexDigest();
}

bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
  if (publicKey.size() != 32 || signature.size() != 64) return false;
  EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), 32);
  if (!key) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The digest argument stays null because Ed25519 does its own hashing and takes the message in
  // one call. Only 1 is a match; 0 and negative results both end as false. Nothing returns early
  // from here on, so both frees run.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
            EVP_DigestVerify(ctx, bytes(signature), 64, bytes(message), static_cast<size_t>(message.size())) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  return ok;
}

GcmSealed aes256GcmEncrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& plainText,
                           const QByteArray& additionalData) {
  if (key.size() != 32 || nonce.size() != 12) throw std::invalid_argument("AES-256-GCM needs a 32-byte key and a 12-byte nonce");
  CipherCtx c;
  int len = 0;
  GcmSealed out;
  out.cipherText.resize(plainText.size());
  out.tag.resize(16);
  auto* cipherOut = reinterpret_cast<unsigned char*>(out.cipherText.data());
  // The order matters: cipher, nonce length, key and nonce, additional data, plain text. A null
  // output marks the additional data as such. Its length in len is overwritten by the plain text
  // call.
  bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
            EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
            (additionalData.isEmpty() ||
             EVP_EncryptUpdate(c.ctx, nullptr, &len, bytes(additionalData), static_cast<int>(additionalData.size())) == 1) &&
            EVP_EncryptUpdate(c.ctx, cipherOut, &len, bytes(plainText), static_cast<int>(plainText.size())) == 1;
  int finalLen = 0;
  // GCM adds no padding, so the final call writes no further bytes. The tag exists only after that
  // call.
  ok = ok && EVP_EncryptFinal_ex(c.ctx, cipherOut + len, &finalLen) == 1 &&
       EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, 16, out.tag.data()) == 1;
  if (!ok) throw std::runtime_error("AES-256-GCM encryption failed");
  return out;
}

std::optional<QByteArray> aes256GcmDecrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& cipherText,
                                           const QByteArray& tag, const QByteArray& additionalData) {
  if (key.size() != 32 || nonce.size() != 12 || tag.size() != 16)
    throw std::invalid_argument("AES-256-GCM needs a 32-byte key, a 12-byte nonce and a 16-byte tag");
  CipherCtx c;
  int len = 0;
  QByteArray plain(cipherText.size(), Qt::Uninitialized);
  auto* plainOut = reinterpret_cast<unsigned char*>(plain.data());
  // The control call takes a mutable pointer, so the tag goes in through a copy.
  QByteArray tagCopy = tag;
  bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
            EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
            (additionalData.isEmpty() ||
             EVP_DecryptUpdate(c.ctx, nullptr, &len, bytes(additionalData), static_cast<int>(additionalData.size())) == 1) &&
            EVP_DecryptUpdate(c.ctx, plainOut, &len, bytes(cipherText), static_cast<int>(cipherText.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, 16, tagCopy.data()) == 1;
  if (!ok) throw std::runtime_error("AES-256-GCM decryption could not start");
  int finalLen = 0;
  // The plain text is already in the buffer but not yet authenticated. The final call compares the
  // tag, and only its success may let the buffer out.
  if (EVP_DecryptFinal_ex(c.ctx, plainOut + len, &finalLen) != 1) return std::nullopt;
  return plain;
}

}  // namespace morvia::crypto
