#pragma once
// The lines and references of a factura or credit note, in whole pesos. The same JSON
// objects are stored in the local invoice table, sent inside the signer's request and
// mapped into the server's report, so they are written and read exactly one way.
#include "core/providers/failure.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <nlohmann/json.hpp>

#include <concepts>
#include <optional>

namespace morvia {

using DteJson = nlohmann::ordered_json;

// A JSON number that remembers whether it was an integer (2) or a real (2.0): stored
// lines and signer requests write it back the way it came.
struct DteNumber {
  bool isInteger = true;
  qint64 integer = 0;
  double real = 0.0;

  DteNumber() = default;
  // Implicit, so that lines are written as plain numbers: 2 stays an integer, 2.0 a real.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  DteNumber(T v) : integer(static_cast<qint64>(v)) {}
  DteNumber(double v) : isInteger(false), real(v) {}
  static DteNumber ofInteger(qint64 v) { return DteNumber(v); }
  static DteNumber ofReal(double v) { return DteNumber(v); }
  double value() const { return isInteger ? static_cast<double>(integer) : real; }
  bool isZero() const { return isInteger ? integer == 0 : real == 0.0; }
  DteJson toJson() const;
  friend bool operator==(const DteNumber&, const DteNumber&) = default;
};

// A stored line or reference that cannot be read: a missing required key or a value
// of another JSON type.
class DteJsonError : public Failure {
 public:
  explicit DteJsonError(const QString& what) : Failure(QStringLiteral("JSON de documento inválido: ") + what) {}
};

struct FacturaDetalle {
  QString nombre;
  DteNumber cantidad;
  DteNumber precio;
  std::optional<DteNumber> descuentoPct;
  std::optional<qint64> descuentoMonto;
  std::optional<QString> unidadMedida;
  std::optional<QString> codigo;
  bool exento = false;

  // 0 for a price of 0; otherwise quantity (0 counts as 1) times price, truncated.
  qint64 baseMontoPesos() const;
  // The amount when above 0, else the percent of the base rounded half away from zero.
  qint64 descuentoPesos() const;
  qint64 montoPesos() const { return baseMontoPesos() - descuentoPesos(); }

  DteJson toJson() const;
  // Throws DteJsonError.
  static FacturaDetalle fromJson(const DteJson& json);
  friend bool operator==(const FacturaDetalle&, const FacturaDetalle&) = default;
};

struct FacturaReferencia {
  QString tpoDocRef;
  qint64 folioRef = 0;
  std::optional<QString> razonRef;
  std::optional<qint64> codRef;
  bool indGlobal = false;
  std::optional<QString> rutOtr;
  std::optional<QString> fchRef;

  DteJson toJson() const;
  // Throws DteJsonError.
  static FacturaReferencia fromJson(const DteJson& json);
  friend bool operator==(const FacturaReferencia&, const FacturaReferencia&) = default;
};

// Compact JSON arrays, UTF-8 letters unescaped, as stored in the invoice table.
QString detallesToJsonText(const QList<FacturaDetalle>& lines);
QString referenciasToJsonText(const QList<FacturaReferencia>& refs);
QString productIdsToJsonText(const QStringList& ids);
// Throw DteJsonError for text that is not a JSON array of such objects.
QList<FacturaDetalle> detallesFromJsonText(const QString& text);
QList<FacturaReferencia> referenciasFromJsonText(const QString& text);
QStringList productIdsFromJsonText(const QString& text);

}  // namespace morvia
