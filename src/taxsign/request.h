#pragma once
// The JSON requests of the five entry points, read strictly: a missing key or a value of
// another JSON type is a malformed request. Texts stay UTF-8 here; the document builder
// converts them to ISO-8859-1 and names the field when a character does not fit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace taxsign {

using Json = nlohmann::ordered_json;

// A JSON number that remembers whether it was written as an integer.
struct Number {
  bool isInteger = true;
  std::int64_t integer = 0;
  double real = 0.0;
  double value() const { return isInteger ? static_cast<double>(integer) : real; }
  bool isZero() const { return isInteger ? integer == 0 : real == 0.0; }
};

struct Emisor {
  std::string rut, razonSocial, giro, telefono, correo, direccion, comuna, ciudad;
  std::int64_t acteco = 0;
};

struct Receptor {
  std::string rut, razonSocial, giro, direccion, comuna, ciudad;
};

struct Linea {
  std::string nombre;
  Number cantidad;
  Number precio;
  std::optional<double> descuentoPct;
  std::int64_t descuentoMonto = 0;
  std::string unidadMedida;
  std::string codigo;
  bool exento = false;
};

struct Referencia {
  std::string tpoDocRef;
  std::string folioRef;
  std::string razonRef;
  std::optional<std::int64_t> codRef;
  bool indGlobal = false;
  std::string rutOtr;
  std::string fchRef;
};

struct DocumentInput {
  bool boleta = true;  // FirmarBoleta (39, 41) or FirmarFactura (33, 34, 61)
  int tipoDte = 0;
  std::int64_t folio = 0;
  std::string fchEmis;
  bool indMntNeto = false;   // boleta: line prices are net
  int indServicio = 0;       // boleta
  int fmaPago = 0;           // factura
  bool mntBruto = false;     // factura: line prices include IVA
  Emisor emisor;
  Receptor receptor;
  std::vector<Linea> lineas;
  std::vector<Referencia> referencias;
};

struct SignRequest {
  std::string pfxDer;
  std::string password;
  std::string cafBytes;
  bool skipCafExpiry = true;
  DocumentInput document;
};

struct TimbreRequest {
  std::string dteXml;
  int columns = 12;
  int modulePxX = 2;
  int modulePxY = 6;
};

struct PrintRequest {
  std::string dteXml;
  std::string sucursalSii;
  bool incluirTributario = true;
  bool incluirCedible = true;
};

// Each parser fails with "Solicitud inválida: ..." texts.
Json parseRequestText(const char* text);
SignRequest readBoletaRequest(const Json& root);
SignRequest readFacturaRequest(const Json& root);
TimbreRequest readTimbreRequest(const Json& root);
PrintRequest readPrintRequest(const Json& root);

}  // namespace taxsign
