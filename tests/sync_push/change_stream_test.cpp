// The change stream against the loopback test server: what it asks for, what each event
// starts, which tasks are acknowledged, and the reconnection with its growing random
// delays on the fake clock (checked against the bounds of each attempt).
#include "sync_push_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/grpc/clients/sync_service_client.h"
#include "core/grpc/grpc_providers.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/server_answers.h"
#include "core/session/api_clients.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/sync/domain/connectivity.h"
#include "features/sync_engine/data/stores/entity_versions_store.h"
#include "features/sync_engine/data/stream/device_task_dispatcher.h"
#include "features/sync_engine/data/stream/sync_watch_service.h"
#include "features/sync_engine/data/sync_push_bindings.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "platform/future.h"
#include "proto/sync.pb.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTimeZone>

namespace morvia::test {
namespace {

// A pull that notes its runs.
class NotedSyncable final : public Syncable {
 public:
  // The journal is held by reference. The registry in the scope keeps this object, so the journal
  // has to outlive the scope's use of it.
  NotedSyncable(QString entity, Journal& journal) : entity_(std::move(entity)), journal_(journal) {}
  QString entity() const override { return entity_; }
  // The future is ready at once, so the order of the journal follows the order in which pulls
  // start. An entry names both entity and organisation, such as "pull:price_lists@org-1".
  Future<SyncOutcome> pull(const QString& orgId) override {
    journal_.add(QStringLiteral("pull:") + entity_ + QLatin1Char('@') + orgId);
    return readyFuture(SyncOutcome::success(1));
  }

 private:
  QString entity_;
  Journal& journal_;
};

// Carries neither an entity nor a task, which makes it the way to reset the attempt counter
// without starting other work.
sync::SyncEvent heartbeat() {
  sync::SyncEvent event;
  event.mutable_heartbeat()->set_server_time("2026-03-05T14:00:00Z");
  return event;
}

sync::SyncEvent changed(const std::string& entity, int64_t version) {
  sync::SyncEvent event;
  event.mutable_entity_changed()->set_entity(entity);
  event.mutable_entity_changed()->set_version(version);
  return event;
}

// An empty `expiresAt` means that the task does not expire, because the dispatcher reads an empty
// text as "not expired".
sync::SyncEvent task(int64_t id, const std::string& name, const std::string& expiresAt = {}) {
  sync::SyncEvent event;
  event.mutable_task()->set_id(id);
  event.mutable_task()->set_task(name);
  event.mutable_task()->set_expires_at(expiresAt);
  return event;
}

// Registers the overrides for each test but leaves the watch service uncreated until `service()`
// is first called. A test can therefore still replace the stream host or the channel, provided it
// does so before that call. Time moves through the fake clock, while the streams run over a real
// loopback connection; that is why the helpers advance the clock for delays and use `waitUntil`
// for what the server sees.
class ChangeStreamTest : public SyncPushTest {
 protected:
  void SetUp() override {
    SyncPushTest::SetUp();
    SyncRegistry registry;
    // This order matters: the request lists its known versions in registry order.
    for (const char* entity : {"brands", "products", "price_lists"})
      registry.push_back(std::make_shared<NotedSyncable>(QString::fromLatin1(entity), journal));
    scope.overrideValue(syncRegistryProvider, std::make_shared<SyncRegistry>(registry));
    scope.overrideValue(entityEffectsProvider,
                        std::make_shared<EntityEffects>(EntityEffects{
                            {QStringLiteral("notifications"), [this](const QString& orgId) {
                               // The prefix differs from the "pull:" of the syncables, so the
                               // journal shows whether an event started an effect or a pull.
                               journal.add(QStringLiteral("inbox@") + orgId);
                               return readyFuture(true);
                             }}}));
    scope.overrideValue(syncStreamHostProvider, std::make_shared<QString>(QStringLiteral("127.0.0.1")));
    // The map is shared with the scope through its pointer, so handlers added later by
    // `addTaskHandlers` reach the dispatcher without another override.
    handlers = std::make_shared<DeviceTaskHandlers>();
    scope.overrideValue(deviceTaskHandlersProvider, handlers);
    bindSyncPush(scope);
  }
  // "refresh_catalog" counts its runs in `runs`; "broken" fails with `why`.
  void addTaskHandlers(int& runs, const QString& why) {
    (*handlers)[QStringLiteral("refresh_catalog")] = [&runs](const QString&, const QJsonObject&) {
      // The count belongs to the test body and is captured by reference, so no task may run after
      // that body has returned.
      ++runs;
      return readyFuture();
    };
    (*handlers)[QStringLiteral("broken")] = [why](const QString&, const QJsonObject&) {
      return failedFuture<void>(Failure(why));
    };
  }
  // The service is stopped and released before the base fixture takes down what it works with.
  // `watch` is null in tests that call only static functions, hence the check.
  void TearDown() override {
    if (watch) watch->stop();
    watch.reset();
    SyncPushTest::TearDown();
  }
  // Saves the terminal's identity, without which no stream is opened. "dev-1" is the id that the
  // watch request and the acknowledgements are later expected to carry.
  void enrol() {
    DeviceInfoEntity device;
    device.id = QStringLiteral("dev-1");
    device.storeId = QStringLiteral("store-1");
    device.name = QStringLiteral("Caja 1");
    ASSERT_FALSE(failureOf(scope.read(deviceInfoProvider)->save(device)));
  }
  // Reads the provider once and keeps the result, so stop, counter and pending delay all concern
  // the same service throughout a test.
  SyncWatchService& service() {
    if (!watch) watch = scope.read(syncWatchServiceProvider);
    return *watch;
  }
  // Starts and waits until the server holds the stream.
  void connected(int expectedStreams) {
    // `expectedStreams` is a running total, not the number open now: after one failure and one
    // reconnection it is 2. The client must report streaming as well, since the server may see the
    // stream before the client has handled its opening.
    ASSERT_TRUE(waitUntil([&] { return endpoint.streamCount() == expectedStreams && service().isStreaming(); }));
  }
  // Fails the open stream and checks that the reconnection waits within the bounds of
  // the counter it had.
  void failAndExpectDelayFor(int counter) {
    // `counter` is the value before this failure. The failure itself raises it by one, so the next
    // call in a row expects the next range.
    endpoint.end(grpc::Status(grpc::StatusCode::UNAVAILABLE, "caído"));
    ASSERT_TRUE(waitUntil([&] { return service().pendingReconnectMs().has_value(); }));
    // The delay is random, so it can be checked against its bounds but not against an exact value.
    // For counter 1 it must lie from 2000 to 4000 ms.
    const auto [low, high] = SyncWatchService::backoffRange(counter);
    EXPECT_GE(*service().pendingReconnectMs(), low);
    EXPECT_LE(*service().pendingReconnectMs(), high);
  }
  void reconnect(int expectedStreams) {
    // Advancing by exactly the pending delay makes the timer due. The attempt it starts still
    // needs real time to reach the server, so `connected` waits for it.
    clock->advance(*service().pendingReconnectMs());
    connected(expectedStreams);
  }

  // The server is a member of the base fixture and so is constructed before this endpoint, which
  // needs it.
  WatchEndpoint endpoint{server};
  std::shared_ptr<DeviceTaskHandlers> handlers;
  std::shared_ptr<SyncWatchService> watch;
};

TEST_F(ChangeStreamTest, TheBackoffCeilingDoublesFrom2To10Seconds) {
  // The ceiling starts at 2000 ms and doubles up to 10000, and the floor is half the ceiling.
  // Counter 2 gives 4000 to 8000; counter 3 would give 16000, so the cap applies and the range
  // becomes 5000 to 10000.
  const std::pair<qint64, qint64> expected[] = {{1000, 2000}, {2000, 4000}, {4000, 8000}, {5000, 10000}, {5000, 10000}};
  for (int n = 0; n < 5; ++n) EXPECT_EQ(SyncWatchService::backoffRange(n), expected[n]) << n;
  EXPECT_EQ(SyncWatchService::backoffRange(20), (std::pair<qint64, qint64>{5000, 10000}));
  // Doubling 500 times would overflow 64 bits, so the cap has to hold for a counter of any such
  // size, as after a long outage.
  EXPECT_EQ(SyncWatchService::backoffRange(500), (std::pair<qint64, qint64>{5000, 10000}));
}

TEST_F(ChangeStreamTest, AnEmptySyncHostSwitchesTheStreamOff) {
  // Must come before the first `service()` call, which creates the service from the providers.
  scope.overrideValue(syncStreamHostProvider, std::make_shared<QString>());
  // The terminal is enrolled so that a missing device cannot be the reason why no stream opens.
  enrol();
  service().start(QStringLiteral("org-1"));
  flushEvents();
  EXPECT_EQ(endpoint.streamCount(), 0);
  // Switched off differs from failing: no attempt waits and no timer is left on the clock, whereas
  // a missing enrolment would schedule a retry.
  EXPECT_EQ(service().pendingReconnectMs(), std::nullopt);
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(ChangeStreamTest, TheRequestListsTheStoredVersionsInRegistryOrderThenTheEffects) {
  enrol();
  auto versions = scope.read(entityVersionsStoreProvider);
  // The effect's version is written before that of the registry entity, so the order checked below
  // cannot come from the order of writing.
  versions->write(QStringLiteral("notifications"), QStringLiteral("org-1"), 3);
  versions->write(QStringLiteral("products"), QStringLiteral("org-1"), 40);
  versions->write(QStringLiteral("brands"), QStringLiteral("org-2"), 8);  // another organisation
  service().start(QStringLiteral("org-1"));
  connected(1);
  const auto request = server.callsTo(WatchEndpoint::kWatchPath).at(0).request<sync::WatchChangesRequest>();
  EXPECT_EQ(request.device_id(), "dev-1");
  // "brands" has a version for the other organisation alone and "price_lists" has none. Both are
  // left out of the request rather than sent with version 0.
  ASSERT_EQ(request.known_versions_size(), 2);
  EXPECT_EQ(request.known_versions(0).entity(), "products");
  EXPECT_EQ(request.known_versions(0).version(), 40);
  EXPECT_EQ(request.known_versions(1).entity(), "notifications");
  EXPECT_EQ(request.known_versions(1).version(), 3);
}

TEST_F(ChangeStreamTest, AnUnenrolledTerminalRetriesWithGrowingDelaysUntilItIsEnrolled) {
  service().start(QStringLiteral("org-1"));
  // Seven rounds take the counter from 0 to 6, past the point where the range stops growing: from
  // counter 3 on it stays at 5000 to 10000 ms.
  for (int attempt = 0; attempt < 7; ++attempt) {
    ASSERT_TRUE(waitUntil([&] { return service().pendingReconnectMs().has_value(); })) << attempt;
    const auto [low, high] = SyncWatchService::backoffRange(attempt);
    EXPECT_GE(*service().pendingReconnectMs(), low) << attempt;
    EXPECT_LE(*service().pendingReconnectMs(), high) << attempt;
    clock->advance(*service().pendingReconnectMs());
  }
  // The attempts ended before a call was made: without a device the server sees no stream at all.
  EXPECT_EQ(endpoint.streamCount(), 0);
  enrol();
  // Enrolling does not replace the pending wait. The next attempt to come due reads the device
  // again and then opens the stream.
  ASSERT_TRUE(waitUntil([&] { return service().pendingReconnectMs().has_value(); }));
  clock->advance(*service().pendingReconnectMs());
  connected(1);
}

TEST_F(ChangeStreamTest, EveryEventResetsTheCounterAndACleanEndReconnects) {
  enrol();
  service().start(QStringLiteral("org-1"));
  connected(1);
  // Opening a stream does not reset the counter, so each failure still meets a longer range.
  // Stream 1 is already open, so round n reconnects as stream n + 2 and the loop ends with six
  // streams.
  for (int n = 0; n < 5; ++n) {
    failAndExpectDelayFor(n);
    reconnect(n + 2);
  }
  EXPECT_EQ(service().attemptCounter(), 5);
  // One event is enough for the reset, even a heartbeat that starts nothing.
  endpoint.send(heartbeat());
  ASSERT_TRUE(waitUntil([&] { return service().attemptCounter() == 0; }));
  failAndExpectDelayFor(0);
  reconnect(7);

  // The server closes the stream cleanly: reconnect after the delay of the counter.
  endpoint.end(grpc::Status::OK);
  ASSERT_TRUE(waitUntil([&] { return service().pendingReconnectMs().has_value(); }));
  // The failure just before raised the counter from 0 to 1, and stream 7 brought no event. A clean
  // end therefore waits 2000 to 4000 ms, by the same rule as a failure.
  EXPECT_LE(*service().pendingReconnectMs(), SyncWatchService::backoffRange(1).second);
  EXPECT_GE(*service().pendingReconnectMs(), SyncWatchService::backoffRange(1).first);
  reconnect(8);
}

// The status icon says "sin conexión" as soon as the server stops answering (a refused
// call fails within the second), and OK again once a new stream has stayed open.
TEST_F(ChangeStreamTest, TheServerCountsAsReachableWhileTheStreamHolds) {
  auto reachability = scope.read(serverReachabilityProvider);
  enrol();
  service().start(QStringLiteral("org-1"));
  connected(1);
  // An open stream counts as proof after it has held for this long on the fake clock, so the time
  // must pass before the check.
  clock->advance(SyncWatchService::kSettledMs);
  EXPECT_TRUE(reachability->isReachable());
  failAndExpectDelayFor(0);
  EXPECT_FALSE(reachability->isReachable()) << "told at once, not after the next attempt";
  reconnect(2);
  EXPECT_FALSE(reachability->isReachable()) << "a stream that may still be refused proves nothing yet";
  clock->advance(SyncWatchService::kSettledMs);
  EXPECT_TRUE(reachability->isReachable());
  failAndExpectDelayFor(1);  // a quiet stream is no event: the counter goes on
  service().stop();
  EXPECT_TRUE(reachability->isReachable()) << "without a stream nothing is known against the server";
}

// A real outage: the loopback server stops and starts again on its port. The icon says
// "sin conexión" as soon as the stream fails; the attempts against the server that is
// down never wait beyond the cap; the first call the server answers once it is back
// (a page loading, the outbox) brings the waiting attempt forward to the first step.
TEST_F(ChangeStreamTest, TheStreamIsBackWithinSecondsOfTheServersReturn) {
  // A fresh connection for every attempt (the program renews one after 10 s): gRPC's own
  // wait between attempts to connect runs on real time and plays no part here.
  scope.overrideValue(syncChannelProvider, server.channel(clock, 0));
  // Counts the calls that the server has answered; the difference across one call is checked
  // further down.
  const auto answers = scope.read(serverAnswersProvider);
  auto reachability = scope.read(serverReachabilityProvider);
  enrol();
  service().start(QStringLiteral("org-1"));
  connected(1);
  clock->advance(SyncWatchService::kSettledMs);
  ASSERT_TRUE(reachability->isReachable());

  // Ends the open stream from the server's side, so the first wait in the loop below belongs to
  // counter 0.
  server.stop();
  ASSERT_TRUE(waitUntil([&] { return !reachability->isReachable(); })) << "told when the stream fails";
  // Each round fires one attempt against the stopped server, and its failure arms the next wait.
  // After eight rounds the counter stands at 8.
  for (int n = 0; n < 8; ++n) {
    ASSERT_TRUE(waitUntil([&] { return service().pendingReconnectMs().has_value(); })) << n;
    EXPECT_LE(*service().pendingReconnectMs(), SyncWatchService::kMaxDelayMs) << n;
    clock->advance(*service().pendingReconnectMs());
  }
  ASSERT_TRUE(waitUntil([&] { return service().pendingReconnectMs().has_value(); }));
  EXPECT_FALSE(reachability->isReachable());
  // The lower bound for counter 8 is 5000 ms, above the 2000 ms ceiling of the first step. This
  // gap is what lets the later check show that the wait was shortened.
  EXPECT_GE(*service().pendingReconnectMs(), SyncWatchService::backoffRange(8).first) << "the backoff grew";

  server.start();
  // Read after the restart and just before the call, so that exactly one answer lies between the
  // two readings.
  const qint64 answeredBefore = answers->answered();
  sync::AckTaskRequest ack;
  ack.set_device_id("dev-1");
  ack.set_task_id(1);
  // Any call on any channel will do: here one on the main channel.
  const auto clients = scope.read(apiClientsProvider);
  ASSERT_FALSE(failureOf(mappedCall(clients->make<SyncServiceClient>().ackTask(ack), &keepCallFailure)));
  EXPECT_EQ(answers->answered(), answeredBefore + 1);
  ASSERT_TRUE(service().pendingReconnectMs().has_value());
  EXPECT_LE(*service().pendingReconnectMs(), SyncWatchService::backoffRange(0).second) << "brought forward";
  // Being brought forward restarts the backoff as if after one failure: the delay is drawn for
  // counter 0 and the counter then stands at 1.
  EXPECT_EQ(service().attemptCounter(), 1);
  // The second stream overall: the eight attempts made during the outage never reached the server
  // and are not counted.
  reconnect(2);
  clock->advance(SyncWatchService::kSettledMs);
  EXPECT_TRUE(reachability->isReachable());
}

TEST_F(ChangeStreamTest, StopCancelsAPendingReconnectionForGood) {
  enrol();
  service().start(QStringLiteral("org-1"));
  connected(1);
  failAndExpectDelayFor(0);
  service().stop();
  EXPECT_EQ(service().pendingReconnectMs(), std::nullopt);
  // Far beyond the longest delay, so a timer that had survived the stop would have fired by now
  // and opened a second stream.
  clock->advance(10 * SyncWatchService::kMaxDelayMs);
  flushEvents();
  EXPECT_EQ(endpoint.streamCount(), 1);
}

TEST_F(ChangeStreamTest, EntityChangesStartTheirPullAndStoreTheVersion) {
  enrol();
  service().start(QStringLiteral("org-1"));
  connected(1);
  endpoint.send(changed("price_lists", 9));
  endpoint.send(changed("notifications", 4));
  // Belongs neither to the registry nor to the effects, so it must leave no entry in the journal.
  endpoint.send(changed("unknown_entity", 2));
  auto versions = scope.read(entityVersionsStoreProvider);
  // `readAll` returns the entities that have a stored version, so a size of 2 means that both
  // events have been recorded.
  ASSERT_TRUE(waitUntil([&] {
    return versions->readAll({QStringLiteral("price_lists"), QStringLiteral("notifications")},
                             QStringLiteral("org-1"))
               .size() == 2;
  }));
  EXPECT_EQ(journal.entries(), (QStringList{"pull:price_lists@org-1", "inbox@org-1"}));
  // The stored number is the 9 from the event, not the count of 1 that the pull reports as its
  // outcome.
  EXPECT_EQ(versions->readAll({QStringLiteral("price_lists")}, QStringLiteral("org-1")).at(0).second, 9);
}

TEST_F(ChangeStreamTest, OnlyDoneAndDuplicateTasksAreAcknowledged) {
  enrol();
  int runs = 0;
  addTaskHandlers(runs, QStringLiteral("no"));
  service().start(QStringLiteral("org-1"));
  connected(1);
  endpoint.send(task(1, "refresh_catalog"));
  // The first acknowledgement is awaited before the rest is sent, so that task 1 is known as done
  // when its duplicate arrives.
  ASSERT_TRUE(waitUntil([&] { return endpoint.acknowledged().size() == 1; }));
  endpoint.send(task(2, "unknown_task"));
  endpoint.send(task(3, "broken"));
  endpoint.send(task(1, "refresh_catalog"));                          // a duplicate
  // Expiry is decided before the check for duplicates: this one gets no acknowledgement even
  // though task 1 was done.
  endpoint.send(task(1, "refresh_catalog", "2026-03-01T00:00:00Z"));  // expired, though done before
  ASSERT_TRUE(waitUntil([&] { return endpoint.acknowledged().size() == 2; }));
  // Gives an acknowledgement too many the chance to arrive before the exact list is compared. Of
  // the two entries, one comes from the run and one from the duplicate.
  flushEvents();
  EXPECT_EQ(endpoint.acknowledged(), (std::vector<long long>{1, 1}));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(server.callsTo(WatchEndpoint::kAckPath).at(0).request<sync::AckTaskRequest>().device_id(), "dev-1");
}

TEST_F(ChangeStreamTest, AFailedAcknowledgementIsLoggedAndTheTaskAcknowledgedWhenItComesAgain) {
  enrol();
  int runs = 0;
  addTaskHandlers(runs, QStringLiteral("sin espacio"));
  // Just the acknowledgement fails; the handler's own work for task 7 succeeds. This separates
  // "done" from "acknowledged".
  server.fail(WatchEndpoint::kAckPath, grpc::StatusCode::UNAVAILABLE, "caído");
  service().start(QStringLiteral("org-1"));
  connected(1);
  endpoint.send(task(7, "refresh_catalog"));
  endpoint.send(task(8, "broken"));
  // Reads the log anew on each call, because the entries are written while the test is waiting.
  const auto logged = [] {
    AppLogger::drain();
    return await(AppLogger::readAll());
  };
  ASSERT_TRUE(waitUntil([&] { return logged().contains(QStringLiteral("[Sync] tarea 7 del servidor")); }));
  EXPECT_TRUE(logged().contains(QStringLiteral("[Sync] tarea 7 del servidor: caído")))
      << logged().toStdString();
  // A task whose own work failed is not acknowledged, but says why in the log.
  ASSERT_TRUE(waitUntil([&] { return logged().contains(QStringLiteral("[Sync] tarea 8 del servidor: sin espacio")); }));

  // The server sends the task again; done once, it is only acknowledged now.
  sync::AckTaskResponse ok;
  ok.set_ok(true);
  // Takes the place of the failure set above, so the next acknowledgement succeeds.
  server.reply(WatchEndpoint::kAckPath, ok);
  endpoint.send(task(7, "refresh_catalog"));
  // Two calls in total: the failed one and the one after the task was sent again.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(WatchEndpoint::kAckPath).size() == 2; }));
  flushEvents();
  for (const auto& call : server.callsTo(WatchEndpoint::kAckPath))
    EXPECT_EQ(call.request<sync::AckTaskRequest>().task_id(), 7) << "the broken task is never acknowledged";
  // Task 7 was remembered as done although its acknowledgement failed, so the second delivery did
  // not run the handler again.
  EXPECT_EQ(runs, 1);
}

TEST_F(ChangeStreamTest, TheDispatcherReadsExpiryAndPayloadLeniently) {
  // A fixed noon in UTC, passed in as an argument, so the result does not depend on the real date.
  const QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
  struct ExpiryCase {
    const char* text;
    bool expired;
  };
  // Empty or unreadable text counts as not expired, and so does a time equal to now. Offsets are
  // honoured: 09:30 at -03:00 is 12:30 UTC and still valid, while 08:30 at -03:00 is 11:30 UTC and
  // expired.
  for (const auto& c : {ExpiryCase{"", false}, ExpiryCase{"mañana", false}, ExpiryCase{"2026-03-05T11:59:59Z", true},
                        ExpiryCase{"2026-03-05T12:00:00Z", false}, ExpiryCase{"2026-03-05T09:30:00-03:00", false},
                        ExpiryCase{"2026-03-05T08:30:00-03:00", true}})
    EXPECT_EQ(DeviceTaskDispatcher::isExpired(QString::fromUtf8(c.text), now), c.expired) << c.text;

  // Input that is not a JSON object gives an empty object instead of a failure, so a handler can
  // be called with it all the same.
  EXPECT_TRUE(DeviceTaskDispatcher::payloadOf(QString()).isEmpty());
  EXPECT_TRUE(DeviceTaskDispatcher::payloadOf(QStringLiteral("[1, 2]")).isEmpty()) << "a list is no map";
  EXPECT_TRUE(DeviceTaskDispatcher::payloadOf(QStringLiteral("{no json")).isEmpty());
  EXPECT_EQ(DeviceTaskDispatcher::payloadOf(QStringLiteral("{\"store\": \"s-1\"}")).value("store").toString(), "s-1");
}

}  // namespace
}  // namespace morvia::test
