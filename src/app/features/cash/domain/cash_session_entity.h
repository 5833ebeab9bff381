#pragma once
// A cash session of the terminal's drawer as the screens and the cash-count ticket see
// it, and how a closed session's count is classified.
#include "database/tables/schema.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

// The outcome of a closing count, in this order.
enum class CashDifference { cuadrada, sobrante, faltante, sinConteo };

struct CashSessionEntity {
  QString id;
  QString deviceId;
  QString cashierName;  // empty when nobody was signed in
  int64_t openingCashCents = 0;
  std::optional<QString> openingNotes;
  QDateTime openedAt;
  std::optional<QString> closedByCashierName;
  std::optional<int64_t> countedCashCents;  // absent while open
  std::optional<int64_t> expectedCashCents;
  std::optional<int64_t> differenceCents;  // counted minus expected
  std::optional<QString> closingNotes;
  std::optional<QDateTime> closedAt;  // absent exactly while the session is open

  bool isOpen() const { return !closedAt.has_value(); }
  // No count: sinConteo; otherwise by the sign of the stored difference (0 when absent).
  CashDifference difference() const;

  friend bool operator==(const CashSessionEntity&, const CashSessionEntity&) = default;
};

// The twelve fields copied from the `local_shifts` row, unchanged.
CashSessionEntity toEntity(const db::LocalShift& row);

}  // namespace morvia
