#pragma once
// Signing material from the server is checked before it replaces the working one: a
// file that cannot sign would otherwise take the place of one that can, and every
// document after it would stay pending.
#include "core/providers/failure.h"
#include "platform/future.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

namespace morvia {

// Material from the server that cannot sign: "El certificado recibido del servidor no
// sirve para firmar: <why>."; the working material stays.
class SigningMaterialRefused : public Failure {
 public:
  explicit SigningMaterialRefused(const QString& problem)
      : Failure(QStringLiteral("El certificado recibido del servidor no sirve para firmar: ") + problem +
                QLatin1Char('.')) {}
};

// Why the material cannot sign at `now`, or none: the PKCS#12 file (Base64) must open
// with its password (old RC2-40 files too) and hold a private key and the certificate
// of that key, valid at `now`. The texts are Spanish, for the user.
std::optional<QString> signingMaterialProblem(const QString& pfxB64, const QString& password, const QDateTime& now);

// The same check on a worker thread (opening a PKCS#12 file derives keys from the
// password, which takes a while).
Future<std::optional<QString>> checkSigningMaterial(const QString& pfxB64, const QString& password,
                                                     const QDateTime& now);

}  // namespace morvia
