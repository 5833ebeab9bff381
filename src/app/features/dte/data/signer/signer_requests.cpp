/*
 * Turns typed signer requests into JSON text and the signer's JSON answers back into typed
 * results. The two signing encoders start from one shared envelope and add their document to it;
 * the stamp and print encoders carry no certificate. Decoders first require a JSON object, then
 * check the type of each field they read. An answer that reports an error is a normal result,
 * while a malformed one throws a Failure.
 */
#include "features/dte/data/signer/signer_requests.h"

namespace morvia {

namespace {

std::string signerText(const QString& text) { return text.toStdString(); }

// An indent of -1 keeps the text on one line. The replace handler writes U+FFFD for invalid UTF-8,
// where the default handler would throw.
std::string dump(const DteJson& json) { return json.dump(-1, ' ', false, DteJson::error_handler_t::replace); }

// The part common to both signing requests; the caller adds the document itself under "boleta" or
// "factura".
DteJson envelope(const QString& pfx, const QString& password, const QString& caf, bool skipCafExpiry) {
  DteJson j = DteJson::object();
  j["cert_pfx_b64"] = signerText(pfx);
  j["cert_password"] = signerText(password);
  j["caf_b64"] = signerText(caf);
  j["skip_caf_expiry"] = skipCafExpiry;
  return j;
}

// Being noreturn, it lets the callers read the value right after their type check, without an
// else.
[[noreturn]] void malformed(const QString& what) {
  throw Failure(QStringLiteral("Respuesta inválida del firmador: ") + what);
}

DteJson parseObject(const std::string& text) {
  // With exceptions off, broken text yields a discarded value instead of a parse exception, so it
  // ends in the same Failure as an array or a bare number.
  DteJson root = DteJson::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) malformed(QStringLiteral("no es un objeto JSON"));
  return root;
}

// Strict on type but never throws: an absent flag, 1 or "true" all count as false, so only a real
// JSON true reports success.
bool okFlag(const DteJson& root) {
  const auto it = root.find("ok");
  return it != root.end() && it->is_boolean() && it->get<bool>();
}

// A string, or null / absent.
std::optional<QString> nullableText(const DteJson& root, const char* key) {
  // Absent and null both mean none, while an empty string stays a value. A number or an object
  // under the key is refused as malformed.
  const auto it = root.find(key);
  if (it == root.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) malformed(QStringLiteral("\"%1\" no es un texto").arg(QLatin1String(key)));
  return QString::fromStdString(it->get<std::string>());
}

// Checks the type only and hands nothing back. A number such as 120.0 is refused, because the
// parser holds it as a real.
void checkNullableInteger(const DteJson& root, const char* key) {
  const auto it = root.find(key);
  if (it == root.end() || it->is_null()) return;
  if (!it->is_number_integer()) malformed(QStringLiteral("\"%1\" no es un número entero").arg(QLatin1String(key)));
}

}  // namespace

std::string encodeBoletaRequest(const FirmarBoletaRequest& r) {
  DteJson j = envelope(r.certPfxB64, r.certPassword, r.cafB64, r.skipCafExpiry);
  const BoletaInput& b = r.boleta;
  DteJson doc = DteJson::object();
  DteJson emisor = DteJson::object();
  emisor["rut_emisor"] = signerText(b.emisor.rutEmisor);
  emisor["rzn_soc"] = signerText(b.emisor.rznSoc);
  emisor["giro_emis"] = signerText(b.emisor.giroEmis);
  emisor["dir_origen"] = signerText(b.emisor.dirOrigen);
  emisor["cmna_origen"] = signerText(b.emisor.cmnaOrigen);
  emisor["ciudad_origen"] = signerText(b.emisor.ciudadOrigen);
  doc["emisor"] = std::move(emisor);
  doc["tipo_dte"] = b.tipoDte;
  doc["folio"] = b.folio;
  doc["fch_emis"] = signerText(b.fchEmis);
  doc["ind_mnt_neto"] = b.indMntNeto;
  doc["ind_servicio"] = b.indServicio;
  DteJson receptor = DteJson::object();
  receptor["rut"] = signerText(b.receptor.rut);
  receptor["razon_social"] = signerText(b.receptor.razonSocial);
  doc["receptor"] = std::move(receptor);
  DteJson lines = DteJson::array();
  for (const BoletaDetalle& d : b.detalle) {
    DteJson l = DteJson::object();
    l["nombre"] = signerText(d.nombre);
    // The quantity writes itself, as it may be an integer or a real; the price beside it is a
    // plain integer.
    l["cantidad"] = d.cantidad.toJson();
    l["precio"] = d.precio;
    l["unidad_medida"] = signerText(d.unidadMedida);
    // A discount of 500 writes the key; with 0 the key is left out, not written as 0.
    if (d.descuentoMonto > 0) l["descuento_monto"] = d.descuentoMonto;
    if (d.indExe > 0) l["ind_exe"] = d.indExe;
    lines.push_back(std::move(l));
  }
  doc["detalle"] = std::move(lines);
  j["boleta"] = std::move(doc);
  return dump(j);
}

std::string encodeFacturaRequest(const FirmarFacturaRequest& r) {
  DteJson j = envelope(r.certPfxB64, r.certPassword, r.cafB64, r.skipCafExpiry);
  const FacturaInput& f = r.factura;
  DteJson doc = DteJson::object();
  DteJson emisor = DteJson::object();
  emisor["rut_emisor"] = signerText(f.emisor.rutEmisor);
  emisor["rzn_soc"] = signerText(f.emisor.rznSoc);
  emisor["giro_emis"] = signerText(f.emisor.giroEmis);
  // Phone, mail and activity code are left out when unset, while the other emitter texts are
  // written even when empty.
  if (!f.emisor.telefono.isEmpty()) emisor["telefono"] = signerText(f.emisor.telefono);
  if (!f.emisor.correoEmisor.isEmpty()) emisor["correo_emisor"] = signerText(f.emisor.correoEmisor);
  if (f.emisor.acteco != 0) emisor["acteco"] = f.emisor.acteco;
  emisor["dir_origen"] = signerText(f.emisor.dirOrigen);
  emisor["cmna_origen"] = signerText(f.emisor.cmnaOrigen);
  emisor["ciudad_origen"] = signerText(f.emisor.ciudadOrigen);
  doc["emisor"] = std::move(emisor);
  doc["tipo_dte"] = f.tipoDte;
  doc["folio"] = f.folio;
  doc["fch_emis"] = signerText(f.fchEmis);
  doc["fma_pago"] = f.fmaPago;
  // Only true is written; for net prices the key is absent, not false.
  if (f.mntBruto) doc["mnt_bruto"] = true;
  DteJson receptor = DteJson::object();
  receptor["rut"] = signerText(f.receptor.rut);
  receptor["razon_social"] = signerText(f.receptor.razonSocial);
  receptor["giro"] = signerText(f.receptor.giro);
  receptor["direccion"] = signerText(f.receptor.direccion);
  receptor["comuna"] = signerText(f.receptor.comuna);
  receptor["ciudad"] = signerText(f.receptor.ciudad);
  doc["receptor"] = std::move(receptor);
  DteJson lines = DteJson::array();
  // Lines and references write their own JSON, so a change to their keys belongs in their toJson.
  for (const FacturaDetalle& d : f.detalle) lines.push_back(d.toJson());
  doc["detalle"] = std::move(lines);
  // Without references the key is absent, whereas "detalle" above is written even as an empty
  // array.
  if (!f.referencias.isEmpty()) {
    DteJson refs = DteJson::array();
    for (const FacturaReferencia& ref : f.referencias) refs.push_back(ref.toJson());
    doc["referencias"] = std::move(refs);
  }
  j["factura"] = std::move(doc);
  return dump(j);
}

// Only the XML and the column count come from the caller; the module size is fixed here at 2 by 6.
std::string encodeTimbreRequest(const QString& dteXml, int columns) {
  DteJson j = DteJson::object();
  j["dte_xml"] = signerText(dteXml);
  j["columns"] = columns;
  j["module_px_x"] = 2;
  j["module_px_y"] = 6;
  return dump(j);
}

std::string encodeImprimirRequest(const ImprimirFacturaRequest& r) {
  DteJson j = DteJson::object();
  j["dte_xml"] = signerText(r.dteXml);
  if (!r.sucursalSii.isEmpty()) j["sucursal_sii"] = signerText(r.sucursalSii);
  j["incluir_tributario"] = r.incluirTributario;
  j["incluir_cedible"] = r.incluirCedible;
  return dump(j);
}

// Serves both signing calls. For {"ok": false, "error": "x"} it returns ok false, no XML and the
// error "x"; nothing is thrown.
BoletaSignResult decodeSignAnswer(const std::string& text) {
  const DteJson root = parseObject(text);
  return {okFlag(root), nullableText(root, "dte_xml"), nullableText(root, "error")};
}

// Width and height must be integers when present, but the result does not carry them.
GenerarTimbreResult decodeTimbreAnswer(const std::string& text) {
  const DteJson root = parseObject(text);
  checkNullableInteger(root, "width");
  checkNullableInteger(root, "height");
  return {okFlag(root), nullableText(root, "png_b64"), nullableText(root, "error")};
}

ImprimirFacturaResult decodeImprimirAnswer(const std::string& text) {
  const DteJson root = parseObject(text);
  return {okFlag(root), nullableText(root, "pdf_b64"), nullableText(root, "error")};
}

}  // namespace morvia
