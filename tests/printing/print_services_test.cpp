// The print services over a real database file: what each prints (read back through
// the interpreter) to a loopback network printer, and each outcome.
#include "auth_fixture.h"
#include "core/providers/core_providers.h"
#include "database/app_database.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "core/router/view/page_registry.h"
#include "features/printing/domain/print_services.h"
#include "features/printing/domain/printer_providers.h"
#include "features/printing/printing_registration.h"
#include "features/tickets/domain/escpos_interpreter.h"
#include "printing_fixture.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using test::settle;

// Reads the date and time in the machine's local zone, so a ticket printed in local time shows the
// same digits in whatever zone the tests run.
qint64 printingSeconds(int y, int mo, int d, int h, int mi) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi)).toSecsSinceEpoch();
}

// Gives each test the inherited scope and database with the real printing feature registered on
// top. A test usually selects a printer, inserts rows with the helpers, calls a service from the
// scope, and reads the ticket back from the loopback printer or the plugin. Without a selection
// there is no printer, which the first test relies on.
class PrintServicesTest : public test::AuthFixture {
 protected:
  void SetUp() override {
    AuthFixture::SetUp();
    // Both overrides are in place before the feature is registered, so whatever registration or
    // the services read from the scope is the fixed clock and the recording plugin.
    scope.overrideValue<Clock>(clockProvider, clock);
    scope.overrideValue<platform::ThermalPrintersService>(thermalPrintersPluginProvider, plugin);
    // The cash feature's stand-in gives way to the real service, as the program binds it.
    PageRegistry pages;
    registerPrintingFeature(scope, pages);
  }

  void selectNetworkPrinter(int port) {
    scope.read(selectedPrinterProvider)
        ->select({QStringLiteral("Caja"), QString(), PrinterConnectionType::network, QStringLiteral("127.0.0.1"), port});
  }

  // A completed sale with `lines` lines of 2 x $4.750 (the last one exempt when asked).
  void addSale(const QString& id, const QString& docType, int lines, qint64 soldAt = 1765713600) {
    exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, status, doc_type, sold_at, created_at, "
                        "updated_at) VALUES ('%1', 'store-1', 'device-1', 'completed', '%2', %3, %3, %3)")
             .arg(id, docType)
             .arg(soldAt));
    // Each line is created one second after the one before it, which gives the lines distinct
    // times in a known order.
    for (int i = 0; i < lines; ++i)
      exec(QStringLiteral("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, "
                          "unit_price_cents, quantity, line_total_cents, created_at) VALUES ('%1-%2', '%1', 'p%2', "
                          "'Pan amasado %2', 'SKU-%2', 475000, 2, 950000, %3)")
               .arg(id)
               .arg(i)
               .arg(soldAt + i));
  }

  void addPayment(const QString& saleId, const QString& id, qint64 amount, qint64 change) {
    exec(QStringLiteral("INSERT INTO local_payments (id, sale_id, method, amount_cents, change_cents, created_at) "
                        "VALUES ('%1', '%2', 'cash', %3, %4, 1765713600)")
             .arg(id, saleId)
             .arg(amount)
             .arg(change));
  }

  // What the listener received, read back as text.
  QString printedText(const test::LoopbackPrinter& printer, int index = 0) {
    EXPECT_TRUE(test::waitUntil([&] { return printer.closed > index; }));
    return renderEscPos(printer.received.value(index)).plainText();
  }

  // Stands at 2 March 2026, 09:15, which is the date expected on receipts that have no issue time
  // of their own.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 15)));
  std::shared_ptr<test::FakeThermalPrinters> plugin = std::make_shared<test::FakeThermalPrinters>();
};

TEST_F(PrintServicesTest, WithoutAPrinterNothingIsBuiltOrSent) {
  addSale("v1", "boleta_afecta", 1);
  EXPECT_EQ(settle(scope.read(boletaPrintServiceProvider)->printForSale("v1")).value, PrintOutcome::noPrinter);
  EXPECT_EQ(settle(scope.read(boletaPrintServiceProvider)->reprintLast()).value, PrintOutcome::noPrinter);
  EXPECT_EQ(settle(scope.read(facturaThermalPrintServiceProvider)->printForSale("v1")).value, PrintOutcome::noPrinter);
  // No session "c1" was ever inserted, yet the answer is noPrinter and not nothingToPrint: the
  // printer is checked before the data is looked up.
  EXPECT_EQ(settle(scope.read(cashArqueoPrintServiceProvider)->printForSession("c1")).value, PrintOutcome::noPrinter);
}

TEST_F(PrintServicesTest, ABoletaSaleReachesThePrinterWithItsTotalsAndChange) {
  test::LoopbackPrinter printer;
  selectNetworkPrinter(printer.port());
  addSale("v1", "boleta_afecta", 2);
  // The change is what matters here. Two lines of $9.500 total $19.000, and the expected "PAGA
  // CON" is $19.500, the total plus the $500 of change, although the recorded amount is only
  // $10.000. The tax is the part contained in the total: 19000 - 19000 / 1.19 = 3033.6, printed as
  // $3.034. The date is the clock's, not the time of sale.
  addPayment("v1", "pay-1", 1000000, 50000);
  addPayment("v1", "pay-2", 0, 0);
  EXPECT_EQ(settle(scope.read(boletaPrintServiceProvider)->printForSale("v1")).value, PrintOutcome::printed);
  const QString text = printedText(printer);
  for (const char* expected : {"COMPROBANTE NO FISCAL", "SIN VALOR TRIBUTARIO", "Fecha: 02-03-2026 09:15",
                               "PAN AMASADO 0", "PAN AMASADO 1", "TOTAL $19.000", "PAGA CON $19.500",
                               "VUELTO $500", "IVA 19% $3.034"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

  // The preview shows the same bytes that were printed.
  auto shown = settle(scope.read(saleTicketServiceProvider)->buildForSale("v1"));
  ASSERT_TRUE(shown.value && *shown.value);
  // The bytes can be compared in full because the clock does not move between the print and the
  // preview.
  EXPECT_EQ(**shown.value, printer.received.value(0));
}

TEST_F(PrintServicesTest, ManualBoletaAndAnIssuedDocumentWithoutXmlPrintUnstamped) {
  test::LoopbackPrinter printer;
  selectNetworkPrinter(printer.port());
  addSale("m1", "boleta_manual", 1);
  addSale("e1", "boleta_afecta", 1);
  // The row has a folio and an internal code but sets no dte_xml. The sale must then print as a
  // plain receipt that shows neither number, yet takes its date from issued_at instead of the
  // clock.
  exec(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, folio, internal_code, status, issued_at, created_at) "
                      "VALUES ('e1', 77, 123456, 'issued', %1, %1)")
           .arg(printingSeconds(2024, 8, 22, 10, 30)));
  auto service = scope.read(boletaPrintServiceProvider);
  EXPECT_EQ(settle(service->printForSale("m1")).value, PrintOutcome::printed);
  EXPECT_EQ(settle(service->printForSale("e1")).value, PrintOutcome::printed);
  // The two prints were settled one after the other, so connection 0 is the manual boleta and
  // connection 1 the issued one.
  const QString manual = printedText(printer, 0);
  EXPECT_TRUE(manual.contains("BOLETA MANUAL")) << manual.toStdString();
  EXPECT_TRUE(manual.contains("NO VALIDA ANTE EL SII"));
  const QString issued = printedText(printer, 1);
  EXPECT_TRUE(issued.contains("COMPROBANTE NO FISCAL")) << issued.toStdString();
  EXPECT_TRUE(issued.contains("Fecha: 22-08-2024 10:30")) << "the document's own issue time";
  EXPECT_FALSE(issued.contains("CODIGO CONTROL INTERNO"));
  EXPECT_FALSE(issued.contains("Folio"));
}

TEST_F(PrintServicesTest, NothingToPrintAndTheLastCompletedSale) {
  test::LoopbackPrinter printer;
  selectNetworkPrinter(printer.port());
  auto service = scope.read(boletaPrintServiceProvider);
  EXPECT_EQ(settle(service->printForSale("missing")).value, PrintOutcome::nothingToPrint);
  EXPECT_EQ(settle(service->reprintLast()).value, PrintOutcome::nothingToPrint);
  // The outer value is the future's result and the inner one is optional: having no completed sale
  // is an empty answer, not a failure.
  EXPECT_FALSE(*settle(service->lastCompletedSaleId()).value);
  EXPECT_EQ(printer.connections, 0) << "nothing was sent";

  // The last boleta, not a later factura: a factura's sale printed as a boleta would
  // hand the customer a second, different document of the same sale.
  addSale("older", "boleta_afecta", 1, 1765713600);
  // Sold 3600 seconds after "older", so choosing by time alone would return it. The manual boleta
  // added next is another hour later and does take over, so both kinds of boleta count.
  addSale("newer", "factura", 1, 1765717200);
  EXPECT_EQ(*settle(service->lastCompletedSaleId()).value, QString("older"));
  addSale("manual", "boleta_manual", 1, 1765720800);
  EXPECT_EQ(*settle(service->lastCompletedSaleId()).value, QString("manual"));
  EXPECT_EQ(settle(service->reprintLast()).value, PrintOutcome::printed);
  EXPECT_TRUE(printedText(printer).contains("BOLETA MANUAL"));
}

TEST_F(PrintServicesTest, ATransportFailureIsFailedForASaleAndAnErrorForTheReprint) {
  selectNetworkPrinter(test::closedLoopbackPort());
  addSale("v1", "boleta_afecta", 1);
  // The same refused connection is reported in two ways: printing a sale folds it into an outcome,
  // while the reprint lets the exception through with its message, so a caller of the reprint must
  // handle a failed future.
  EXPECT_EQ(settle(scope.read(boletaPrintServiceProvider)->printForSale("v1")).value, PrintOutcome::failed);
  auto reprint = settle(scope.read(boletaPrintServiceProvider)->reprintLast());
  ASSERT_TRUE(reprint.failure);
  EXPECT_TRUE(reprint.failure->is<PrinterException>());
  EXPECT_TRUE(reprint.failure->message().startsWith("No se pudo conectar con 127.0.0.1:")) << reprint.failure->message().toStdString();
}

TEST_F(PrintServicesTest, AStampedBoletaWhoseTimbreCannotBeDrawnFails) {
  test::LoopbackPrinter printer;
  selectNetworkPrinter(printer.port());
  addSale("s1", "boleta_afecta", 1);
  // Here dte_xml is present but holds no stamp to draw. Unlike the row without XML, this must not
  // fall back to an unstamped receipt: the print fails, and the preview gives the reason as a
  // PrinterException.
  exec(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, folio, dte_xml, internal_code, status, issued_at, "
                      "created_at) VALUES ('s1', 77, '<DTE/>', 5, 'issued', 1765713600, 1765713600)"));
  EXPECT_EQ(settle(scope.read(boletaPrintServiceProvider)->printForSale("s1")).value, PrintOutcome::failed);
  auto shown = settle(scope.read(saleTicketServiceProvider)->buildForSale("s1"));
  ASSERT_TRUE(shown.failure);
  EXPECT_TRUE(shown.failure->is<PrinterException>());
  EXPECT_TRUE(shown.failure->message().startsWith("No se pudo generar el timbre electrónico: "))
      << shown.failure->message().toStdString();
  // No connection was opened, so the ticket is built completely before the printer is contacted,
  // and a failure while building leaves no partial print.
  EXPECT_EQ(printer.connections, 0);
}

TEST_F(PrintServicesTest, FacturaTicketsComeFromTheLocallyIssuedInvoice) {
  test::LoopbackPrinter printer;
  selectNetworkPrinter(printer.port());
  // The session's organisation is the one given as org_id in the invoice rows below.
  storeSession("org-1");
  addSale("f1", "factura", 1);
  addSale("f2", "factura", 1);
  auto factura = scope.read(facturaThermalPrintServiceProvider);
  EXPECT_EQ(settle(factura->printForSale("f1")).value, PrintOutcome::nothingToPrint) << "no invoice yet";

  // The invoice is linked to the sale by sale_local_id and carries its own detail, a "Servicio"
  // that is not among the sale's items. Its pending status must appear as "PENDIENTE DE TIMBRAJE",
  // and the reference of type 801 as "Orden de Compra".
  exec(QStringLiteral(
      "INSERT INTO manual_invoices_local (id, org_id, dte_code, sale_local_id, receptor_rut, receptor_razon_social, "
      "detalle_json, referencias_json, status) VALUES ('inv-1', 'org-1', 33, 'f1', '76.123.456-7', 'Cliente SpA', "
      "'[{\"nombre\":\"Servicio\",\"cantidad\":1,\"precio\":11900,\"exento\":false}]', "
      "'[{\"tpo_doc_ref\":\"801\",\"folio_ref\":\"55\"}]', 'pending')"));
  EXPECT_EQ(settle(factura->printForSale("f1")).value, PrintOutcome::printed);
  const QString text = printedText(printer);
  for (const char* expected : {"FACTURA ELECTRONICA", "PENDIENTE DE TIMBRAJE", "Cliente SpA", "Orden de Compra",
                               "TOTAL NETO", "IVA (19%)"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("CEDIBLE"));

  // The screen's ticket follows the sale's document type.
  auto tickets = scope.read(saleTicketServiceProvider);
  auto shown = settle(tickets->buildForSale("f1"));
  ASSERT_TRUE(shown.value && *shown.value);
  EXPECT_TRUE(renderEscPos(**shown.value).plainText().contains("PENDIENTE DE TIMBRAJE"));
  // Before its invoice exists, f2 succeeds with an empty optional, the same answer as for an
  // unknown sale, so callers must check the inner value before using the bytes.
  EXPECT_FALSE(*settle(tickets->buildForSale("f2")).value) << "a factura sale without its invoice has nothing";
  EXPECT_FALSE(*settle(tickets->buildForSale("missing")).value);

  // The detail is deliberately not JSON. The print service reports this as failed like any other
  // error, but the preview's failure must not be a PrinterException, since the fault lies in the
  // stored data and not in printing.
  exec("INSERT INTO manual_invoices_local (id, org_id, sale_local_id, receptor_rut, receptor_razon_social, "
       "detalle_json) VALUES ('inv-2', 'org-1', 'f2', '1-9', 'X', 'no es json')");
  EXPECT_EQ(settle(factura->printForSale("f2")).value, PrintOutcome::failed);
  auto broken = settle(tickets->buildForSale("f2"));
  ASSERT_TRUE(broken.failure);
  EXPECT_FALSE(broken.failure->is<PrinterException>());
}

TEST_F(PrintServicesTest, TheCashCountOfASession) {
  test::LoopbackPrinter printer;
  selectNetworkPrinter(printer.port());
  // No closing data is given, so the ticket must say "SIN CONTEO" and have no "Cierre:" line. The
  // opening cash of 2000000 is $20.000.
  exec(QStringLiteral("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, cashier_name, "
                      "opening_cash_cents, opened_at) VALUES ('a1b2c3d4-0000', 'store-1', 'device-1', 'u1', "
                      "'Ñuñoa Pérez', 2000000, %1)")
           .arg(printingSeconds(2026, 3, 2, 8, 0)));
  exec("INSERT INTO local_cash_movements (id, shift_local_id, kind, amount_cents, reason, notes, created_at) "
       "VALUES ('m1', 'a1b2c3d4-0000', 'out', 500000, 'expense', 'Café', 1772438400)");
  auto service = scope.read(cashArqueoPrintServiceProvider);
  EXPECT_EQ(settle(service->printForSession("nope")).value, PrintOutcome::nothingToPrint);
  EXPECT_EQ(settle(service->printForSession("a1b2c3d4-0000")).value, PrintOutcome::printed);
  const QString text = printedText(printer);
  // The id a1b2c3d4-0000 is shortened to its first eight characters in upper case, and the
  // cashier's name loses its accents and tildes: "Ñuñoa Pérez" becomes "Nunoa Perez".
  for (const char* expected : {"ARQUEO DE CAJA", "Caja: A1B2C3D4", "Abrio: Nunoa Perez", "Apertura: 02/03/2026 08:00",
                               "MOVIMIENTOS DE EFECTIVO", "SIN CONTEO", "Fondo inicial $20.000"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("Cierre:"));
}

TEST_F(PrintServicesTest, UsbPrintersPrintThroughThePlatformService) {
  scope.read(selectedPrinterProvider)
      ->select({"TM-T20", "Caja 1", PrinterConnectionType::usb, "/dev/usb/lp0", 9100});
  addSale("v1", "boleta_afecta", 1);
  EXPECT_EQ(settle(scope.read(boletaPrintServiceProvider)->printForSale("v1")).value, PrintOutcome::printed);
  // Has to stop the test if nothing was printed, because first() on an empty list is not valid.
  ASSERT_EQ(plugin->printed.size(), 1);
  EXPECT_TRUE(renderEscPos(plugin->printed.first()).plainText().contains("PAN AMASADO 0"));
  // The selection and the sale are unchanged, so the failed outcome comes from the plugin's error
  // alone.
  plugin->printError = QStringLiteral("sin papel");
  EXPECT_EQ(settle(scope.read(boletaPrintServiceProvider)->printForSale("v1")).value, PrintOutcome::failed);
}

}  // namespace
}  // namespace morvia
