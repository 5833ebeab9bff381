// The factura PDF made by the real signer library from a document it signed, printed
// and saved through recorded dialogs.
#include "core/session/session_provider.h"
#include "database/database_providers.h"
#include "dte_pages_fixture.h"
#include "features/dte/data/services/factura_print_service.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "platform/future.h"
#include "taxsign_material.h"

#include <QtCore/QFile>

namespace morvia::test {
namespace {

// Runs FacturaPrintService against the signer library at TAXSIGN_LIBRARY_PATH, with the session
// and database read from the fixture's scope. The recording output stands in for the printer and
// the save dialog, answering at once with ready futures. One test signs a document and takes its
// XML through rendering, printing and saving; the other checks how signer failures surface. Test
// and service share the output object, so an answer changed between two calls takes effect on the
// next one.
struct SavingPdfOutput final : PdfDocumentOutput {
  QList<QByteArray> printed;
  QStringList jobs;
  // Left empty, this answers the save dialog as a cancel.
  std::optional<QString> savePath;
  // Grows by three strings per dialog: title, name, extension.
  QStringList asked;
  Future<void> print(const QByteArray& pdf, const QString& job) override {
    printed << pdf;
    jobs << job;
    return readyFuture();
  }
  Future<std::optional<QString>> chooseSavePath(const QString& title, const QString& name,
                                                 const QString& extension) override {
    asked << title << name << extension;
    return readyFuture(savePath);
  }
};

class FacturaPdfTest : public DtePagesFixture {
 protected:
  FacturaPrintService service(std::shared_ptr<SiiDteSigner> signer) {
    // The lambda holds its own shared_ptr, so the signer outlives the caller's copy for as long as
    // the service keeps the lambda.
    return FacturaPrintService(scope.read(sessionProvider), scope.read(db::appDatabaseProvider),
                               [signer] { return signer; }, output);
  }
  std::shared_ptr<SavingPdfOutput> output = std::make_shared<SavingPdfOutput>();
};

TEST_F(FacturaPdfTest, SignedFacturaBecomesAPdfToPrintAndSave) {
  storeSession(QStringLiteral("org-1"));
  // The row's org_id has to match the organisation of the session stored above.
  exec(QStringLiteral("INSERT INTO sii_emisor_config (org_id, cdg_sii_sucur, updated_at) VALUES ('org-1', '81234', 0)"));
  auto signer = std::make_shared<SiiDteSigner>(QStringList{QStringLiteral(TAXSIGN_LIBRARY_PATH)});
  const BoletaSignResult signedDoc = signer->signFacturaJson(taxsign_test::facturaRequest(33, 5).dump());
  // Fatal on purpose, since every later step dereferences dteXml.
  ASSERT_TRUE(signedDoc.succeeded()) << signedDoc.error.value_or(QString()).toStdString();
  auto pdfService = service(signer);

  const QByteArray pdf = await(pdfService.generatePdfBytes(*signedDoc.dteXml));
  EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(16).toStdString();

  await(pdfService.printDte(*signedDoc.dteXml));
  ASSERT_EQ(output->printed.size(), 1);
  EXPECT_TRUE(output->printed.first().startsWith("%PDF"));
  EXPECT_EQ(output->jobs, QStringList{QStringLiteral("Document")});

  EXPECT_FALSE(await(pdfService.downloadDte(*signedDoc.dteXml, QStringLiteral("factura_5.pdf"))));  // cancelled
  // The same download now succeeds because the service asks this very output object again.
  output->savePath = dir.filePath(QStringLiteral("guardada.pdf"));
  EXPECT_TRUE(await(pdfService.downloadDte(*signedDoc.dteXml, QStringLiteral("factura_5.pdf"))));
  // Two dialogs have left six entries by now; mid(0, 3) checks those of the first, cancelled one.
  EXPECT_EQ(output->asked.mid(0, 3), (QStringList{QStringLiteral("Guardar factura"), QStringLiteral("factura_5.pdf"),
                                                  QStringLiteral("pdf")}));
  QFile saved(*output->savePath);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().startsWith("%PDF"));
}

TEST_F(FacturaPdfTest, SignerFailuresAreFacturaPrintFailures) {
  // The first case fails because no library exists at the path, the second because a real library
  // gets an unclosed tag.
  const struct {
    QStringList candidates;
    const char* xml;
  } cases[] = {
      {{QStringLiteral("/nonexistent/libtaxsign.so")}, "<DTE/>"},
      {{QStringLiteral(TAXSIGN_LIBRARY_PATH)}, "<DTE"},
  };
  for (const auto& c : cases) {
    auto pdfService = service(std::make_shared<SiiDteSigner>(c.candidates));
    auto future = pdfService.generatePdfBytes(QString::fromLatin1(c.xml));
    const auto outcome = settle(future);
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(outcome.failure->is<FacturaPrintException>());
    EXPECT_FALSE(outcome.failure->message().isEmpty());
  }
}

}  // namespace
}  // namespace morvia::test
