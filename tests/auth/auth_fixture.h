#pragma once
// The suite's fixture: a scope wired to a real preference file, a real database file
// in a temporary folder and the gRPC test server; the platform's device information
// and the sync engine's runner are small stand-ins.
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/device/domain/entity_sync_runner.h"
#include "fake_secure_storage.h"
#include "grpc/grpc_test_server.h"
#include "platform/device_info_service.h"
#include "platform/future.h"
#include "platform/preferences_service.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QFuture>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace morvia::db {
class AppDatabase;
}

namespace morvia::test {

// The machine's identity as the platform reports it.
class FakeDeviceInfo final : public platform::DeviceInfoService {
 public:
  QString guid;
  QString systemGuid() const override { return guid; }
  QString computerName() const override { return QStringLiteral("caja-test"); }
  QString osName() const override { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); }
  QString osVersion() const override { return QStringLiteral("12"); }
};

// Records every pull asked of the sync engine.
class RecordingSyncRunner final : public EntitySyncRunner {
 public:
  struct Run {
    QString entity;
    QString orgId;
  };
  std::vector<Run> runs;
  std::function<void(const Run&)> onRun;
  Future<void> runEntity(const QString& entity, const QString& orgId) override;
};

// How a future ended.
template <class T>
struct Settled {
  std::optional<T> value;
  std::optional<Failure> failure;
};
template <>
struct Settled<void> {
  bool ok = false;
  std::optional<Failure> failure;
};

template <class T>
Settled<T> settle(QFuture<T> future) {
  EXPECT_TRUE(waitUntil([&] { return future.isFinished(); })) << "the future never finished";
  Settled<T> out;
  try {
    if constexpr (std::is_void_v<T>) {
      future.waitForFinished();
      out.ok = true;
    } else {
      out.value = future.result();
    }
  } catch (...) {
    out.failure = Failure::from(std::current_exception());
  }
  return out;
}

class AuthFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  db::AppDatabase& database();
  // Runs statements in one write on the database worker (tables announced to watchers).
  void exec(const QString& sql);
  // The first column of the first row, as text ("NULL" for null).
  QString queryOne(const QString& sql);
  qint64 count(const QString& table);
  // Stores a signed-in session in the session store.
  void storeSession(const QString& orgId, const QStringList& storeIds = {});

  QTemporaryDir dir;
  GrpcTestServer server;
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  std::shared_ptr<FakeDeviceInfo> deviceInfo = std::make_shared<FakeDeviceInfo>();
  std::shared_ptr<RecordingSyncRunner> syncRunner = std::make_shared<RecordingSyncRunner>();
  // The platform's keychain, in memory; `keychain->noService()` takes it away.
  std::shared_ptr<FakeSecureStorage> keychain = std::make_shared<FakeSecureStorage>();
  Scope scope;
};

}  // namespace morvia::test
