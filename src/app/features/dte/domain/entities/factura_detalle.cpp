#include "features/dte/domain/entities/factura_detalle.h"

#include <cmath>

namespace morvia {

namespace {

std::string key(const char* k) { return std::string(k); }

[[noreturn]] void typeError(const QString& what) { throw DteJsonError(what); }

const DteJson& required(const DteJson& obj, const char* k) {
  const auto it = obj.find(k);
  if (it == obj.end()) typeError(QStringLiteral("falta \"%1\"").arg(QLatin1String(k)));
  return *it;
}

QString requiredText(const DteJson& obj, const char* k) {
  const DteJson& v = required(obj, k);
  if (!v.is_string()) typeError(QStringLiteral("\"%1\" debe ser un texto").arg(QLatin1String(k)));
  return QString::fromStdString(v.get<std::string>());
}

// Absent and null both read as absent.
const DteJson* optionalValue(const DteJson& obj, const char* k) {
  const auto it = obj.find(k);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<QString> optionalText(const DteJson& obj, const char* k) {
  const DteJson* v = optionalValue(obj, k);
  if (!v) return std::nullopt;
  if (!v->is_string()) typeError(QStringLiteral("\"%1\" debe ser un texto").arg(QLatin1String(k)));
  return QString::fromStdString(v->get<std::string>());
}

bool optionalBool(const DteJson& obj, const char* k) {
  const DteJson* v = optionalValue(obj, k);
  if (!v) return false;
  if (!v->is_boolean()) typeError(QStringLiteral("\"%1\" debe ser true o false").arg(QLatin1String(k)));
  return v->get<bool>();
}

DteNumber number(const DteJson& v, const char* k) {
  if (v.is_number_integer()) return DteNumber::ofInteger(v.get<qint64>());
  if (v.is_number_float()) return DteNumber::ofReal(v.get<double>());
  typeError(QStringLiteral("\"%1\" debe ser un número").arg(QLatin1String(k)));
}

bool positive(const DteNumber& n) { return n.isInteger ? n.integer > 0 : n.real > 0.0; }

bool present(const std::optional<QString>& s) { return s && !s->isEmpty(); }

DteJson parseArray(const QString& text) {
  DteJson root = DteJson::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_array()) typeError(QStringLiteral("se esperaba una lista JSON"));
  return root;
}

QString detalleJsonText(const DteJson& json) {
  return QString::fromStdString(json.dump(-1, ' ', false, DteJson::error_handler_t::replace));
}

}  // namespace

DteJson DteNumber::toJson() const { return isInteger ? DteJson(integer) : DteJson(real); }

qint64 FacturaDetalle::baseMontoPesos() const {
  if (precio.isZero()) return 0;
  if (cantidad.isInteger && precio.isInteger) {
    const qint64 qty = cantidad.integer == 0 ? 1 : cantidad.integer;
    return qty * precio.integer;
  }
  const double qty = cantidad.isZero() ? 1.0 : cantidad.value();
  return static_cast<qint64>(std::trunc(qty * precio.value()));
}

qint64 FacturaDetalle::descuentoPesos() const {
  if (descuentoMonto && *descuentoMonto > 0) return *descuentoMonto;
  if (!descuentoPct || !positive(*descuentoPct)) return 0;
  return std::llround(static_cast<double>(baseMontoPesos()) * descuentoPct->value() / 100.0);
}

DteJson FacturaDetalle::toJson() const {
  DteJson j = DteJson::object();
  j[key("nombre")] = nombre.toStdString();
  j[key("cantidad")] = cantidad.toJson();
  j[key("precio")] = precio.toJson();
  if (descuentoPct && positive(*descuentoPct)) j[key("descuento_pct")] = descuentoPct->toJson();
  if (descuentoMonto && *descuentoMonto > 0) j[key("descuento_monto")] = *descuentoMonto;
  if (present(unidadMedida)) j[key("unidad_medida")] = unidadMedida->toStdString();
  if (present(codigo)) j[key("codigo")] = codigo->toStdString();
  if (exento) j[key("exento")] = true;
  return j;
}

FacturaDetalle FacturaDetalle::fromJson(const DteJson& json) {
  if (!json.is_object()) typeError(QStringLiteral("una línea debe ser un objeto"));
  FacturaDetalle d;
  d.nombre = requiredText(json, "nombre");
  d.cantidad = number(required(json, "cantidad"), "cantidad");
  d.precio = number(required(json, "precio"), "precio");
  if (const DteJson* v = optionalValue(json, "descuento_pct")) d.descuentoPct = number(*v, "descuento_pct");
  if (const DteJson* v = optionalValue(json, "descuento_monto")) {
    const DteNumber n = number(*v, "descuento_monto");
    d.descuentoMonto = n.isInteger ? n.integer : static_cast<qint64>(std::trunc(n.real));
  }
  d.unidadMedida = optionalText(json, "unidad_medida");
  d.codigo = optionalText(json, "codigo");
  d.exento = optionalBool(json, "exento");
  return d;
}

DteJson FacturaReferencia::toJson() const {
  DteJson j = DteJson::object();
  j[key("tpo_doc_ref")] = tpoDocRef.toStdString();
  j[key("folio_ref")] = std::to_string(folioRef);
  if (present(razonRef)) j[key("razon_ref")] = razonRef->toStdString();
  if (codRef) j[key("cod_ref")] = *codRef;
  if (indGlobal) j[key("ind_global")] = true;
  if (present(rutOtr)) j[key("rut_otr")] = rutOtr->toStdString();
  if (present(fchRef)) j[key("fch_ref")] = fchRef->toStdString();
  return j;
}

FacturaReferencia FacturaReferencia::fromJson(const DteJson& json) {
  if (!json.is_object()) typeError(QStringLiteral("una referencia debe ser un objeto"));
  FacturaReferencia r;
  r.tpoDocRef = requiredText(json, "tpo_doc_ref");
  bool ok = false;
  const qint64 folio = requiredText(json, "folio_ref").trimmed().toLongLong(&ok);
  r.folioRef = ok ? folio : 0;
  r.razonRef = optionalText(json, "razon_ref");
  if (const DteJson* v = optionalValue(json, "cod_ref")) {
    if (!v->is_number_integer()) typeError(QStringLiteral("\"cod_ref\" debe ser un número entero"));
    r.codRef = v->get<qint64>();
  }
  r.indGlobal = optionalBool(json, "ind_global");
  r.rutOtr = optionalText(json, "rut_otr");
  r.fchRef = optionalText(json, "fch_ref");
  return r;
}

QString detallesToJsonText(const QList<FacturaDetalle>& lines) {
  DteJson array = DteJson::array();
  for (const FacturaDetalle& d : lines) array.push_back(d.toJson());
  return detalleJsonText(array);
}

QString referenciasToJsonText(const QList<FacturaReferencia>& refs) {
  DteJson array = DteJson::array();
  for (const FacturaReferencia& r : refs) array.push_back(r.toJson());
  return detalleJsonText(array);
}

QString productIdsToJsonText(const QStringList& ids) {
  DteJson array = DteJson::array();
  for (const QString& id : ids) array.push_back(id.toStdString());
  return detalleJsonText(array);
}

QList<FacturaDetalle> detallesFromJsonText(const QString& text) {
  QList<FacturaDetalle> out;
  for (const DteJson& item : parseArray(text)) out.push_back(FacturaDetalle::fromJson(item));
  return out;
}

QList<FacturaReferencia> referenciasFromJsonText(const QString& text) {
  QList<FacturaReferencia> out;
  for (const DteJson& item : parseArray(text)) out.push_back(FacturaReferencia::fromJson(item));
  return out;
}

QStringList productIdsFromJsonText(const QString& text) {
  QStringList out;
  for (const DteJson& item : parseArray(text)) {
    if (!item.is_string()) typeError(QStringLiteral("un id de producto debe ser un texto"));
    out.push_back(QString::fromStdString(item.get<std::string>()));
  }
  return out;
}

}  // namespace morvia
