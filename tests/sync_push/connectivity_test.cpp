// Whether the machine has a network: when a result is offline, what the status stream
// passes on, and the truth value every caller reads.
#include "sync_push_fixture.h"

#include "features/sync/domain/connectivity.h"
#include "platform/connectivity_service.h"

namespace morvia::test {
namespace {

TEST(ConnectivityResultTest, OnlyNoneOrNothingIsOffline) {
  struct Case {
    QStringList kinds;
    bool offline;
  };
  // One kind other than "none" is enough to be online, so "wifi" beside "none" is not offline. An
  // empty list names no network and counts as offline.
  for (const auto& c : {Case{{"wifi"}, false}, Case{{"wifi", "none"}, false}, Case{{"none"}, true},
                        Case{{"none", "none"}, true}, Case{{}, true}, Case{{"ethernet", "vpn"}, false}})
    EXPECT_EQ(isOfflineResult(c.kinds), c.offline) << c.kinds.join(',').toStdString();
}

class ConnectivityStatusTest : public ::testing::Test {
 protected:
  // Each test gets its own monitor and builds the status itself, since the order of the check's
  // answer and the reported changes is what is being tested.
  std::shared_ptr<DrivenConnectivityMonitor> monitor = std::make_shared<DrivenConnectivityMonitor>();
};

TEST_F(ConnectivityStatusTest, OnlineUntilTheMonitorAnswersThenItsAnswer) {
  auto status = std::make_shared<ConnectivityStatus>(monitor);
  IsOnlineNotifier online(status);
  EXPECT_TRUE(online.isOnline()) << "not known yet";
  monitor->answerChecks({QStringLiteral("none")});
  // The check's answer arrives asynchronously and has to be waited for; the reported change below
  // takes effect at once.
  ASSERT_TRUE(waitUntil([&] { return !online.isOnline(); }));
  monitor->report({QStringLiteral("wifi"), QStringLiteral("none")});
  EXPECT_TRUE(online.isOnline());
}

TEST_F(ConnectivityStatusTest, AFailedCheckLeavesItOnline) {
  auto status = std::make_shared<ConnectivityStatus>(monitor);
  IsOnlineNotifier online(status);
  monitor->failChecks();
  flushEvents();
  EXPECT_TRUE(online.isOnline());
  // A failed check leaves no result behind, and a missing result reads as online.
  EXPECT_EQ(status->latest(), std::nullopt);
}

TEST_F(ConnectivityStatusTest, RepeatedChangesAreDroppedButTheFirstChangeAlwaysPasses) {
  auto status = std::make_shared<ConnectivityStatus>(monitor);
  QList<ConnectivityResult> seen;
  // Listening starts before the check is answered, so that its answer is seen as the first entry.
  auto subscription = status->stream().listen(nullptr, [&](const ConnectivityResult& r) { seen << r; });
  monitor->answerChecks({QStringLiteral("wifi")});
  flushEvents();
  monitor->report({QStringLiteral("wifi")});  // equal to the check's answer: still passed on
  monitor->report({QStringLiteral("wifi")});
  monitor->report({QStringLiteral("none")});
  monitor->report({QStringLiteral("none")});
  monitor->report({QStringLiteral("wifi")});
  // Six results go in and four come out: the check's "wifi", the first reported "wifi", then
  // "none" and the last "wifi". The second "wifi" and the second "none" each equal the change
  // before them and are dropped.
  EXPECT_EQ(seen, (QList<ConnectivityResult>{{"wifi"}, {"wifi"}, {"none"}, {"wifi"}}));
}

TEST_F(ConnectivityStatusTest, AChangeBeforeTheCheckAnswersWins) {
  auto status = std::make_shared<ConnectivityStatus>(monitor);
  monitor->report({QStringLiteral("none")});
  // This answer arrives after a reported change and is therefore older news; it must not overwrite
  // "none".
  monitor->answerChecks({QStringLiteral("wifi")});
  flushEvents();
  EXPECT_EQ(status->latest(), ConnectivityResult{QStringLiteral("none")});
}

// The program's service tells online from offline only; a service that is offline when
// the status is first read is offline at once.
class TwoStateConnectivity final : public platform::ConnectivityService {
 public:
  bool isOnline() const override { return online_; }
  // The value is stored before the signal goes out, so a receiver that calls `isOnline` sees the
  // new state.
  void set(bool online) {
    online_ = online;
    Q_EMIT onlineChanged(online);
  }

 private:
  bool online_ = false;
};

TEST_F(ConnectivityStatusTest, TheProgramsServiceReadsAsNoneOrOther) {
  // Passed on as a plain pointer, so it is declared first: locals are destroyed in reverse order,
  // and the service then outlives the monitor and the status.
  TwoStateConnectivity service;
  auto status = std::make_shared<ConnectivityStatus>(std::make_shared<PlatformConnectivityMonitor>(&service));
  IsOnlineNotifier online(status);
  // Checked without flushing events, because the service's state must be known as soon as the
  // status is read.
  EXPECT_FALSE(online.isOnline());
  service.set(true);
  EXPECT_TRUE(online.isOnline());
  EXPECT_EQ(status->latest(), ConnectivityResult{QStringLiteral("other")});

  // A null service is allowed: no answer ever comes from it, and the unknown state reads as
  // online.
  auto withoutService = std::make_shared<ConnectivityStatus>(std::make_shared<PlatformConnectivityMonitor>(nullptr));
  IsOnlineNotifier unknown(withoutService);
  flushEvents();
  EXPECT_TRUE(unknown.isOnline()) << "no monitor: not known, so online";
}

}  // namespace
}  // namespace morvia::test
