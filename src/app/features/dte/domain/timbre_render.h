#pragma once
// The timbre of a signed document as an image, drawn by the native signer: the ticket
// code prints it under a boleta or a factura.
#include "core/providers/failure.h"
#include "core/providers/scope.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace morvia {

class SiiDteSigner;

// A timbre that could not be made; its text starts "No se pudo generar el timbre electrónico: ".
class TimbreRenderException : public Failure {
 public:
  explicit TimbreRenderException(const QString& reason)
      : Failure(QStringLiteral("No se pudo generar el timbre electrónico: ") + reason) {}
};

// The signer's PNG decoded as it is (not yet placed on the ticket's width). Throws
// Failure "el timbre no es un PNG válido" for other bytes.
QImage decodeTimbrePng(const QByteArray& png);

// Asks the signer for the timbre of `dteXml` (12 columns, modules of 2 x 6 dots) and
// decodes it. Throws TimbreRenderException; other errors pass unchanged.
QImage renderTimbre(SiiDteSigner& signer, const QString& dteXml);

// The boleta print service's way to the timbre.
class BoletaTimbreService : public QObject {
 public:
  explicit BoletaTimbreService(std::shared_ptr<SiiDteSigner> signer, QObject* parent = nullptr);
  QFuture<QImage> forBoleta(const QString& dteXml);

 private:
  std::shared_ptr<SiiDteSigner> signer_;
};

std::shared_ptr<BoletaTimbreService> makeBoletaTimbreService(Scope& scope);
inline const Provider<BoletaTimbreService> boletaTimbreServiceProvider{makeBoletaTimbreService,
                                                                       "boletaTimbreServiceProvider"};

}  // namespace morvia
