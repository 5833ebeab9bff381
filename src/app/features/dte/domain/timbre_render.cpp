/*
 * Turns a document's XML into an image: the signer hands back a Base64 PNG, which is decoded
 * strictly and then read into a QImage. forBoleta() opens the signer before renderTimbre() uses
 * it, and the whole job is done before forBoleta() returns its future.
 */
#include "features/dte/domain/timbre_render.h"

#include "features/dte/data/signer/sii_dte_signer.h"
#include "platform/ready_future.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>

namespace morvia {

namespace {

// A format error of the timbre's bytes (turned into the timbre's own failure above).
class TimbreFormatError : public Failure {
 public:
  explicit TimbreFormatError(const QString& message) : Failure(message) {}
};

}  // namespace

QImage decodeTimbrePng(const QByteArray& png) {
  QBuffer buffer;
  buffer.setData(png);
  QImageReader reader(&buffer, "png");
  reader.setDecideFormatFromContent(false);
  QImage image;
  // Bytes cut short after the eight-byte signature pass the first test and are refused by the
  // reader.
  if (!png.startsWith("\x89PNG\r\n\x1a\n") || !reader.read(&image) || image.isNull())
    throw TimbreFormatError(QStringLiteral("el timbre no es un PNG válido"));
  return image;
}

QImage renderTimbre(SiiDteSigner& signer, const QString& dteXml) {
  try {
    const GenerarTimbreResult r = signer.generarTimbre(dteXml, SiiDteSigner::kTimbreColumns);
    // Without an error text the reason becomes "sin imagen".
    if (!r.ok || !r.pngB64)
      throw TimbreRenderException(r.error.value_or(QStringLiteral("sin imagen")));
    // Without the abort option Qt skips invalid characters and would decode damaged text to other
    // bytes.
    const auto decoded = QByteArray::fromBase64Encoding(r.pngB64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw TimbreFormatError(QStringLiteral("el timbre no es Base64 válido"));
    return decodeTimbrePng(*decoded);
  } catch (const TimbreRenderException&) {
    // Already carries the timbre prefix, so it is not wrapped again.
    throw;
  } catch (const SiiSignerUnavailable& e) {
    throw TimbreRenderException(e.message());
  } catch (const TimbreFormatError& e) {
    throw TimbreRenderException(e.message());
  }
}

BoletaTimbreService::BoletaTimbreService(std::shared_ptr<SiiDteSigner> signer, QObject* parent)
    : QObject(parent), signer_(std::move(signer)) {}

QFuture<QImage> BoletaTimbreService::forBoleta(const QString& dteXml) {
  try {
    // Runs outside renderTimbre()'s own handlers, which is why SiiSignerUnavailable is caught here
    // too.
    signer_->ensureOpen();
    return readyFuture(renderTimbre(*signer_, dteXml));
  } catch (const SiiSignerUnavailable& e) {
    return failedFuture<QImage>(TimbreRenderException(e.message()));
  } catch (...) {
    // TimbreRenderException from renderTimbre() also ends here, so errors travel in the future.
    return failedFuture<QImage>(Failure::from(std::current_exception()));
  }
}

std::shared_ptr<BoletaTimbreService> makeBoletaTimbreService(Scope& scope) {
  return std::make_shared<BoletaTimbreService>(scope.read(siiDteSignerProvider));
}

}  // namespace morvia
