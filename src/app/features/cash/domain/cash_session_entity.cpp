/*
 * Classifies a session's closing count by the sign of its stored difference and builds the entity
 * from its database row, member by member.
 */
#include "features/cash/domain/cash_session_entity.h"

namespace morvia {

CashDifference CashSessionEntity::difference() const {
  if (!countedCashCents) return CashDifference::sinConteo;
  // The difference is read as stored, not recomputed from counted and expected: -500 gives
  // faltante, 500 sobrante, and a missing one cuadrada.
  const int64_t d = differenceCents.value_or(0);
  if (d == 0) return CashDifference::cuadrada;
  return d > 0 ? CashDifference::sobrante : CashDifference::faltante;
}

CashSessionEntity toEntity(const db::LocalShift& row) {
  return CashSessionEntity{row.id,
                           row.deviceId,
                           row.cashierName,
                           row.openingCashCents,
                           row.openingNotes,
                           row.openedAt,
                           row.closedByCashierName,
                           row.countedCashCents,
                           row.expectedCashCents,
                           row.differenceCents,
                           row.closingNotes,
                           row.closedAt};
}

}  // namespace morvia
