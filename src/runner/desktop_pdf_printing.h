#pragma once
#include "platform/future.h"
#include "platform/pdf_printing_service.h"
#include "runner/desktop_file_dialogs.h"

class QPrinter;

namespace morvia::runner {

// Printing through Qt's print dialog (CUPS printers and "print to file"), and saving a
// PDF through the save dialog.
class DesktopPdfPrinting : public platform::PdfPrintingService {
  Q_OBJECT
 public:
  explicit DesktopPdfPrinting(DialogParent parent = {}, QObject* owner = nullptr);

  Future<bool> print(const platform::PrintDocument& document) override;
  Future<bool> savePdf(const QByteArray& pdf, const QString& title, const QString& suggestedName) override;

  // Paints `document` on `printer` (the pages of the printer's range, or all), each page
  // in points over the whole sheet. Throws std::runtime_error when painting fails.
  static void paintDocument(QPrinter& printer, const platform::PrintDocument& document);

 private:
  DialogParent parent_;
};

}  // namespace morvia::runner
