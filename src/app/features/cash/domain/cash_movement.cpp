/*
 * Translates movement reasons to the texts stored and shown for them, and stored rows back to
 * reasons. The way back compares against cashMovementCode, so each code is spelled in one mapping
 * for both directions.
 */
#include "features/cash/domain/cash_movement.h"

namespace morvia {

QString cashMovementCode(CashMovementReason reason) {
  switch (reason) {
    case CashMovementReason::withdrawal: return QStringLiteral("withdrawal");
    case CashMovementReason::expense: return QStringLiteral("expense");
    case CashMovementReason::refund: return QStringLiteral("refund");
    case CashMovementReason::otherOut: return QStringLiteral("other_out");
    case CashMovementReason::deposit: return QStringLiteral("deposit");
    case CashMovementReason::otherIn: return QStringLiteral("other_in");
  }
  // Reached only by a value outside the enumeration. The switch has no default, which lets a
  // compiler warn when a new reason has no case.
  return QStringLiteral("other_out");
}

QString cashMovementLabel(CashMovementReason reason) {
  switch (reason) {
    case CashMovementReason::withdrawal: return QStringLiteral("Retiro a bóveda o banco");
    case CashMovementReason::expense: return QStringLiteral("Gasto o pago en efectivo");
    case CashMovementReason::refund: return QStringLiteral("Devolución a cliente");
    case CashMovementReason::otherOut: return QStringLiteral("Otra salida");
    case CashMovementReason::deposit: return QStringLiteral("Ingreso de efectivo o sencillo");
    case CashMovementReason::otherIn: return QStringLiteral("Otra entrada");
  }
  return QStringLiteral("Otra salida");
}

// A reason not named here counts as money going out, so a new incoming reason must be added to
// this test.
bool cashMovementIsIn(CashMovementReason reason) {
  return reason == CashMovementReason::deposit || reason == CashMovementReason::otherIn;
}

QString cashMovementKind(CashMovementReason reason) {
  return cashMovementIsIn(reason) ? QStringLiteral("in") : QStringLiteral("out");
}

CashMovementReason cashMovementReasonFromCode(const QString& code, const QString& kind) {
  // An unknown code with kind "in" gives otherIn, while "deposit" gives deposit even with kind
  // "out". A reason absent from kCashMovementReasons could not be read back.
  for (const auto reason : kCashMovementReasons)
    if (cashMovementCode(reason) == code) return reason;
  return kind == QLatin1String("in") ? CashMovementReason::otherIn : CashMovementReason::otherOut;
}

CashMovementEntity toMovementEntity(const db::LocalCashMovement& row) {
  return CashMovementEntity{cashMovementReasonFromCode(row.reason, row.kind), row.amountCents, row.notes};
}

}  // namespace morvia
