#pragma once
// The suite's fixture: the terminal's scope over a real SQLite file and preference file,
// an enrolled terminal, a fake clock and a recording stand-in for the cash-session upload
// (its real pass belongs to the sync engine).
#include "features/sync/domain/sale_sync_services.h"
#include "platform/future.h"
#include "terminal/terminal_scope_fixture.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia::test {

class RecordingCashSync final : public CashSessionSyncService {
 public:
  int runs = 0;
  Future<void> syncPending() override;
};

class CashFixture : public TerminalScopeFixture {
 protected:
  void SetUp() override;

  void exec(const QString& sql);
  void enrol(const QString& deviceId = QStringLiteral("dev-1"), const QString& storeId = QStringLiteral("store-1"));
  void signIn(const QString& userId = QStringLiteral("u-1"), const QString& name = QStringLiteral("Ana"));
  // A sale of the terminal with its payments ("method:cents" each); completed unless
  // `status` says otherwise.
  void addSale(const QString& id, const QString& sessionId, qint64 totalCents, const QStringList& payments,
               const QString& status = QStringLiteral("completed"), const QString& deviceId = QStringLiteral("dev-1"));
  void addPaymentKind(const QString& code, const QString& label, bool cashEquivalent);

  std::shared_ptr<RecordingCashSync> sync = std::make_shared<RecordingCashSync>();
};

}  // namespace morvia::test
