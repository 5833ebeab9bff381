#pragma once
// The suite's fixture: the auth suite's scope (real preference and database files, the
// gRPC test server) with a signed-in session, a fake clock and the real sync runner.
#include "auth_fixture.h"
#include "core/providers/clock.h"
#include "features/sync_engine/domain/runner/sync_runner.h"
#include "core/security/device_key_store.h"
#include "grpc/sync_pull_messages.h"
#include "platform/future.h"
#include "platform/ready_future.h"

namespace morvia::test {

// The device key kept in memory (the keychain daemon does not run here).
class SyncPullKeyStore final : public DeviceKeyStore {
 public:
  std::optional<QByteArray> key;
  Future<std::optional<QByteArray>> read() override { return readyFuture(key); }
  Future<void> write(const QByteArray& k) override {
    key = k;
    return readyFuture();
  }
};

class SyncPullFixture : public AuthFixture {
 protected:
  static const QString kOrg;

  void SetUp() override;
  SyncRunner& runner();
  // Runs the entity through the runner and gives its outcome.
  SyncOutcome pull(const QString& entity);
  QString watermark(const QString& entity);
  // The lastUpdatedAt texts the server received on `path`, in order.
  template <class Request>
  std::vector<std::string> marksSentTo(const std::string& path) {
    std::vector<std::string> marks;
    for (const auto& call : server.callsTo(path)) marks.push_back(call.request<Request>().last_updated_at());
    return marks;
  }

  std::shared_ptr<SyncPullKeyStore> keys = std::make_shared<SyncPullKeyStore>();
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2026, 2, 10), QTime(9, 0), Qt::UTC));
};

}  // namespace morvia::test

namespace morvia {
// Readable outcomes in failure messages.
inline void PrintTo(const SyncOutcome& o, std::ostream* os) {
  *os << "{applied " << o.applied << ", error " << (o.error ? o.error->toStdString() : std::string("none")) << "}";
}
}  // namespace morvia
