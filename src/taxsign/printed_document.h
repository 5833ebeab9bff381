#pragma once
// What the printed factura shows, read back from the signed DTE (so the paper can only
// show what was signed).
#include <string>
#include <vector>

#include <QtCore/QString>

namespace taxsign {

struct PrintedLine {
  QString codigo, nombre, cantidad, unidad, precio, descuento, monto;
  bool exento = false;
};

struct PrintedReference {
  QString tipo, folio, fecha, razon;
};

struct PrintedDocument {
  int tipoDte = 0;
  QString folio, fecha, formaPago;
  QString emisorRut, emisorRazon, emisorGiro, emisorDireccion, emisorComuna, emisorCiudad, emisorTelefono, emisorCorreo;
  QString receptorRut, receptorRazon, receptorGiro, receptorDireccion, receptorComuna, receptorCiudad;
  std::vector<PrintedLine> lines;
  std::vector<PrintedReference> references;
  QString neto, exento, iva, tasaIva, total;
  bool mntBruto = false;
  std::string ted;  // ISO-8859-1 bytes of the TED
};

PrintedDocument readPrintedDocument(const std::string& dteUtf8);

// "Factura Electrónica", "Nota de Crédito Electrónica", ...
QString documentTitle(int tipoDte);
// 1234567 -> "1.234.567"
QString pesos(const QString& amount);
// "76543210-3" -> "76.543.210-3"
QString formatRut(const QString& rut);

}  // namespace taxsign
