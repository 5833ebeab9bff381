/*
 * Reads the signed DTE into plain Qt strings for printing and formats amounts, RUTs and titles.
 * readPrintedDocument takes the timbre bytes from the text itself and everything else from the
 * parsed tree, keeping amounts as written; the formatting functions work on those strings, so no
 * figure is recalculated or rounded.
 */
#include "printed_document.h"

#include "errors.h"
#include "timbre.h"
#include "xml_util.h"

namespace taxsign {

namespace {

QString text(xmlNode* parent, const char* name) { return QString::fromStdString(childText(parent, name)).trimmed(); }

// For data that appears under either of two element names; the second is tried when the first
// gives no text.
QString firstOf(xmlNode* parent, const char* a, const char* b) {
  const QString v = text(parent, a);
  return v.isEmpty() ? text(parent, b) : v;
}

}  // namespace

QString pesos(const QString& amount) {
  if (amount.isEmpty()) return amount;
  QString digits = amount;
  const bool negative = digits.startsWith(QLatin1Char('-'));
  // The sign is taken off before grouping; otherwise "-123" would come out as "-.123".
  if (negative) digits.remove(0, 1);
  const auto dot = digits.indexOf(QLatin1Char('.'));
  QString whole = dot < 0 ? digits : digits.left(dot);
  const QString fraction = dot < 0 ? QString() : QStringLiteral(",") + digits.mid(dot + 1);
  // Inserts from the right so earlier positions stay valid. For 1234567, i is 4 and then 1, giving
  // 1234.567 and then 1.234.567. With three digits or fewer the loop does not run.
  for (auto i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char('.'));
  return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

QString formatRut(const QString& rut) {
  const auto dash = rut.indexOf(QLatin1Char('-'));
  if (dash < 0) return rut;
  // mid(dash) keeps the dash and the check digit out of the grouping. A RUT without a dash is
  // returned as it came.
  return pesos(rut.left(dash)) + rut.mid(dash);
}

QString documentTitle(int tipoDte) {
  switch (tipoDte) {
    case 33: return QStringLiteral("FACTURA ELECTRÓNICA");
    case 34: return QStringLiteral("FACTURA NO AFECTA O EXENTA ELECTRÓNICA");
    case 39: return QStringLiteral("BOLETA ELECTRÓNICA");
    case 41: return QStringLiteral("BOLETA EXENTA ELECTRÓNICA");
    case 61: return QStringLiteral("NOTA DE CRÉDITO ELECTRÓNICA");
    default: return QStringLiteral("DOCUMENTO TRIBUTARIO ELECTRÓNICO %1").arg(tipoDte);
  }
}

PrintedDocument readPrintedDocument(const std::string& dteUtf8) {
  PrintedDocument out;
  out.ted = tedBytes(dteUtf8);
  // The node pointers below belong to this tree and are valid while doc lives; the result holds
  // copies, so it can outlast it.
  XmlDoc doc = parseXmlSafely(dteUtf8, "UTF-8", "El documento (dte_xml)");
  xmlNode* documento = findElement(xmlDocGetRootElement(doc.get()), "Documento");
  xmlNode* encabezado = childElement(documento, "Encabezado");
  xmlNode* idDoc = childElement(encabezado, "IdDoc");
  xmlNode* emisor = childElement(encabezado, "Emisor");
  xmlNode* receptor = childElement(encabezado, "Receptor");
  xmlNode* totales = childElement(encabezado, "Totales");
  if (idDoc == nullptr || emisor == nullptr || receptor == nullptr || totales == nullptr) {
    fail("El documento (dte_xml) no tiene encabezado completo");
  }
  // Text that is not a number gives 0, which documentTitle handles in its default case.
  out.tipoDte = text(idDoc, "TipoDTE").toInt();
  out.folio = text(idDoc, "Folio");
  out.fecha = text(idDoc, "FchEmis");
  out.mntBruto = text(idDoc, "MntBruto") == QStringLiteral("1");
  const QString fma = text(idDoc, "FmaPago");
  // Any other value, or none, leaves the payment form blank.
  out.formaPago = fma == QStringLiteral("1")   ? QStringLiteral("Contado")
                  : fma == QStringLiteral("2") ? QStringLiteral("Crédito")
                  : fma == QStringLiteral("3") ? QStringLiteral("Sin costo")
                                               : QString();
  out.emisorRut = text(emisor, "RUTEmisor");
  out.emisorRazon = firstOf(emisor, "RznSoc", "RznSocEmisor");
  out.emisorGiro = firstOf(emisor, "GiroEmis", "GiroEmisor");
  out.emisorDireccion = text(emisor, "DirOrigen");
  out.emisorComuna = text(emisor, "CmnaOrigen");
  out.emisorCiudad = text(emisor, "CiudadOrigen");
  out.emisorTelefono = text(emisor, "Telefono");
  out.emisorCorreo = text(emisor, "CorreoEmisor");
  out.receptorRut = text(receptor, "RUTRecep");
  out.receptorRazon = text(receptor, "RznSocRecep");
  out.receptorGiro = text(receptor, "GiroRecep");
  out.receptorDireccion = text(receptor, "DirRecep");
  out.receptorComuna = text(receptor, "CmnaRecep");
  out.receptorCiudad = text(receptor, "CiudadRecep");
  out.neto = text(totales, "MntNeto");
  out.exento = text(totales, "MntExe");
  out.iva = text(totales, "IVA");
  out.tasaIva = text(totales, "TasaIVA");
  out.total = text(totales, "MntTotal");
  // Walks the direct children in document order, so lines and references print in the order they
  // were signed.
  for (xmlNode* n = documento->children; n != nullptr; n = n->next) {
    // Whitespace between elements shows up as text nodes.
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name(reinterpret_cast<const char*>(n->name));
    if (name == "Detalle") {
      PrintedLine l;
      l.codigo = text(childElement(n, "CdgItem"), "VlrCodigo");
      l.nombre = text(n, "NmbItem");
      l.cantidad = text(n, "QtyItem");
      l.unidad = text(n, "UnmdItem");
      l.precio = text(n, "PrcItem");
      l.descuento = text(n, "DescuentoMonto");
      l.monto = text(n, "MontoItem");
      l.exento = text(n, "IndExe") == QStringLiteral("1");
      out.lines.push_back(l);
    } else if (name == "Referencia") {
      // The order follows the fields of PrintedReference: tipo, folio, fecha, razon.
      out.references.push_back({text(n, "TpoDocRef"), text(n, "FolioRef"), text(n, "FchRef"), text(n, "RazonRef")});
    }
  }
  return out;
}

}  // namespace taxsign
