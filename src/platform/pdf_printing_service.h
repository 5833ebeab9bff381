#pragma once
#include "platform/future.h"
#include "platform/platform_registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtGui/QPageSize>

#include <functional>

class QPainter;

namespace morvia::platform {

// A document for the system print dialog, painted page by page by App.
struct PrintDocument {
  QString jobName = QStringLiteral("Document");
  QPageSize pageSize = QPageSize(QPageSize::A4);
  int pageCount = 1;
  // Paints page `index` (from 0). The painter's unit is the PostScript point (1/72
  // inch) over the whole sheet, origin top left (A4: 595 x 842), whatever the printer's
  // resolution and margins. Called on the UI thread, once per page printed.
  std::function<void(QPainter& painter, int index)> paintPage;
};

// Printing through the system print dialog, and saving a PDF through a save dialog.
class MORVIA_PLATFORM_EXPORT PdfPrintingService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~PdfPrintingService() override;

  // Opens the print dialog for `document` and finishes when the dialog is done: true
  // when the pages were sent to the printer, false when the user cancelled. Fails
  // (std::runtime_error) only when painting failed.
  virtual Future<bool> print(const PrintDocument& document) = 0;

  // Opens the save dialog (`title`, `suggestedName`, only the "pdf" extension) and
  // writes `pdf` to the chosen path: true when written, false when the user cancelled.
  // Fails (std::runtime_error) when the file could not be written.
  virtual Future<bool> savePdf(const QByteArray& pdf, const QString& title, const QString& suggestedName) = 0;
};

}  // namespace morvia::platform
