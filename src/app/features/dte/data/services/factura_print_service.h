#pragma once
// The PDF of a signed factura or credit note, made by the native signer from the signed
// XML (a tax copy and a cedible copy), printed or saved. A new PDF every time.
#include "core/providers/failure.h"
#include "features/dte/domain/pdf_document_output.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace morvia {

class SessionNotifier;
class SiiDteSigner;
namespace db {
class AppDatabase;
}

class FacturaPrintException : public Failure {
 public:
  explicit FacturaPrintException(const QString& message) : Failure(message) {}
};

class FacturaPrintService {
 public:
  using SignerSource = std::function<std::shared_ptr<SiiDteSigner>()>;
  FacturaPrintService(std::shared_ptr<SessionNotifier> session, std::shared_ptr<db::AppDatabase> database,
                      SignerSource signer, std::shared_ptr<PdfDocumentOutput> output);

  // Fails with FacturaPrintException.
  [[nodiscard]] Future<QByteArray> generatePdfBytes(const QString& dteXml);
  [[nodiscard]] Future<void> printDte(const QString& dteXml);
  // True when the PDF was written to the chosen path; false when the user cancelled.
  [[nodiscard]] Future<bool> downloadDte(const QString& dteXml, const QString& fileName);

 private:
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<db::AppDatabase> database_;
  SignerSource signer_;
  std::shared_ptr<PdfDocumentOutput> output_;
  QObject context_;
};

}  // namespace morvia
