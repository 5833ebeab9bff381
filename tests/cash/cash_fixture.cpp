/*
 * Prepares what the cash suites start from: SetUp puts a recording upload in the scope, and the
 * helpers write sales, payments and payment kinds straight into SQLite, past the actions.
 * Enrolment and sign-in are handed on to the base fixture.
 */
#include "cash_fixture.h"

#include "platform/ready_future.h"

namespace morvia::test {

Future<void> RecordingCashSync::syncPending() {
  ++runs;
  return readyFuture();
}

void CashFixture::SetUp() {
  TerminalScopeFixture::SetUp();
  // Must come before a test reads the actions.
  scope.overrideValue<CashSessionSyncService>(cashSessionSyncServiceProvider, sync);
}

void CashFixture::exec(const QString& sql) { execOn({QStringLiteral("local_sales"), QStringLiteral("local_payments")}, sql); }

void CashFixture::enrol(const QString& deviceId, const QString& storeId) { enrolTerminal(deviceId, storeId); }

void CashFixture::signIn(const QString& userId, const QString& name) { signInUser(QStringLiteral("org-1"), userId, name); }

void CashFixture::addSale(const QString& id, const QString& sessionId, qint64 totalCents, const QStringList& payments,
                          const QString& status, const QString& deviceId) {
  // The session's quotes travel inside its value, so an empty id becomes a real NULL and not the
  // text 'NULL'.
  exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, shift_local_id, status, total_cents, "
                      "created_at, updated_at) VALUES ('%1', 'store-1', '%2', %3, '%4', %5, 0, 0)")
           .arg(id, deviceId, sessionId.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + sessionId + QLatin1Char('\''),
                status)
           .arg(totalCents));
  int n = 0;
  for (const auto& payment : payments) {
    const auto parts = payment.split(QLatin1Char(':'));
    // "card_debit:1000000" gives the method and the cents. The payment ids count up from the
    // sale's, as in b-p0 and b-p1.
    exec(QStringLiteral("INSERT INTO local_payments (id, sale_id, method, amount_cents, created_at) "
                        "VALUES ('%1-p%2', '%1', '%3', %4, 0)")
             .arg(id)
             .arg(n++)
             .arg(parts[0], parts[1]));
  }
}

void CashFixture::addPaymentKind(const QString& code, const QString& label, bool cashEquivalent) {
  exec(QStringLiteral("INSERT OR REPLACE INTO payment_kinds (code, label, is_cash_equivalent) VALUES ('%1', '%2', %3)")
           .arg(code, label)
           .arg(cashEquivalent ? 1 : 0));
}

}  // namespace morvia::test
