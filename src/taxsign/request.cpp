/*
 * Turns the JSON of a call into typed request structures and refuses malformed input with a
 * Spanish message that gives the path of the bad field. parseRequestText comes first; its result
 * goes to the reader for the operation, and the two signing readers share readEnvelope, readEmisor
 * and readDocumentHead. Checks stop at the first problem, since invalid() throws. Small typed
 * accessors do the lookups, and their different treatment of absent and null keys decides what a
 * caller may leave out.
 */
#include "request.h"

#include "crypto.h"
#include "errors.h"

#include <cmath>
#include <cstdio>

namespace taxsign {

namespace {

// Adds the common prefix and does not return, so code after a call can rely on the condition
// having been met.
[[noreturn]] void invalid(const std::string& what) { fail("Solicitud inválida: " + what); }

// Returns a reference into obj, so the parsed root must stay alive while it is used. A key holding
// null counts as present here; the type checks in the callers then refuse it.
const Json& need(const Json& obj, const char* key, const std::string& path) {
  const auto it = obj.find(key);
  if (it == obj.end()) invalid("falta \"" + std::string(key) + "\" en " + path);
  return *it;
}

std::string where(const std::string& path, const char* key) { return path + "." + key; }

// The path goes into the messages alone: a wrong type under "boleta" and key "emisor" is reported
// as boleta.emisor.
const Json& object(const Json& obj, const char* key, const std::string& path) {
  const Json& v = need(obj, key, path);
  if (!v.is_object()) invalid(where(path, key) + " debe ser un objeto");
  return v;
}

std::string requestText(const Json& obj, const char* key, const std::string& path) {
  const Json& v = need(obj, key, path);
  if (!v.is_string()) invalid(where(path, key) + " debe ser un texto");
  return v.get<std::string>();
}

// Absent and null both give an empty text, so later code cannot tell them from "". Another type is
// still an error.
std::string optionalText(const Json& obj, const char* key, const std::string& path) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  if (!it->is_string()) invalid(where(path, key) + " debe ser un texto");
  return it->get<std::string>();
}

// Requires an integer in the JSON itself: 5 passes, while 5.0 is parsed as a floating-point number
// and refused.
std::int64_t integer(const Json& obj, const char* key, const std::string& path) {
  const Json& v = need(obj, key, path);
  if (!v.is_number_integer()) invalid(where(path, key) + " debe ser un número entero");
  return v.get<std::int64_t>();
}

bool boolean(const Json& obj, const char* key, const std::string& path) {
  const Json& v = need(obj, key, path);
  if (!v.is_boolean()) invalid(where(path, key) + " debe ser true o false");
  return v.get<bool>();
}

// Absent and null both mean false.
bool optionalBoolean(const Json& obj, const char* key, const std::string& path) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return false;
  if (!it->is_boolean()) invalid(where(path, key) + " debe ser true o false");
  return it->get<bool>();
}

// Keeps whole numbers as integers, without a detour through double, and marks the others with
// isInteger = false so callers can tell them apart.
Number number(const Json& v, const std::string& field) {
  Number n;
  if (v.is_number_integer()) {
    n.integer = v.get<std::int64_t>();
  } else if (v.is_number_float()) {
    n.isInteger = false;
    n.real = v.get<double>();
    if (!std::isfinite(n.real)) invalid(field + " debe ser un número finito");
  } else {
    invalid(field + " debe ser un número");
  }
  return n;
}

void checkDate(const std::string& date, const std::string& field) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // A result of exactly 3 means the trailing %c found nothing. "2024-01-1x" has ten characters but
  // gives 4 conversions, so it is refused; the length check catches forms such as "2024-1-15".
  if (date.size() != 10 || std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || date[4] != '-' ||
      date[7] != '-') {
    invalid(field + " debe ser una fecha aaaa-mm-dd");
  }
  // February is listed with 29 days, and the leap year test below takes the extra day away in
  // common years.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month range is tested before kDays[m - 1] is read; reordering these conditions could index
  // outside the table. 2100-02-29 is refused because 2100 divides by 100 but not by 400.
  if (y < 2000 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) {
    invalid(field + " no es una fecha válida");
  }
}

void readEnvelope(const Json& root, SignRequest& req) {
  if (!root.is_object()) invalid("se esperaba un objeto JSON");
  const std::string pfx = requestText(root, "cert_pfx_b64", "la solicitud");
  req.password = requestText(root, "cert_password", "la solicitud");
  const std::string caf = requestText(root, "caf_b64", "la solicitud");
  const auto skip = root.find("skip_caf_expiry");
  // Unlike the optional helpers, this refuses an explicit null.
  if (skip != root.end() && !skip->is_boolean()) invalid("skip_caf_expiry debe ser true o false");
  // Leaving the key out means true: the expiry check is skipped unless the request says false. The
  // comparison comes first because skip must not be dereferenced at end().
  req.skipCafExpiry = skip == root.end() || skip->get<bool>();
  req.pfxDer = base64Decode(pfx, "cert_pfx_b64");
  req.cafBytes = base64Decode(caf, "caf_b64");
  // Tested after decoding, so it is the resulting bytes that must not be empty, whatever the text
  // looked like.
  if (req.pfxDer.empty()) invalid("cert_pfx_b64 está vacío");
  if (req.cafBytes.empty()) invalid("caf_b64 está vacío");
}

// Reads what boletas and facturas have in common. The allowed document types differ, so each
// caller checks tipoDte afterwards.
void readDocumentHead(const Json& doc, const std::string& path, DocumentInput& out) {
  out.tipoDte = static_cast<int>(integer(doc, "tipo_dte", path));
  out.folio = integer(doc, "folio", path);
  if (out.folio <= 0) invalid(path + ".folio debe ser mayor que 0");
  out.fchEmis = requestText(doc, "fch_emis", path);
  checkDate(out.fchEmis, path + ".fch_emis");
}

Emisor readEmisor(const Json& doc, const std::string& path, bool factura) {
  const std::string p = path + ".emisor";
  const Json& e = object(doc, "emisor", path);
  Emisor em;
  em.rut = requestText(e, "rut_emisor", p);
  em.razonSocial = requestText(e, "rzn_soc", p);
  em.giro = requestText(e, "giro_emis", p);
  // For a boleta these three keys are not looked at, so even a wrongly typed value there raises no
  // error.
  if (factura) {
    em.telefono = optionalText(e, "telefono", p);
    em.correo = optionalText(e, "correo_emisor", p);
    const auto it = e.find("acteco");
    if (it != e.end() && !it->is_null()) {
      if (!it->is_number_integer()) invalid(p + ".acteco debe ser un número entero");
      em.acteco = it->get<std::int64_t>();
    }
  }
  em.direccion = requestText(e, "dir_origen", p);
  em.comuna = requestText(e, "cmna_origen", p);
  em.ciudad = requestText(e, "ciudad_origen", p);
  return em;
}

const Json& array(const Json& obj, const char* key, const std::string& path) {
  const Json& v = need(obj, key, path);
  if (!v.is_array()) invalid(where(path, key) + " debe ser una lista");
  return v;
}

}  // namespace

// Gives the readers a root that is known to be an object. readTimbreRequest and readPrintRequest
// have no such check of their own.
Json parseRequestText(const char* text) {
  if (text == nullptr) invalid("la solicitud está vacía");
  // The parser's own messages quote the input, which may hold the certificate password.
  Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value and has to be tested for
  // before anything else is done with root.
  if (root.is_discarded()) invalid("no es JSON válido");
  if (!root.is_object()) invalid("se esperaba un objeto JSON");
  return root;
}

SignRequest readBoletaRequest(const Json& root) {
  SignRequest req;
  readEnvelope(root, req);
  const std::string path = "boleta";
  const Json& doc = object(root, "boleta", "la solicitud");
  DocumentInput& out = req.document;
  out.boleta = true;
  out.emisor = readEmisor(doc, path, false);
  readDocumentHead(doc, path, out);
  if (out.tipoDte != 39 && out.tipoDte != 41) invalid("FirmarBoleta firma solo tipos 39 y 41, no " + std::to_string(out.tipoDte));
  out.indMntNeto = boolean(doc, "ind_mnt_neto", path);
  out.indServicio = static_cast<int>(integer(doc, "ind_servicio", path));
  const Json& r = object(doc, "receptor", path);
  out.receptor.rut = requestText(r, "rut", path + ".receptor");
  out.receptor.razonSocial = requestText(r, "razon_social", path + ".receptor");
  const Json& lines = array(doc, "detalle", path);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Positions in messages count from 1, so the first line is boleta.detalle[1].
    const std::string lp = path + ".detalle[" + std::to_string(i + 1) + "]";
    const Json& l = lines[i];
    if (!l.is_object()) invalid(lp + " debe ser un objeto");
    Linea line;
    line.nombre = requestText(l, "nombre", lp);
    line.cantidad = number(need(l, "cantidad", lp), lp + ".cantidad");
    line.precio = number(need(l, "precio", lp), lp + ".precio");
    // number() also accepts fractions, which are fine for cantidad; a boleta price has to be
    // whole.
    if (!line.precio.isInteger) invalid(lp + ".precio debe ser un número entero");
    line.unidadMedida = requestText(l, "unidad_medida", lp);
    // contains() is true for a key holding null, so here null is an error, whereas the factura
    // reader treats it as absent.
    if (l.contains("descuento_monto")) line.descuentoMonto = integer(l, "descuento_monto", lp);
    // A value other than 1 is accepted and leaves the line not exempt.
    if (l.contains("ind_exe")) line.exento = integer(l, "ind_exe", lp) == 1;
    out.lineas.push_back(std::move(line));
  }
  return req;
}

// Follows the same steps as readBoletaRequest, with a fuller receptor, optional references and
// line fields where null means absent.
SignRequest readFacturaRequest(const Json& root) {
  SignRequest req;
  readEnvelope(root, req);
  const std::string path = "factura";
  const Json& doc = object(root, "factura", "la solicitud");
  DocumentInput& out = req.document;
  out.boleta = false;
  out.emisor = readEmisor(doc, path, true);
  readDocumentHead(doc, path, out);
  if (out.tipoDte != 33 && out.tipoDte != 34 && out.tipoDte != 61) {
    invalid("FirmarFactura firma solo tipos 33, 34 y 61, no " + std::to_string(out.tipoDte));
  }
  out.fmaPago = static_cast<int>(integer(doc, "fma_pago", path));
  const std::string rp = path + ".receptor";
  const Json& r = object(doc, "receptor", path);
  out.receptor.rut = requestText(r, "rut", rp);
  out.receptor.razonSocial = requestText(r, "razon_social", rp);
  out.receptor.giro = requestText(r, "giro", rp);
  out.receptor.direccion = requestText(r, "direccion", rp);
  out.receptor.comuna = requestText(r, "comuna", rp);
  out.receptor.ciudad = requestText(r, "ciudad", rp);
  const Json& lines = array(doc, "detalle", path);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string lp = path + ".detalle[" + std::to_string(i + 1) + "]";
    const Json& l = lines[i];
    if (!l.is_object()) invalid(lp + " debe ser un objeto");
    Linea line;
    line.nombre = requestText(l, "nombre", lp);
    line.cantidad = number(need(l, "cantidad", lp), lp + ".cantidad");
    line.precio = number(need(l, "precio", lp), lp + ".precio");
    // Both kinds of discount can be present on one line. They are stored side by side, and nothing
    // here chooses between them.
    if (const auto it = l.find("descuento_pct"); it != l.end() && !it->is_null()) {
      line.descuentoPct = number(*it, lp + ".descuento_pct").value();
    }
    if (const auto it = l.find("descuento_monto"); it != l.end() && !it->is_null()) {
      // Stored lines may carry a fractional amount; whole pesos are what counts.
      line.descuentoMonto = static_cast<std::int64_t>(number(*it, lp + ".descuento_monto").value());
    }
    line.unidadMedida = optionalText(l, "unidad_medida", lp);
    line.codigo = optionalText(l, "codigo", lp);
    line.exento = optionalBoolean(l, "exento", lp);
    out.lineas.push_back(std::move(line));
  }
  // Absent, null and an empty list all leave referencias empty.
  if (const auto it = doc.find("referencias"); it != doc.end() && !it->is_null()) {
    if (!it->is_array()) invalid(path + ".referencias debe ser una lista");
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string fp = path + ".referencias[" + std::to_string(i + 1) + "]";
      const Json& j = (*it)[i];
      if (!j.is_object()) invalid(fp + " debe ser un objeto");
      Referencia ref;
      ref.tpoDocRef = requestText(j, "tpo_doc_ref", fp);
      ref.folioRef = requestText(j, "folio_ref", fp);
      ref.razonRef = optionalText(j, "razon_ref", fp);
      // Absent or null leaves codRef at its initial value; text such as "1" is refused.
      if (const auto c = j.find("cod_ref"); c != j.end() && !c->is_null()) {
        if (!c->is_number_integer()) invalid(fp + ".cod_ref debe ser un número entero");
        ref.codRef = c->get<std::int64_t>();
      }
      ref.indGlobal = optionalBoolean(j, "ind_global", fp);
      ref.rutOtr = optionalText(j, "rut_otr", fp);
      ref.fchRef = optionalText(j, "fch_ref", fp);
      out.referencias.push_back(std::move(ref));
    }
  }
  out.mntBruto = optionalBoolean(doc, "mnt_bruto", path);
  return req;
}

TimbreRequest readTimbreRequest(const Json& root) {
  TimbreRequest req;
  const std::string path = "la solicitud";
  req.dteXml = requestText(root, "dte_xml", path);
  req.columns = static_cast<int>(integer(root, "columns", path));
  // Sizes left out keep the defaults of TimbreRequest and pass through the same range check as
  // given ones.
  if (root.contains("module_px_x")) req.modulePxX = static_cast<int>(integer(root, "module_px_x", path));
  if (root.contains("module_px_y")) req.modulePxY = static_cast<int>(integer(root, "module_px_y", path));
  if (req.columns < 1 || req.columns > 30) invalid("columns debe estar entre 1 y 30");
  if (req.modulePxX < 1 || req.modulePxX > 20 || req.modulePxY < 1 || req.modulePxY > 40) {
    invalid("module_px_x debe estar entre 1 y 20 y module_px_y entre 1 y 40");
  }
  return req;
}

// Both copy flags are required keys, so a caller has to state its choice for each.
PrintRequest readPrintRequest(const Json& root) {
  PrintRequest req;
  const std::string path = "la solicitud";
  req.dteXml = requestText(root, "dte_xml", path);
  req.sucursalSii = optionalText(root, "sucursal_sii", path);
  req.incluirTributario = boolean(root, "incluir_tributario", path);
  req.incluirCedible = boolean(root, "incluir_cedible", path);
  // printFactura draws nothing when both flags are false, so such a request is stopped here.
  if (!req.incluirTributario && !req.incluirCedible) invalid("no se pidió ninguna copia (tributaria ni cedible)");
  return req;
}

}  // namespace taxsign
