#include "features/administration/domain/terminal_entity.h"

#include "features/dte/domain/sii_folio_figures.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <algorithm>

namespace morvia {

qint64 TerminalFolioSummary::total() const {
  qint64 sum = 0;
  for (const TerminalFolioBlock& b : blocks) sum += b.size();
  return sum;
}

qint64 TerminalFolioSummary::consumed() const {
  qint64 sum = 0;
  for (const TerminalFolioBlock& b : blocks) sum += b.consumedCount;
  return sum;
}

QList<TerminalFolioBlock> TerminalFolioSummary::openBlocks() const {
  QList<TerminalFolioBlock> open;
  for (const TerminalFolioBlock& b : blocks)
    if (!b.isExhausted()) open.append(b);
  return open;
}

qint64 TerminalFolioSummary::exhaustedBlocks() const {
  return std::count_if(blocks.begin(), blocks.end(), [](const TerminalFolioBlock& b) { return b.isExhausted(); });
}

FolioFreeLevel TerminalFolioSummary::level() const {
  // More consumed than leased (a server count ahead of its range) is no folio left too.
  if (free() <= 0) return FolioFreeLevel::none;
  return folioFreeLevel(free(), total());
}

qint64 TerminalEntity::totalFree() const {
  qint64 sum = 0;
  for (const TerminalFolioBlock& b : blocks) sum += b.free();
  return sum;
}

QList<TerminalFolioSummary> TerminalEntity::folioSummaries() const {
  QMap<qint64, QList<TerminalFolioBlock>> byCode;  // ordered by code
  for (const TerminalFolioBlock& b : blocks) byCode[b.dteCode].append(b);
  QList<TerminalFolioSummary> summaries;
  for (auto it = byCode.begin(); it != byCode.end(); ++it) {
    QList<TerminalFolioBlock> sorted = it.value();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TerminalFolioBlock& a, const TerminalFolioBlock& b) { return a.leaseStart < b.leaseStart; });
    summaries.append(TerminalFolioSummary{it.key(), sorted});
  }
  return summaries;
}

QList<TerminalStoreGroup> groupTerminalsByStore(const QList<TerminalEntity>& terminals) {
  // One group per store, in the order the stores first come, its terminals in the
  // server's order: a store whose terminals are not adjacent is not headed twice.
  QList<TerminalStoreGroup> groups;
  QHash<QString, qsizetype> groupOf;
  for (const TerminalEntity& t : terminals) {
    auto it = groupOf.constFind(t.storeId);
    if (it == groupOf.constEnd()) {
      it = groupOf.insert(t.storeId, groups.size());
      groups.append({t.storeId, t.storeName, {}});
    }
    groups[*it].terminals.append(t);
  }
  return groups;
}

QString formatDateDmy(const QDate& date) { return date.toString(QStringLiteral("dd-MM-yyyy")); }

}  // namespace morvia
