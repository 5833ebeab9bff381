#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia::crypto {

// Bytes from the system's secure random source. Throws std::runtime_error when the
// source fails (never returns weak bytes).
QByteArray secureRandomBytes(int count);

// Standard Base64 ("+" and "/", "=" padding) read strictly: the length is a multiple of
// four, only alphabet characters, padding only at the end. None when it is not valid.
std::optional<QByteArray> decodeBase64Strict(const QByteArray& text);

// SHA-256 fed in chunks, for data too large to hold at once.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void add(const char* data, qint64 size);
  void add(const QByteArray& data) { add(data.constData(), data.size()); }
  // The digest as lower-case hexadecimal text; the object is spent afterwards.
  QString hexDigest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

QString sha256Hex(const QByteArray& data);
// The SHA-256 of a file, read in chunks (never whole into memory). Blocking: call it
// off the UI thread. None when the file cannot be read.
std::optional<QString> sha256HexOfFile(const QString& path);

// Ed25519 check of `signature` over `message` with a 32-byte raw public key. False for
// any malformed input.
bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// AES-256-GCM with a 32-byte key and a 12-byte nonce; the tag is 16 bytes.
struct GcmSealed {
  QByteArray cipherText;
  QByteArray tag;
};
GcmSealed aes256GcmEncrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& plainText,
                           const QByteArray& additionalData);
// None when the tag does not authenticate (wrong key, wrong additional data, altered bytes).
std::optional<QByteArray> aes256GcmDecrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& cipherText,
                                           const QByteArray& tag, const QByteArray& additionalData);

}  // namespace morvia::crypto
