/*
 * Prints a document through a modal print dialog, or writes ready PDF bytes to a place chosen in a
 * save dialog. Both paths return a future at once and settle it later: printing paints on the UI
 * thread when the dialog closes, while saving writes on the background pool. In both, false means
 * the user cancelled, and a failure arrives as an exception in the future.
 */
#include "runner/desktop_pdf_printing.h"

#include "platform/background_pool.h"
#include "platform/future.h"
#include "runner/ready_future.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QSaveFile>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

#include <memory>
#include <stdexcept>

namespace morvia::runner {

using platform::PrintDocument;

DesktopPdfPrinting::DesktopPdfPrinting(DialogParent parent, QObject* owner)
    : PdfPrintingService(owner), parent_(std::move(parent)) {}

void DesktopPdfPrinting::paintDocument(QPrinter& printer, const PrintDocument& document) {
  // Nothing to paint is not an error: no print job is begun, and print() then reports true.
  if (document.pageCount < 1 || !document.paintPage) return;
  int first = 0;
  int last = document.pageCount - 1;
  // Printer pages count from 1, painting indexes from 0. Pages 3 to 5 of 10 give indexes 2 to 4; 3
  // to 20 stops at index 9. A last page below the first prints just the first.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(0, printer.fromPage() - 1);
    last = std::min(last, std::max(first, printer.toPage() - 1));
  }
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("No se pudo iniciar la impresión.");
  bool saved = false;
  try {
    for (int index = first; index <= last; ++index) {
      // begin() already opened the first page, so a new one is asked for only from the second on;
      // otherwise the job would start with a blank sheet.
      if (index > first && !printer.newPage()) throw std::runtime_error("No se pudo pasar a la página siguiente.");
      const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Point);
      painter.save();  // each page starts from a clean painter
      saved = true;
      // Maps the sheet in points onto the printer's pixels, so paintPage draws in points whatever
      // the resolution. The size comes from the printer, as the dialog may have changed the paper.
      painter.setViewport(0, 0, printer.width(), printer.height());
      painter.setWindow(QRectF(QPointF(0, 0), sheet.size()).toRect());
      document.paintPage(painter, index);
      painter.restore();
      saved = false;
    }
  } catch (...) {
    // Balances the save() of the page that failed before the painter ends; the exception then goes
    // on to the caller.
    if (saved) painter.restore();
    painter.end();
    throw;
  }
  if (!painter.end()) throw std::runtime_error("No se pudo terminar la impresión.");
}

Future<bool> DesktopPdfPrinting::print(const PrintDocument& document) {
  auto shared = SharedPromise<bool>::create();
  QFuture<bool> future = shared->promise.future();

  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(document.jobName);
  printer->setPageSize(document.pageSize);
  // The origin is the corner of the sheet, not of the printable area; the mapping in paintDocument
  // covers the whole sheet and relies on it.
  printer->setFullPage(true);

  auto* dialog = new QPrintDialog(printer.get(), parent_ ? parent_() : nullptr);
  dialog->setObjectName(QStringLiteral("MorviaPrintDialog"));
  dialog->setWindowModality(Qt::ApplicationModal);
  // The upper bound is at least 1, so a document without pages still gives a valid range.
  dialog->setMinMax(1, std::max(1, document.pageCount));
  dialog->setOption(QAbstractPrintDialog::PrintPageRange, document.pageCount > 1);
  // The printer lives as long as the connection, which lives as long as the dialog.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, printer, document, shared](int result) {
    // Deletion is deferred because this handler runs inside the dialog's own signal, and the
    // connection holding the printer must outlast the painting below.
    dialog->deleteLater();
    if (result != QDialog::Accepted) {
      shared->finish(false);
      return;
    }
    try {
      paintDocument(*printer, document);
      shared->finish(true);
    } catch (...) {
      // An exception must not leave a slot into Qt's event loop, so it travels in the future
      // instead.
      shared->fail(std::current_exception());
    }
  });
  dialog->open();
  return future;
}

Future<bool> DesktopPdfPrinting::savePdf(const QByteArray& pdf, const QString& title, const QString& suggestedName) {
  auto shared = SharedPromise<bool>::create();
  QFuture<bool> future = shared->promise.future();
  platform::SaveFileOptions options;
  options.title = title;
  options.suggestedName = suggestedName;
  options.filters = {{QStringLiteral("PDF"), {QStringLiteral("pdf")}}};
  auto location = askSaveLocation(options, parent_ ? parent_() : nullptr);
  // The steps settle `shared` themselves, a failure to ask for the place included, so
  // nothing waits on the chain.
  (void)location.then(backgroundPool(), [shared, pdf](const QString& path) {
    if (path.isEmpty()) {
      shared->finish(false);
      return;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // or short write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
      shared->fail(std::make_exception_ptr(std::runtime_error(
          QStringLiteral("No se pudo guardar el archivo %1: %2").arg(path, file.errorString()).toStdString())));
      return;
    }
    shared->finish(true);
  }).onFailed([shared] { shared->fail(std::current_exception()); });
  return future;
}

}  // namespace morvia::runner
