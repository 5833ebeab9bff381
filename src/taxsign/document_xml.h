#pragma once
// The Documento element of a boleta, factura or credit note, in ISO-8859-1: header,
// lines, totals, references, the timbre (TED, signed with the CAF key) and TmstFirma.
#include <cstdint>
#include <string>
#include <vector>

#include "caf.h"
#include "request.h"

namespace taxsign {

struct LineAmounts {
  std::int64_t base = 0;       // quantity x price, truncated
  std::int64_t descuento = 0;  // whole-peso discount of the line
  bool fromPct = false;        // the discount came from a percentage
  std::int64_t monto = 0;      // base - descuento
  bool exento = false;
};

struct Totals {
  std::vector<LineAmounts> lines;
  std::int64_t neto = 0;
  std::int64_t exento = 0;
  std::int64_t iva = 0;
  std::int64_t total = 0;
  bool taxed = false;  // the document has an IVA part (MntNeto, IVA written)
};

constexpr int kTasaIva = 19;

Totals computeTotals(const DocumentInput& doc);

// "T39F123": the Documento's ID.
std::string documentId(const DocumentInput& doc);

// The complete Documento element. `timestamp` is "yyyy-MM-ddTHH:mm:ss" (local time).
std::string buildDocumento(const DocumentInput& doc, const Totals& totals, const Caf& caf, const std::string& timestamp);

// The DD element as written inside the TED of a document (ISO-8859-1 bytes); fails when
// there is not exactly one.
std::string extractElement(const std::string& latin1Xml, const std::string& name);

}  // namespace taxsign
