#pragma once
// The figures of the CAF ranges that the folio section and the terminal folio overview
// show: free folios, used share, the free-folio level and its text, and the names of
// the document types.
#include "features/dte/data/datasources/sii_grpc_datasource.h"

#include <QtCore/QString>

namespace morvia {

// endNum - startNum + 1.
qint64 folioRangeSize(const SiiFolioEntity& folio);
// The size less the leased and pre-system folios, kept within 0 .. size.
qint64 folioFreeCount(const SiiFolioEntity& folio);
// (size - free) / size, 0 when the size is not positive.
double folioUsedShare(const SiiFolioEntity& folio);
// "95 % usado": the used share as a whole percentage, rounded down.
QString folioUsedText(const SiiFolioEntity& folio);
// "Folios 1–100  ·  Aut. 05-03-2026" (the date "—" when there is none).
QString folioRangeText(const SiiFolioEntity& folio);

enum class FolioFreeLevel { none, low, ok };

// None without free folios, low below a tenth of `total` free, else ok.
FolioFreeLevel folioFreeLevel(qint64 freeCount, qint64 total);
// "Sin folios libres", "Quedan 5 · pedir CAF" or "Quedan 1.000".
QString folioFreeText(qint64 freeCount, qint64 total);

// "Factura electrónica" for 33 ... "DTE <code>" for a code without a name.
QString dteDocumentLabel(qint64 code);

}  // namespace morvia
