#pragma once
// The suite's fixture: a scope over a real SQLite file in a temporary folder, the
// loopback test server as the main and the sync channel, a fake clock, a connectivity
// monitor the test drives, and a recording stand-in for the tax-document outbox (its
// own suite runs it against the signer).
#include "core/providers/clock.h"
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/dte/domain/dte_services.h"
#include "features/sync/domain/connectivity.h"
#include "grpc/grpc_test_server.h"
#include "grpc/sync_push_endpoints.h"
#include "platform/future.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>

namespace morvia::db {
class AppDatabase;
}

namespace morvia::test {

// A connectivity monitor whose check answers when the test says and whose changes the
// test reports.
class DrivenConnectivityMonitor final : public ConnectivityMonitor {
 public:
  Future<ConnectivityResult> checkConnectivity() override;
  Stream<ConnectivityResult> changes() override { return changes_.stream(); }

  // Answers every check asked so far (and later ones at once) with `result`.
  void answerChecks(const ConnectivityResult& result);
  void failChecks();
  void report(const ConnectivityResult& result) { changes_.add(result); }
  int checks = 0;

 private:
  std::optional<ConnectivityResult> answer_;
  bool failing_ = false;
  QList<std::shared_ptr<QPromise<ConnectivityResult>>> waiting_;
  StreamController<ConnectivityResult> changes_;
};

// What ran, in order, from any thread (server handlers write from gRPC's threads).
class Journal {
 public:
  void add(const QString& entry) {
    std::lock_guard lock(mutex_);
    entries_ << entry;
  }
  QStringList entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  QStringList entries_;
};

// Records the order of calls into a shared journal (with the cash and sale calls the
// server sees, a test can tell what ran before what).
struct RecordingDteOutbox final : DteOutboxService {
  Journal* journal = nullptr;
  int signRuns = 0;
  int reportRuns = 0;
  bool unreported = false;
  bool failSigning = false;
  Future<void> signPending() override;
  Future<void> reportPending() override;
  Future<bool> hasUnreported() override;
};

class SyncPushTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Binds the scope's providers (again, after reopen()).
  void bindScope(Scope& target);
  db::AppDatabase& database();
  void exec(const QString& sql);
  // The first column of the first row, as text ("NULL" for null, "NO ROW" without one).
  QString queryOne(const QString& sql);

  // A completed sale (unless `status` says otherwise) created at 10:00 + `minute`, with
  // one product line and one cash payment.
  void addSale(const QString& id, int minute, const QString& status = QStringLiteral("completed"),
               const QString& syncStatus = QStringLiteral("pending"));
  QString syncStatusOf(const QString& saleId) {
    return queryOne(QStringLiteral("SELECT sync_status FROM local_sales WHERE id = '%1'").arg(saleId));
  }
  QString serverIdOf(const QString& saleId) {
    return queryOne(QStringLiteral("SELECT server_id FROM local_sales WHERE id = '%1'").arg(saleId));
  }
  QString statusLight(const QString& code) {
    return queryOne(QStringLiteral("SELECT status FROM app_status WHERE code = '%1'").arg(code));
  }
  // Seconds since the epoch of a local time on the fixture's day.
  static qint64 at(int hour, int minute, int second = 0);

  QTemporaryDir dir;
  GrpcTestServer server;
  SaleStore sales{server};
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(11, 0)));
  std::shared_ptr<DrivenConnectivityMonitor> monitor = std::make_shared<DrivenConnectivityMonitor>();
  Journal journal;
  std::shared_ptr<RecordingDteOutbox> dte = std::make_shared<RecordingDteOutbox>();
  Scope scope;
};

}  // namespace morvia::test
