#include "features/dte/domain/sii_folio_figures.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace morvia {

qint64 folioRangeSize(const SiiFolioEntity& folio) { return folio.endNum - folio.startNum + 1; }

qint64 folioFreeCount(const SiiFolioEntity& folio) {
  const qint64 size = folioRangeSize(folio);
  const qint64 free = size - folio.leasedCount - folio.preSystemCount;
  return std::min(std::max<qint64>(free, 0), std::max<qint64>(size, 0));
}

double folioUsedShare(const SiiFolioEntity& folio) {
  const qint64 size = folioRangeSize(folio);
  if (size <= 0) return 0;
  return static_cast<double>(size - folioFreeCount(folio)) / static_cast<double>(size);
}

QString folioUsedText(const SiiFolioEntity& folio) {
  const qint64 size = folioRangeSize(folio);
  // Whole numbers, so 95 of 100 is 95 and never 94.99999.
  const qint64 percent = size <= 0 ? 0 : (size - folioFreeCount(folio)) * 100 / size;
  return QString::number(percent) + QStringLiteral(" % usado");
}

QString folioRangeText(const SiiFolioEntity& folio) {
  const QString date = folio.authDate ? folio.authDate->toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral("—");
  return QStringLiteral("Folios ") + formatThousands(folio.startNum) + QStringLiteral("–") +
         formatThousands(folio.endNum) + QStringLiteral("  ·  Aut. ") + date;
}

FolioFreeLevel folioFreeLevel(qint64 freeCount, qint64 total) {
  if (freeCount == 0) return FolioFreeLevel::none;
  if (total > 0 && freeCount * 10 < total) return FolioFreeLevel::low;
  return FolioFreeLevel::ok;
}

QString folioFreeText(qint64 freeCount, qint64 total) {
  switch (folioFreeLevel(freeCount, total)) {
    case FolioFreeLevel::none:
      return QStringLiteral("Sin folios libres");
    case FolioFreeLevel::low:
      return QStringLiteral("Quedan ") + formatThousands(freeCount) + QStringLiteral(" · pedir CAF");
    case FolioFreeLevel::ok:
      break;
  }
  return QStringLiteral("Quedan ") + formatThousands(freeCount);
}

QString dteDocumentLabel(qint64 code) {
  switch (code) {
    case 33:
      return QStringLiteral("Factura electrónica");
    case 34:
      return QStringLiteral("Factura exenta electrónica");
    case 39:
      return QStringLiteral("Boleta electrónica");
    case 41:
      return QStringLiteral("Boleta exenta electrónica");
    case 56:
      return QStringLiteral("Nota de débito electrónica");
    case 61:
      return QStringLiteral("Nota de crédito electrónica");
    default:
      return QStringLiteral("DTE ") + QString::number(code);
  }
}

}  // namespace morvia
