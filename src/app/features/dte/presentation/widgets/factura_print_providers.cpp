/*
 * Gives the factura PDF service its desktop output and builds that service from the providers it
 * depends on. Printing writes the PDF to a temporary file and hands it to the system viewer, while
 * the save side only asks for a path and writes nothing. A failed print is thrown as an exception
 * before any future is returned; a cancelled save dialog is an ordinary empty result.
 */
#include "features/dte/presentation/widgets/factura_print_providers.h"

#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "database/database_providers.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "platform/future.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace morvia {

namespace {

class DesktopPdfOutput final : public PdfDocumentOutput {
 public:
  Future<void> print(const QByteArray& pdf, const QString& jobName) override {
    // Kept until the program ends, so the viewer can still read it.
    auto* file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/") + jobName + QStringLiteral("-XXXXXX.pdf"),
                                    qApp);
    // The viewer is another process that reads the file by name, so bytes still in the buffer
    // would be missing from what it opens. A short write counts as a failure too.
    if (!file->open() || file->write(pdf) != pdf.size() || !file->flush())
      throw FacturaPrintException(QStringLiteral("no se pudo preparar el documento para imprimir."));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file->fileName())))
      throw FacturaPrintException(QStringLiteral("no hay un visor de PDF para imprimir."));
    return readyFuture();
  }

  Future<std::optional<QString>> chooseSavePath(const QString& title, const QString& suggestedName,
                                                 const QString& extension) override {
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
                                                      QDir::home().filePath(suggestedName),
                                                      QStringLiteral("(*.%1)").arg(extension));
    // A cancelled dialog returns an empty path, which becomes an empty optional so that it can't
    // be taken for a file name.
    if (path.isEmpty()) return readyFuture(std::optional<QString>());
    return readyFuture(std::optional<QString>(path));
  }
};

}  // namespace

const Provider<PdfDocumentOutput> pdfDocumentOutputProvider{
    [](Scope&) -> std::shared_ptr<PdfDocumentOutput> { return std::make_shared<DesktopPdfOutput>(); },
    "pdfDocumentOutputProvider"};

const Provider<FacturaPrintService> facturaPrintServiceProvider{
    [](Scope& s) {
      // The library opens at the first PDF, so an unavailable one fails that PDF.
      auto signer = s.read(siiDteSignerProvider);
      auto source = [signer] { return signer; };
      return std::make_shared<FacturaPrintService>(s.read(sessionProvider), s.read(db::appDatabaseProvider), source,
                                                   s.read(pdfDocumentOutputProvider));
    },
    "facturaPrintServiceProvider"};

}  // namespace morvia
