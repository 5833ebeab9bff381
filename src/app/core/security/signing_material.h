#pragma once
#include "core/providers/failure.h"

#include <QtCore/QString>

namespace morvia {

// The organisation's tax-signing certificate as the server sends it.
struct SigningMaterial {
  QString pfxB64;    // the PKCS #12 file as Base64
  QString password;  // the certificate's password
  bool operator==(const SigningMaterial&) const = default;
};

// The one failure the vault's callers handle: the stored material or the device key
// cannot be used. A Failure, so it crosses futures; after that it is told apart by its
// code (see `is`). Its message is Spanish and may be shown or logged; it never holds
// key or certificate bytes.
class SigningMaterialUnavailable : public Failure {
 public:
  static constexpr int kCode = -4107;
  explicit SigningMaterialUnavailable(const QString& message, const QString& detail = {})
      : Failure(message, kCode, detail) {}
  static bool is(const Failure& f) { return f.is<SigningMaterialUnavailable>(); }
  static QString describe(const Failure& f) { return QStringLiteral("SigningMaterialUnavailable: ") + f.message(); }
};

// The material is unavailable because the system keychain that holds the device key
// cannot be reached: nothing can be sealed or opened on this terminal until it can.
// Still a SigningMaterialUnavailable, so callers that do not tell causes apart keep working.
class SigningKeychainUnreachable : public SigningMaterialUnavailable {
 public:
  using SigningMaterialUnavailable::SigningMaterialUnavailable;
  static bool is(const Failure& f) { return f.is<SigningKeychainUnreachable>(); }
};

// What the cashier and the manager are told when the keychain cannot be reached.
QString keychainUnreachableMessage();

}  // namespace morvia
