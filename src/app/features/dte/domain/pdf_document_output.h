#pragma once
#include "platform/future.h"
// Where a factura or credit-note PDF goes: the system's print dialog for PDF documents
// and the save dialog. The desktop binds both; tests record them.
#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

namespace morvia {

class PdfDocumentOutput {
 public:
  virtual ~PdfDocumentOutput() = default;
  // Hands the PDF to the print dialog (A4) under the job name; done when the dialog is.
  [[nodiscard]] virtual Future<void> print(const QByteArray& pdf, const QString& jobName) = 0;
  // The path the user chose in the save dialog, none when cancelled.
  [[nodiscard]] virtual Future<std::optional<QString>> chooseSavePath(const QString& title, const QString& suggestedName,
                                                         const QString& extension) = 0;
};

}  // namespace morvia
