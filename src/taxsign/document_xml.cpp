/*
 * Writes a tax document as Latin-1 XML by joining strings, and computes its amounts. computeTotals
 * has to run first: it refuses a document without lines and fills one LineAmounts per line, which
 * buildDocumento then reads by position, so both calls need the same document. buildDocumento
 * joins the header, the lines, the references and the signed TED, with the helpers choosing
 * element names and optional parts by doc.boleta. Text is converted, cut and escaped on its way
 * into tag, which pastes its content untouched. extractElement goes the other way and cuts one
 * element out of finished XML without changing its bytes.
 */
#include "document_xml.h"

#include "crypto.h"
#include "errors.h"
#include "latin1.h"

#include "core/utils/document_tax.h"

#include <cmath>
#include <cstdio>

namespace taxsign {

namespace {

// Longest texts the document format takes, in characters.
constexpr std::size_t kRznSoc = 100, kGiroEmis = 80, kDir = 70, kCmna = 20, kCiudad = 20, kTelefono = 20,
                      kCorreo = 80, kRznSocRecep = 100, kGiroRecep = 40, kNmbItem = 80, kUnmdItem = 4,
                      kVlrCodigo = 35, kRazonRef = 90, kFolioRef = 18, kTpoDocRef = 3, kRsr = 40, kIt1 = 40;

// The content must already be escaped, because it may itself be markup built by inner calls.
std::string tag(const char* name, const std::string& content) {
  return std::string("<") + name + ">" + content + "</" + name + ">";
}

// An empty optional value leaves the whole element out instead of writing an empty one.
std::string tagIf(const char* name, const std::string& content) { return content.empty() ? std::string() : tag(name, content); }

std::string num(std::int64_t v) { return std::to_string(v); }

// A decimal as the document writes it: at most six decimals, no trailing zeros.
std::string decimal(double v) {
  // Whole numbers take the integer path, so 3.0 is written as 3. The 1e15 limit keeps the cast
  // within the integer range.
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<std::int64_t>(v));
  char buf[64];
  // Rounds to six places and then strips: 2.5 becomes "2.500000" and then "2.5", while 1.0000001
  // becomes "1.000000", then "1." and finally "1".
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s(buf);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Integers bypass double, so large ones keep every digit.
std::string decimal(const Number& n) { return n.isInteger ? std::to_string(n.integer) : decimal(n.real); }

// Required text: converted, cut and escaped; empty is a request error.
std::string required(const std::string& utf8, const std::string& field, std::size_t max) {
  std::string out = xmlText(utf8, field, max);
  if (out.empty()) fail("Falta " + field);
  return out;
}

std::string rut(const std::string& value, const std::string& field) {
  // The normalised form is both what is checked and what is written, so dots and leading zeros in
  // the request never reach the XML.
  const std::string r = normalizeRut(toLatin1(value, field));
  if (!isValidRut(r)) fail("El campo " + field + " no es un RUT válido: " + value);
  return r;
}

// For these types computeTotals counts each line as exempt, whatever the line's own flag says.
bool allExempt(int tipoDte) { return tipoDte == 41 || tipoDte == 34; }


// Used for both RUTRecep and the RR of the TED, so the two always agree.
std::string receptorRut(const DocumentInput& doc) {
  // A boleta with no named buyer goes to the anonymous final consumer.
  if (doc.boleta && doc.receptor.rut.empty()) return "66666666-6";
  return rut(doc.receptor.rut, doc.boleta ? "boleta.receptor.rut" : "factura.receptor.rut");
}

std::string idDoc(const DocumentInput& doc) {
  std::string x = tag("TipoDTE", num(doc.tipoDte)) + tag("Folio", num(doc.folio)) + tag("FchEmis", doc.fchEmis);
  if (doc.boleta) {
    // Zero stands for "not given" in these numeric codes and leaves the element out. The order of
    // the appends is the order of the elements in the output.
    if (doc.indServicio > 0) x += tag("IndServicio", num(doc.indServicio));
    if (doc.indMntNeto) x += tag("IndMntNeto", "2");
  } else {
    if (doc.mntBruto) x += tag("MntBruto", "1");
    if (doc.fmaPago > 0) x += tag("FmaPago", num(doc.fmaPago));
  }
  return tag("IdDoc", x);
}

std::string emisor(const DocumentInput& doc) {
  const Emisor& e = doc.emisor;
  // The prefix serves only the error texts, which name the field by its path in the request.
  const std::string p = doc.boleta ? "boleta.emisor." : "factura.emisor.";
  std::string x = tag("RUTEmisor", rut(e.rut, p + "rut_emisor"));
  if (doc.boleta) {
    // The two kinds of document name the same data differently: RznSocEmisor and GiroEmisor on a
    // boleta, RznSoc and GiroEmis otherwise.
    x += tag("RznSocEmisor", required(e.razonSocial, p + "rzn_soc", kRznSoc));
    x += tag("GiroEmisor", required(e.giro, p + "giro_emis", kGiroEmis));
  } else {
    x += tag("RznSoc", required(e.razonSocial, p + "rzn_soc", kRznSoc));
    x += tag("GiroEmis", required(e.giro, p + "giro_emis", kGiroEmis));
    x += tagIf("Telefono", xmlText(e.telefono, p + "telefono", kTelefono));
    x += tagIf("CorreoEmisor", xmlText(e.correo, p + "correo_emisor", kCorreo));
    if (e.acteco > 0) x += tag("Acteco", num(e.acteco));
  }
  x += tagIf("DirOrigen", xmlText(e.direccion, p + "dir_origen", kDir));
  x += tagIf("CmnaOrigen", xmlText(e.comuna, p + "cmna_origen", kCmna));
  x += tagIf("CiudadOrigen", xmlText(e.ciudad, p + "ciudad_origen", kCiudad));
  return tag("Emisor", x);
}

std::string receptor(const DocumentInput& doc) {
  const Receptor& r = doc.receptor;
  const std::string p = doc.boleta ? "boleta.receptor." : "factura.receptor.";
  std::string x = tag("RUTRecep", receptorRut(doc));
  if (doc.boleta) {
    // The buyer's name is optional on a boleta and required on the other documents.
    x += tagIf("RznSocRecep", xmlText(r.razonSocial, p + "razon_social", kRznSocRecep));
  } else {
    x += tag("RznSocRecep", required(r.razonSocial, p + "razon_social", kRznSocRecep));
    x += tagIf("GiroRecep", xmlText(r.giro, p + "giro", kGiroRecep));
    x += tagIf("DirRecep", xmlText(r.direccion, p + "direccion", kDir));
    x += tagIf("CmnaRecep", xmlText(r.comuna, p + "comuna", kCmna));
    x += tagIf("CiudadRecep", xmlText(r.ciudad, p + "ciudad", kCiudad));
  }
  return tag("Receptor", x);
}

std::string totales(const DocumentInput& doc, const Totals& t) {
  std::string x;
  if (t.taxed) x += tag("MntNeto", num(t.neto));
  // A document without tax states MntExe even when it is zero, while a taxed one states it only
  // when it has an exempt part.
  if (t.exento > 0 || !t.taxed) x += tag("MntExe", num(t.exento));
  if (t.taxed) {
    if (!doc.boleta) x += tag("TasaIVA", num(kTasaIva));
    x += tag("IVA", num(t.iva));
  }
  x += tag("MntTotal", num(t.total));
  return tag("Totales", x);
}

std::string detalle(const DocumentInput& doc, const Totals& t) {
  std::string out;
  const std::string p = doc.boleta ? "boleta.detalle[" : "factura.detalle[";
  for (std::size_t i = 0; i < doc.lineas.size(); ++i) {
    const Linea& l = doc.lineas[i];
    // Relies on computeTotals having pushed one entry per line in the same order.
    const LineAmounts& a = t.lines[i];
    const std::string lp = p + std::to_string(i + 1) + "].";
    std::string x = tag("NroLinDet", num(static_cast<std::int64_t>(i + 1)));
    if (!l.codigo.empty()) {
      x += tag("CdgItem", tag("TpoCodigo", "INT1") + tag("VlrCodigo", xmlText(l.codigo, lp + "codigo", kVlrCodigo)));
    }
    if (l.exento) x += tag("IndExe", "1");
    x += tag("NmbItem", required(l.nombre, lp + "nombre", kNmbItem));
    // A zero quantity is left out here, while computeTotals counts it as one unit.
    if (!l.cantidad.isZero()) x += tag("QtyItem", decimal(l.cantidad));
    x += tagIf("UnmdItem", xmlText(l.unidadMedida, lp + "unidad_medida", kUnmdItem));
    if (!l.precio.isZero()) x += tag("PrcItem", decimal(l.precio));
    // The percentage is written only when the amount was derived from it, and fromPct guarantees
    // that descuentoPct holds a value. A discount that rounds to zero, such as 0.5% of 50, leaves
    // out both elements.
    if (a.descuento > 0) {
      if (a.fromPct) x += tag("DescuentoPct", decimal(*l.descuentoPct));
      x += tag("DescuentoMonto", num(a.descuento));
    }
    x += tag("MontoItem", num(a.monto));
    out += tag("Detalle", x);
  }
  return out;
}

std::string referencias(const DocumentInput& doc) {
  std::string out;
  for (std::size_t i = 0; i < doc.referencias.size(); ++i) {
    const Referencia& r = doc.referencias[i];
    // Positions in error texts count from 1, like NroLinRef.
    const std::string rp = "factura.referencias[" + std::to_string(i + 1) + "].";
    std::string x = tag("NroLinRef", num(static_cast<std::int64_t>(i + 1)));
    x += tag("TpoDocRef", required(r.tpoDocRef, rp + "tpo_doc_ref", kTpoDocRef));
    if (r.indGlobal) x += tag("IndGlobal", "1");
    x += tag("FolioRef", required(r.folioRef, rp + "folio_ref", kFolioRef));
    if (!r.rutOtr.empty()) x += tag("RUTOtr", rut(r.rutOtr, rp + "rut_otr"));
    if (r.fchRef.empty()) fail("Falta la fecha del documento referido (" + rp + "fch_ref)");
    x += tag("FchRef", xmlText(r.fchRef, rp + "fch_ref", 10));
    // The code is optional, but one that is given must be 1, 2 or 3.
    if (r.codRef.has_value()) {
      if (*r.codRef < 1 || *r.codRef > 3) fail("El código de referencia (" + rp + "cod_ref) debe ser 1, 2 o 3");
      x += tag("CodRef", num(*r.codRef));
    }
    x += tagIf("RazonRef", xmlText(r.razonRef, rp + "razon_ref", kRazonRef));
    out += tag("Referencia", x);
  }
  return out;
}

std::string ted(const DocumentInput& doc, const Totals& t, const Caf& caf, const std::string& timestamp) {
  const std::string p = doc.boleta ? "boleta." : "factura.";
  // Cut before escaping, here and for IT1, so the limit counts real characters and an entity such
  // as &amp; is never split.
  std::string rsr = cutChars(toLatin1(doc.receptor.razonSocial, p + "receptor.razon_social"), kRsr);
  if (rsr.empty()) rsr = "CONSUMIDOR FINAL";
  // The DD is written flat: its exact bytes are what FRMT signs and what a verifier reads.
  std::string dd = "<DD>" + tag("RE", rut(doc.emisor.rut, p + "emisor.rut_emisor")) + tag("TD", num(doc.tipoDte)) +
                   tag("F", num(doc.folio)) + tag("FE", doc.fchEmis) + tag("RR", receptorRut(doc)) +
                   tag("RSR", xmlEscape(rsr)) + tag("MNT", num(t.total)) +
                   tag("IT1", xmlEscape(cutChars(toLatin1(doc.lineas.front().nombre, p + "detalle[1].nombre"), kIt1))) +
                   caf.cafElement + tag("TSTED", timestamp) + "</DD>";
  // The signature covers the exact bytes of dd, so changing even white space in it afterwards
  // would invalidate FRMT. The key is the one readCaf matched to the public key in the embedded
  // CAF element.
  const std::string frmt = base64Encode(signSha1(caf.privateKey.get(), dd));
  return "<TED version=\"1.0\">" + dd + "<FRMT algoritmo=\"SHA1withRSA\">" + frmt + "</FRMT></TED>";
}

}  // namespace

Totals computeTotals(const DocumentInput& doc) {
  if (doc.lineas.empty()) fail("El documento no tiene líneas de detalle");
  Totals t;
  std::int64_t taxable = 0;
  bool anyTaxable = false;
  for (std::size_t i = 0; i < doc.lineas.size(); ++i) {
    const Linea& l = doc.lineas[i];
    LineAmounts a;
    // A quantity of zero means it was not stated, and the line counts as one unit.
    const double qty = l.cantidad.isZero() ? 1.0 : l.cantidad.value();
    if (qty < 0 || l.precio.value() < 0) fail("La línea " + std::to_string(i + 1) + " tiene una cantidad o un precio negativo");
    // When both values are integers the product stays in 64-bit integers and avoids the rounding
    // of double.
    if (l.cantidad.isInteger && l.precio.isInteger) {
      a.base = l.precio.integer == 0 ? 0 : (l.cantidad.integer == 0 ? 1 : l.cantidad.integer) * l.precio.integer;
    } else {
      // The cast drops the fraction: 1.5 units at 333 make 499.5, stored as 499.
      a.base = l.precio.isZero() ? 0 : static_cast<std::int64_t>(qty * l.precio.value());
    }
    // A fixed discount wins over a percentage when both are given.
    if (l.descuentoMonto > 0) {
      a.descuento = l.descuentoMonto;
    } else if (l.descuentoPct.has_value() && *l.descuentoPct > 0) {
      // Rounds to the nearest peso, halves upward: 10% of 999 is 99.9, so the discount is 100 and
      // the line amounts to 899.
      a.descuento = std::llround(static_cast<double>(a.base) * *l.descuentoPct / 100.0);
      a.fromPct = true;
    }
    a.monto = a.base - a.descuento;
    if (a.monto < 0) fail("La línea " + std::to_string(i + 1) + " tiene un descuento mayor que su monto");
    a.exento = l.exento || allExempt(doc.tipoDte);
    if (a.exento) {
      t.exento += a.monto;
    } else {
      taxable += a.monto;
      anyTaxable = true;
    }
    t.lines.push_back(a);
  }
  // A factura (33) always states its IVA; a credit note only when it has taxed lines.
  t.taxed = !allExempt(doc.tipoDte) && (anyTaxable || doc.tipoDte == 33 || doc.tipoDte == 39);
  // Decides whether line prices already contain the tax. A boleta's do unless indMntNeto is set;
  // on the other documents they do only when mntBruto is set.
  const bool gross = doc.boleta ? !doc.indMntNeto : doc.mntBruto;
  // The split every screen and ticket of the point of sale shows, by the same function.
  morvia::DocumentTaxSplit split{0, t.exento, 0};
  // An untaxed document keeps the zero neto and iva set above, so its total is just the exempt
  // sum.
  if (t.taxed) split = gross ? morvia::splitGrossPesos(taxable, t.exento, kTasaIva)
                             : morvia::splitNetPesos(taxable, t.exento, kTasaIva);
  t.neto = split.neto;
  t.iva = split.iva;
  // Added up from the stated parts, so the printed figures always sum to the printed total.
  t.total = t.neto + t.iva + t.exento;
  return t;
}

// Type 33 with folio 120 gives "T33F120".
std::string documentId(const DocumentInput& doc) { return "T" + std::to_string(doc.tipoDte) + "F" + std::to_string(doc.folio); }

std::string buildDocumento(const DocumentInput& doc, const Totals& totals, const Caf& caf, const std::string& timestamp) {
  if (doc.tipoDte == 61 && doc.referencias.empty()) fail("Una nota de crédito debe referir al documento que corrige");
  const std::string encabezado = tag("Encabezado", idDoc(doc) + emisor(doc) + receptor(doc) + totales(doc, totals));
  // References are written only for documents that are not boletas. The same timestamp goes into
  // the TED and TmstFirma, so the two cannot differ.
  return "<Documento ID=\"" + documentId(doc) + "\">" + encabezado + detalle(doc, totals) +
         (doc.boleta ? std::string() : referencias(doc)) + ted(doc, totals, caf, timestamp) + tag("TmstFirma", timestamp) +
         "</Documento>";
}

std::string extractElement(const std::string& latin1Xml, const std::string& name) {
  // Ending the pattern with ">" or a space keeps a longer name from matching: a search for "DTE"
  // does not stop at "<DTEx>".
  const std::string open1 = "<" + name + ">";
  const std::string open2 = "<" + name + " ";
  const std::string close = "</" + name + ">";
  auto begin = latin1Xml.find(open1);
  if (begin == std::string::npos) begin = latin1Xml.find(open2);
  const auto end = latin1Xml.find(close);
  // A second closing tag is refused, which also covers an element nested in another of the same
  // name, where the first closing tag would cut the outer one short.
  if (begin == std::string::npos || end == std::string::npos || end < begin || latin1Xml.find(close, end + 1) != std::string::npos) {
    fail("El documento no tiene un único elemento " + name);
  }
  return latin1Xml.substr(begin, end + close.size() - begin);
}

}  // namespace taxsign
