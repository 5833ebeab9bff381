// Under a plain QCoreApplication (no fonts, no screens).
#include <gtest/gtest.h>

#include "taxsign_library.h"
#include "taxsign_material.h"

#include <QtCore/QCoreApplication>

using namespace taxsign_test;

// Signs a boleta in a process that holds just a QCoreApplication, then feeds the signed XML to the
// timbre and the PDF entry points. The timbre has to be drawn, while the PDF has to come back as
// ok false with the exact reason.
TEST(Headless, SignsAndDrawsTimbresButExplainsWhyThereIsNoPdf) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  const auto& lib = TaxsignLibrary::instance();
  const Json signedAnswer = lib.call(lib.firmarBoleta, boletaRequest(39, 5));
  ASSERT_TRUE(signedAnswer.value("ok", false)) << signedAnswer.dump();
  const std::string xml = signedAnswer["dte_xml"].get<std::string>();

  const Json timbre = lib.call(lib.generarTimbre, Json{{"dte_xml", xml}, {"columns", 12}, {"module_px_x", 2}, {"module_px_y", 6}});
  EXPECT_TRUE(timbre.value("ok", false)) << timbre.dump();
  // At module_px_x 2, a width of 546 is 273 modules.
  EXPECT_EQ(timbre.value("width", 0), 546);

  const Json pdf = lib.call(lib.imprimirFactura, Json{{"dte_xml", xml}, {"incluir_tributario", true}, {"incluir_cedible", true}});
  EXPECT_EQ(pdf.value("ok", true), false);
  EXPECT_EQ(pdf.value("error", ""), "No se puede generar el PDF: el proceso no tiene una aplicación gráfica (QGuiApplication)");
}
