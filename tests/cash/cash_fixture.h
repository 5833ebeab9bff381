#pragma once
// The suite's fixture: a scope over a real SQLite file in a temporary folder, a real
// preference file, an enrolled terminal, a fake clock and a recording stand-in for the
// cash-session upload (its real pass belongs to the sync engine).
#include "core/providers/clock.h"
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/sync/domain/sale_sync_services.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QFuture>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace morvia::db {
class AppDatabase;
}

namespace morvia::test {

class RecordingCashSync final : public CashSessionSyncService {
 public:
  int runs = 0;
  QFuture<void> syncPending() override;
};

class CashFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  db::AppDatabase& database();
  void exec(const QString& sql);
  // The first column of the first row, as text ("NULL" for null, "NO ROW" without one).
  QString queryOne(const QString& sql);
  qint64 count(const QString& table) { return queryOne(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong(); }

  void enrol(const QString& deviceId = QStringLiteral("dev-1"), const QString& storeId = QStringLiteral("store-1"));
  void signIn(const QString& userId = QStringLiteral("u-1"), const QString& name = QStringLiteral("Ana"));
  // A sale of the terminal with its payments ("method:cents" each); completed unless
  // `status` says otherwise.
  void addSale(const QString& id, const QString& sessionId, qint64 totalCents, const QStringList& payments,
               const QString& status = QStringLiteral("completed"), const QString& deviceId = QStringLiteral("dev-1"));
  void addPaymentKind(const QString& code, const QString& label, bool cashEquivalent);

  QTemporaryDir dir;
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(9, 3)));
  std::shared_ptr<RecordingCashSync> sync = std::make_shared<RecordingCashSync>();
  Scope scope;
};

}  // namespace morvia::test
