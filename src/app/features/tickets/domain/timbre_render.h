#pragma once
// The timbre of a signed document as an image, drawn by the native signer: the ticket
// code prints it under a boleta or a factura.
#include "core/providers/scope.h"
#include "features/tickets/domain/printer_exception.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace morvia {

class SiiDteSigner;

// Asks the signer for the timbre of `dteXml` (12 columns, modules of 2 x 6 dots) and
// places it across the paper (timbreImageFromPng). Throws PrinterException, whose text
// starts "No se pudo generar el timbre electrónico: "; other errors pass unchanged.
QImage renderTimbre(SiiDteSigner& signer, const QString& dteXml);

// The boleta print service's way to the timbre.
class BoletaTimbreService : public QObject {
 public:
  explicit BoletaTimbreService(std::shared_ptr<SiiDteSigner> signer, QObject* parent = nullptr);
  [[nodiscard]] Future<QImage> forBoleta(const QString& dteXml);

 private:
  std::shared_ptr<SiiDteSigner> signer_;
};

std::shared_ptr<BoletaTimbreService> makeBoletaTimbreService(Scope& scope);
inline const Provider<BoletaTimbreService> boletaTimbreServiceProvider{makeBoletaTimbreService,
                                                                       "boletaTimbreServiceProvider"};

}  // namespace morvia
