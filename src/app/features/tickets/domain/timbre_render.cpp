/*
 * Gets the timbre of a signed document from the signer as Base64 text, decodes it to PNG bytes and
 * hands them to timbreImageFromPng. The failures expected on the way become a PrinterException
 * with one common prefix. BoletaTimbreService wraps this in a future after opening the signer.
 */
#include "features/tickets/domain/timbre_render.h"

#include "features/dte/data/signer/sii_dte_signer.h"
#include "features/tickets/domain/ticket_images.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

PrinterException timbreFailure(const QString& reason) {
  return PrinterException(QStringLiteral("No se pudo generar el timbre electrónico: ") + reason);
}

}  // namespace

QImage renderTimbre(SiiDteSigner& signer, const QString& dteXml) {
  try {
    const GenerarTimbreResult r = signer.generarTimbre(dteXml, SiiDteSigner::kTimbreColumns);
    if (!r.ok || !r.pngB64)
      throw timbreFailure(r.error.value_or(QStringLiteral("sin imagen")));
    const auto decoded = QByteArray::fromBase64Encoding(r.pngB64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw TimbreFormatException(QStringLiteral("el timbre no es Base64 válido"));
    return timbreImageFromPng(*decoded);
  } catch (const PrinterException&) {
    throw;
  } catch (const SiiSignerUnavailable& e) {
    throw timbreFailure(e.message());
  } catch (const TimbreFormatException& e) {
    throw timbreFailure(e.message());
  }
}

BoletaTimbreService::BoletaTimbreService(std::shared_ptr<SiiDteSigner> signer, QObject* parent)
    : QObject(parent), signer_(std::move(signer)) {}

// The drawing runs on the calling thread before the future is returned; errors are delivered
// through that future instead of being thrown.
Future<QImage> BoletaTimbreService::forBoleta(const QString& dteXml) {
  try {
    signer_->ensureOpen();
    // ensureOpen runs outside renderTimbre, so an unavailable signer gets its prefix in the
    // handler below.
    return readyFuture(renderTimbre(*signer_, dteXml));
  } catch (const SiiSignerUnavailable& e) {
    return failedFuture<QImage>(timbreFailure(e.message()));
  } catch (...) {
    return failedFuture<QImage>(Failure::from(std::current_exception()));
  }
}

std::shared_ptr<BoletaTimbreService> makeBoletaTimbreService(Scope& scope) {
  return std::make_shared<BoletaTimbreService>(scope.read(siiDteSignerProvider));
}

}  // namespace morvia
