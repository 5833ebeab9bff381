#pragma once
// The cash count (arqueo) ticket of a cash session: a non-fiscal summary with its times
// and cashiers, sales by payment method, cash movements, expected and counted cash and
// whether the drawer balanced.
#include "database/daos/cash_sessions_dao.h"
#include "database/tables/schema.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <cstdint>
#include <optional>

namespace morvia {

// A cash session as the ticket reads it (amounts in cents).
struct CashArqueoSession {
  QString id;
  QString cashierName;
  int64_t openingCashCents = 0;
  QString openingNotes;
  QDateTime openedAt;
  QString closedByCashierName;
  std::optional<int64_t> countedCashCents;
  std::optional<int64_t> expectedCashCents;
  std::optional<int64_t> differenceCents;
  QString closingNotes;
  std::optional<QDateTime> closedAt;
};

// A cash movement: whether its reason puts cash in, the reason's label, the amount
// (positive) and the notes.
struct CashArqueoMovement {
  bool putsCashIn = false;
  QString reasonLabel;
  int64_t amountCents = 0;
  QString notes;
};

struct CashArqueoTicketInput {
  std::optional<db::SiiEmisorConfigData> emitter;
  QList<CashArqueoMovement> movements;  // oldest first
  CashArqueoSession session;
  QString storeName;
  QString terminalName;
  db::CashSessionTotals totals;
};

class CashArqueoTicketBuilder {
 public:
  QByteArray build(const CashArqueoTicketInput& input) const;

  // dd/MM/yyyy HH:mm in local time.
  static QString fmt(const QDateTime& time);
  // Folds the accented vowels and ñ of typed texts to plain letters; every other
  // character stays.
  static QString clean(const QString& text);
};

}  // namespace morvia
