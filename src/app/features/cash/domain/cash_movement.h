#pragma once
// Money that enters or leaves the drawer outside of a sale: its reason, with the code
// stored and sent to the server, and the movement as the screens show it.
#include "database/tables/schema.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace morvia {

// In the order of the choices on screen.
enum class CashMovementReason { withdrawal, expense, refund, otherOut, deposit, otherIn };

inline constexpr std::array<CashMovementReason, 6> kCashMovementReasons{
    CashMovementReason::withdrawal, CashMovementReason::expense, CashMovementReason::refund,
    CashMovementReason::otherOut,   CashMovementReason::deposit, CashMovementReason::otherIn};

QString cashMovementCode(CashMovementReason reason);
QString cashMovementLabel(CashMovementReason reason);
// True when the money enters the drawer.
bool cashMovementIsIn(CashMovementReason reason);
// The stored kind: "in" or "out".
QString cashMovementKind(CashMovementReason reason);
// The reason whose code equals `code` exactly; otherwise otherIn for the kind "in" and
// otherOut for any other kind. The code decides over the kind.
CashMovementReason cashMovementReasonFromCode(const QString& code, const QString& kind);

struct CashMovementEntity {
  CashMovementReason reason = CashMovementReason::otherOut;
  int64_t amountCents = 0;
  std::optional<QString> notes;
  friend bool operator==(const CashMovementEntity&, const CashMovementEntity&) = default;
};

CashMovementEntity toMovementEntity(const db::LocalCashMovement& row);

}  // namespace morvia
