#pragma once
// The requests and answers of the native signer, field by field in the order their JSON
// keys are written.
#include "features/dte/domain/entities/factura_detalle.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <string>

namespace morvia {

struct BoletaEmisor {
  QString rutEmisor, rznSoc, giroEmis, dirOrigen, cmnaOrigen, ciudadOrigen;
};

// The boleta never names its buyer: both texts stay empty.
struct BoletaReceptor {
  QString rut, razonSocial;
};

struct BoletaDetalle {
  QString nombre;
  DteNumber cantidad;  // a real for a weighed line, else an integer
  qint64 precio = 0;   // whole pesos
  QString unidadMedida;
  qint64 descuentoMonto = 0;  // written only when above 0
  int indExe = 0;             // written only when 1
  friend bool operator==(const BoletaDetalle&, const BoletaDetalle&) = default;
};

struct BoletaInput {
  BoletaEmisor emisor;
  int tipoDte = 39;
  qint64 folio = 0;
  QString fchEmis;  // yyyy-MM-dd, local date
  bool indMntNeto = false;
  int indServicio = 3;
  BoletaReceptor receptor;
  QList<BoletaDetalle> detalle;
};

struct FirmarBoletaRequest {
  QString certPfxB64;
  QString certPassword;
  QString cafB64;
  bool skipCafExpiry = true;
  BoletaInput boleta;
};

struct FacturaEmisor {
  QString rutEmisor, rznSoc, giroEmis;
  QString telefono;      // written only when not empty
  QString correoEmisor;  // written only when not empty
  qint64 acteco = 0;     // written only when not 0
  QString dirOrigen, cmnaOrigen, ciudadOrigen;
};

struct FacturaReceptor {
  QString rut, razonSocial, giro, direccion, comuna, ciudad;
};

struct FacturaInput {
  FacturaEmisor emisor;
  int tipoDte = 33;
  qint64 folio = 0;
  QString fchEmis;
  int fmaPago = 1;
  // Line prices include IVA (the point of sale's cart prices); written only when true.
  bool mntBruto = false;
  FacturaReceptor receptor;
  QList<FacturaDetalle> detalle;
  QList<FacturaReferencia> referencias;  // "referencias" written only when not empty
};

struct FirmarFacturaRequest {
  QString certPfxB64;
  QString certPassword;
  QString cafB64;
  bool skipCafExpiry = true;
  FacturaInput factura;
};

struct ImprimirFacturaRequest {
  QString dteXml;
  QString sucursalSii;  // written only when not empty
  bool incluirTributario = true;
  bool incluirCedible = true;
};

// Answer of FirmarBoleta and FirmarFactura.
struct BoletaSignResult {
  bool ok = false;
  std::optional<QString> dteXml;
  std::optional<QString> error;
  bool succeeded() const { return ok && dteXml.has_value(); }
};

struct GenerarTimbreResult {
  bool ok = false;
  std::optional<QString> pngB64;
  std::optional<QString> error;
};

struct ImprimirFacturaResult {
  bool ok = false;
  std::optional<QString> pdfB64;
  std::optional<QString> error;
};

// Compact JSON, UTF-8.
std::string encodeBoletaRequest(const FirmarBoletaRequest& request);
std::string encodeFacturaRequest(const FirmarFacturaRequest& request);
std::string encodeTimbreRequest(const QString& dteXml, int columns);
std::string encodeImprimirRequest(const ImprimirFacturaRequest& request);

// Throw a Failure for text that is not a JSON object or has a field of another type.
BoletaSignResult decodeSignAnswer(const std::string& text);
GenerarTimbreResult decodeTimbreAnswer(const std::string& text);
ImprimirFacturaResult decodeImprimirAnswer(const std::string& text);

}  // namespace morvia
