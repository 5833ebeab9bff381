/*
 * Makes a throwaway Ed25519 key pair with OpenSSL and signs feeds with it, handing out the raw
 * public key and a small JSON text that carries a key id and the base64 signature. The object owns
 * its key from constructor to destructor, so copying is disabled: two copies would free the same
 * key.
 */
#pragma once
#include <QtCore/QByteArray>

#include <openssl/evp.h>

#include <stdexcept>

namespace morvia::test {

// An Ed25519 key pair made for one test run; nothing private is ever committed.
class Ed25519TestKey {
 public:
  Ed25519TestKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key_) != 1) throw std::runtime_error("keygen");
    EVP_PKEY_CTX_free(ctx);
  }
  ~Ed25519TestKey() { EVP_PKEY_free(key_); }
  Ed25519TestKey(const Ed25519TestKey&) = delete;
  Ed25519TestKey& operator=(const Ed25519TestKey&) = delete;

  QByteArray publicKey() const {
    QByteArray out(32, '\0');
    size_t len = 32;
    EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(out.data()), &len);
    return out;
  }
  QByteArray sign(const QByteArray& message) const {
    QByteArray sig(64, '\0');
    size_t len = 64;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so the digest argument stays null and the whole message goes
    // through the one-shot call.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()));
    EVP_MD_CTX_free(ctx);
    return sig;
  }
  // The detached signature file of the feed.
  QByteArray signatureFile(const QString& keyId, const QByteArray& feed) const {
    return "{\"keyId\":\"" + keyId.toUtf8() + "\",\"signature\":\"" + sign(feed).toBase64() + "\"}";
  }

 private:
  EVP_PKEY* key_ = nullptr;
};

}  // namespace morvia::test
