#pragma once
// The organisation's enrolled terminals with the folio blocks the server leased to each,
// and what the terminals page computes from them. Integer arithmetic throughout.
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace morvia {

enum class FolioFreeLevel;

// One leased range of folios of one document type; `leaseEnd` is inclusive.
struct TerminalFolioBlock {
  qint64 dteCode = 0;
  qint64 leaseStart = 0;
  qint64 leaseEnd = 0;
  qint64 consumedCount = 0;
  qint64 nextFolio = 0;

  qint64 size() const { return leaseEnd - leaseStart + 1; }
  qint64 free() const { return size() - consumedCount; }
  bool isExhausted() const { return free() <= 0; }
  friend bool operator==(const TerminalFolioBlock&, const TerminalFolioBlock&) = default;
};

// The blocks of one terminal for one document code, by `leaseStart`.
struct TerminalFolioSummary {
  qint64 dteCode = 0;
  QList<TerminalFolioBlock> blocks;

  qint64 total() const;
  qint64 consumed() const;
  qint64 free() const { return total() - consumed(); }
  // The blocks with folios left, in `leaseStart` order.
  QList<TerminalFolioBlock> openBlocks() const;
  qint64 exhaustedBlocks() const;
  // None when no folio is left (zero or below), low below a tenth of the total, else ok.
  FolioFreeLevel level() const;
};

struct TerminalEntity {
  QString name;
  QString os;
  QString storeId;
  QString storeName;
  bool active = true;
  std::optional<QDateTime> createdAt;  // local time
  QList<TerminalFolioBlock> blocks;    // in the server's order

  qint64 totalFree() const;
  // A deactivated terminal that still holds unused folios.
  bool hasStrandedFolios() const { return !active && totalFree() >= 1; }
  // One summary per document code, by code.
  QList<TerminalFolioSummary> folioSummaries() const;
};

struct TerminalStoreGroup {
  QString storeId;
  QString storeName;
  QList<TerminalEntity> terminals;
};

// The terminals of one store share a group, its terminals in the server's order; the
// groups come in the order of each store's first terminal (a store is headed once).
QList<TerminalStoreGroup> groupTerminalsByStore(const QList<TerminalEntity>& terminals);

// "05-03-2026".
QString formatDateDmy(const QDate& date);

}  // namespace morvia
