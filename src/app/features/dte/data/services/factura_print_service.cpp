/*
 * Turns the XML of a signed document into a PDF and sends it to the printer or to a file the user
 * picks. generatePdfBytes is the shared first step: it reads the emitter row of the session's
 * organization, then asks the signer for the PDF. printDte and downloadDte each run it anew and
 * pass the bytes on to the output. A signer that is unavailable, or that answers without a PDF,
 * ends the chain with FacturaPrintException before anything is printed or saved.
 */
#include "features/dte/data/services/factura_print_service.h"

#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/dte/data/signer/sii_dte_signer.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace morvia {

FacturaPrintService::FacturaPrintService(std::shared_ptr<SessionNotifier> session,
                                         std::shared_ptr<db::AppDatabase> database, SignerSource signer,
                                         std::shared_ptr<PdfDocumentOutput> output)
    : session_(std::move(session)),
      database_(std::move(database)),
      signer_(std::move(signer)),
      output_(std::move(output)) {}

Future<QByteArray> FacturaPrintService::generatePdfBytes(const QString& dteXml) {
  const auto session = session_ ? session_->session() : std::nullopt;
  // Without a session, organization or database the row is simply empty: the PDF is still made,
  // with an empty sucursalSii.
  QFuture<std::optional<db::SiiEmisorConfigData>> row =
      session && !session->orgId.isEmpty() && database_
          ? database_->siiEmisorConfigDao().get(session->orgId)
          : readyFuture(std::optional<db::SiiEmisorConfigData>());
  auto signerSource = signer_;
  return thenOnUi(row, &context_, [signerSource, dteXml](const std::optional<db::SiiEmisorConfigData>& emitter) {
    std::shared_ptr<SiiDteSigner> signer;
    ImprimirFacturaResult answer;
    try {
      signer = signerSource();
      signer->ensureOpen();
      ImprimirFacturaRequest request;
      request.dteXml = dteXml;
      request.sucursalSii = emitter ? emitter->cdgSiiSucur : QString();
      answer = signer->imprimirFactura(request);
    } catch (const SiiSignerUnavailable& unavailable) {
      // Also a library without the PDF operation: the user is told, not left waiting.
      throw FacturaPrintException(unavailable.message());
    }
    // An ok answer that carries no PDF counts as a failure too, with the general text when the
    // signer gave none.
    if (answer.ok && answer.pdfB64) return QByteArray::fromBase64(answer.pdfB64->toLatin1());
    throw FacturaPrintException(answer.error.value_or(QStringLiteral("error al generar el PDF.")));
  });
}

Future<void> FacturaPrintService::printDte(const QString& dteXml) {
  auto output = output_;
  return thenOnUi(generatePdfBytes(dteXml), &context_,
                  [output](const QByteArray& pdf) { return output->print(pdf, QStringLiteral("Document")); });
}

Future<bool> FacturaPrintService::downloadDte(const QString& dteXml, const QString& fileName) {
  auto output = output_;
  // Holds the bytes between the two steps, since the first one can only hand on the chosen path.
  auto pdf = std::make_shared<QByteArray>();
  auto path = thenOnUi(generatePdfBytes(dteXml), &context_, [output, pdf, fileName](const QByteArray& bytes) {
    *pdf = bytes;
    return output->chooseSavePath(QStringLiteral("Guardar factura"), fileName, QStringLiteral("pdf"));
  });
  return thenOnUi(path, &context_, [pdf](const std::optional<QString>& chosen) {
    if (!chosen) return false;
    QSaveFile file(*chosen);
    // QSaveFile replaces the target only on commit, so a short write or a failed commit leaves an
    // existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*pdf) != pdf->size() || !file.commit())
      throw FacturaPrintException(QStringLiteral("no se pudo escribir ") + *chosen);
    return true;
  });
}

}  // namespace morvia
