// The inbox poller on a fake clock, and the push layer with a fake platform against the
// gRPC test server: the order of its steps, its log lines and its clean-up.
#include "features/notifications/data/notification_grpc_datasource.h"
#include "features/sync/domain/app_lifecycle.h"
#include "features/notifications/presentation/providers/desktop_notification_service.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/providers/notification_poller.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "features/notifications/presentation/providers/push_notification_service.h"
#include "core/providers/platform_providers.h"
#include "core/utils/host_os.h"
#include "notifications_fixture.h"
#include "platform/future.h"
#include "platform/local_notifications_service.h"

namespace morvia::test {
namespace {

class PollerTest : public NotificationsFixture {
 protected:
  void SetUp() override {
    NotificationsFixture::SetUp();
    // Replaced before a test reads the poller, so that the poller listens to the lifecycle object
    // the tests report to.
    lifecycle = std::make_shared<AppLifecycle>();
    scope.overrideValue(appLifecycleProvider, lifecycle);
    replyInbox({noticeItem("a", "info")}, 1);
    signIn();
    // With the first load finished, each test starts from exactly one list call, and the numbers
    // expected below build on that.
    ASSERT_TRUE(waitUntil([&] { return scope.read(notificationInboxProvider)->state().hasValue(); }));
  }
  size_t listCalls() { return server.callsTo(kListNotifications).size(); }
  // Moves the clock and lets the refreshes it started finish.
  void advance(qint64 ms) {
    clock->advance(ms);
    // The flush comes before the busy check so that a refresh due at the new time has begun; asked
    // too early, the poller would look idle and the wait would end at once.
    flushEvents();
    auto poller = scope.read(notificationPollerProvider);
    waitUntil([&] { return !poller->isBusy(); });
  }
  std::shared_ptr<AppLifecycle> lifecycle;
};

TEST_F(PollerTest, RefreshesEveryFiveMinutesUntilStopped) {
  auto poller = scope.read(notificationPollerProvider);
  poller->start(QStringLiteral("org-1"));
  // One second short of the period of 300 seconds, so the next step of one second pins the moment
  // of the refresh.
  advance(299'000);
  EXPECT_EQ(listCalls(), 1u);
  advance(1'000);
  EXPECT_EQ(listCalls(), 2u);
  advance(300'000);
  EXPECT_EQ(listCalls(), 3u);
  // Starting again restarts the period.
  advance(200'000);
  poller->start();
  // 400 seconds have passed since the last refresh but only 200 since the restart, so no call is
  // due. The 100 seconds that follow complete the new period.
  advance(200'000);
  EXPECT_EQ(listCalls(), 3u);
  advance(100'000);
  EXPECT_EQ(listCalls(), 4u);
  poller->stop();
  EXPECT_FALSE(poller->isStarted());
  // Three whole periods, none of which may bring a call.
  advance(900'000);
  EXPECT_EQ(listCalls(), 4u);
}

TEST_F(PollerTest, OneTimedRefreshAtATime) {
  auto poller = scope.read(notificationPollerProvider);
  // The server takes the call but holds back the answer, which keeps the timed refresh running for
  // the rest of the test.
  server.hold(kListNotifications);
  poller->start();
  // The clock is moved directly because advance() would wait for the poller to become idle, and
  // with the answer held it does not.
  clock->advance(300'000);
  ASSERT_TRUE(waitUntil([&] { return listCalls() == 2u; }));
  EXPECT_TRUE(poller->isBusy());
  // Two more periods pass during the running refresh; they are skipped and not added as further
  // calls.
  clock->advance(600'000);
  flushEvents();
  EXPECT_EQ(listCalls(), 2u);
  poller->stop();
}

TEST_F(PollerTest, InTheBackgroundItWaitsAndComingBackRefreshesAtOnce) {
  auto poller = scope.read(notificationPollerProvider);
  poller->start();
  lifecycle->report(AppLifecycleState::inactive);
  EXPECT_TRUE(poller->isPaused());
  // An hour holds twelve periods, and none of them is made up for later: coming back brings a
  // single refresh.
  advance(3'600'000);
  EXPECT_EQ(listCalls(), 1u);
  // The clock does not move here, so the call that follows comes from the return to the foreground
  // and not from the timer.
  lifecycle->report(AppLifecycleState::resumed);
  ASSERT_TRUE(waitUntil([&] { return listCalls() == 2u && !poller->isBusy(); }));
  advance(1'000);
  EXPECT_EQ(listCalls(), 2u);
  // Stopped, the lifecycle no longer reaches it.
  poller->stop();
  lifecycle->report(AppLifecycleState::resumed);
  flushEvents();
  EXPECT_EQ(listCalls(), 2u);
}

// The service under test runs with real calls for registering tokens, while the platform is faked
// and the inbox refresh, the route opening and the log are recorded in members. Platform steps and
// server steps share one log, `order`, so their sequence can be compared.
class PushTest : public NotificationsFixture {
 protected:
  void SetUp() override {
    NotificationsFixture::SetUp();
    core = std::make_unique<FakePushCore>(&order);
    messaging = std::make_unique<FakePushMessaging>(&order);
    // Longer than the twelve characters the log may show, with a recognisable tail that the tests
    // can look for in it.
    messaging->currentToken = QStringLiteral("tok-1234567890-abcdef");
    recordAndAnswer(kRegisterPushToken, notification::PushTokenResponse());
    recordAndAnswer(kUnregisterPushToken, notification::PushTokenResponse());
    replyInbox({}, 0);
    signIn();
  }
  void TearDown() override {
    // The service holds plain pointers to the fakes and uses the scope's datasource, so it goes
    // first, while these and the server still exist.
    service.reset();
    NotificationsFixture::TearDown();
  }
  PushNotificationService& make() {
    // The lambdas share ownership of the datasource, so it stays valid for as long as the service
    // can call them.
    auto datasource = scope.read(notificationGrpcDatasourceProvider);
    PushNotificationDeps deps;
    deps.registerToken = [datasource](const QString& t) { return datasource->registerPushToken(t); };
    deps.unregisterToken = [datasource](const QString& t) { return datasource->unregisterPushToken(t); };
    deps.refreshInbox = [this] { ++refreshes; };
    deps.openRoute = [this](const QString& route) { opened.append(route); };
    deps.log = [this](const QString& line) { log.append(line); };
    // Errors land in the same list as the ordinary lines, which keeps their order; the second
    // argument is left out.
    deps.logError = [this](const QString& line, const QString&) { log.append(line); };
    // Another call to make() would destroy the service before it, so a reference returned earlier
    // is valid only until then.
    service = std::make_unique<PushNotificationService>(core.get(), messaging.get(), std::move(deps));
    return *service;
  }
  // Waits until the server has seen `count` calls of that path (they arrive on its threads)
  // and its handler has written each down: the server counts a call before its handler
  // runs, and a step written after the test cleared the order would read as a new one.
  void waitForServer(const std::string& path, size_t count) {
    const QString step = QStringLiteral("server ") + QString::fromStdString(path.substr(path.rfind('/') + 1));
    // Both numbers run from the start of the test: seen() is not reset by clear(). After one
    // registration and a clear, waiting for the second therefore means a count of 2, not 1.
    ASSERT_TRUE(waitUntil([&] { return server.callsTo(path).size() >= count && order.seen(step) >= int(count); }));
    flushEvents();
  }
  QStringList steps() { return order.lines(); }
  // The steps with the registration left out (it reaches the server on its own threads,
  // so it may land before or after the steps that follow it) and checked to come after
  // the token was asked for.
  QStringList stepsAroundRegistration() {
    // The server counts a call before its handler records the step, on its own thread.
    EXPECT_TRUE(waitUntil([&] { return steps().contains(QStringLiteral("server RegisterPushToken")); }));
    QStringList lines = steps();
    const auto registered = lines.lastIndexOf(QStringLiteral("server RegisterPushToken"));
    // lastIndexOf gives -1 for a step that is missing, so a registration that did not arrive fails
    // here as long as a token was asked for, and the guard below keeps removeAt away from a
    // negative index.
    EXPECT_GT(registered, lines.lastIndexOf(QStringLiteral("token")));
    if (registered >= 0) lines.removeAt(registered);
    return lines;
  }

  std::unique_ptr<FakePushCore> core;
  std::unique_ptr<FakePushMessaging> messaging;
  std::unique_ptr<PushNotificationService> service;
  QStringList log;
  QStringList opened;
  int refreshes = 0;
};

TEST_F(PushTest, StartRegistersTheTokenAndStopUnregistersThenDeletesIt) {
  auto& push = make();
  await(push.start());
  waitForServer(kRegisterPushToken, 1);
  // The server records the call before it answers, while this line needs the answer to have come
  // back, so it is waited for separately.
  ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("[Push] token registrado en el servidor")); }));
  EXPECT_EQ(stepsAroundRegistration(), (QStringList{"initialize", "requestPermission", "token", "initialMessage"}));
  const auto request = server.callsTo(kRegisterPushToken).front().request<notification::RegisterPushTokenRequest>();
  EXPECT_EQ(request.token(), "tok-1234567890-abcdef");
  EXPECT_EQ(request.platform(), "macos");
  EXPECT_EQ(push.registeredToken(), QStringLiteral("tok-1234567890-abcdef"));
  // The token reaches the log only shortened.
  EXPECT_TRUE(log.contains(QStringLiteral("[Push] token FCM: tok-12345678…")));
  // The shortened token stops after twelve characters, at "tok-12345678", so no part of the tail
  // may appear in any line.
  for (const auto& line : log) EXPECT_FALSE(line.contains(QStringLiteral("abcdef"))) << line.toStdString();
  EXPECT_EQ(log.first(), QStringLiteral("[Push] iniciando en ") + hostOsName());
  EXPECT_TRUE(log.contains(QStringLiteral("[Push] Firebase inicializado")));
  EXPECT_TRUE(log.contains(QStringLiteral("[Push] permiso: authorized")));
  EXPECT_TRUE(log.contains(QStringLiteral("[Push] activo")));

  // Only the steps of the stop are to be compared below; the counts behind waitForServer survive
  // the clearing.
  order.clear();
  push.stop();
  // The token is forgotten as soon as stop() returns, before the server has answered.
  EXPECT_EQ(push.registeredToken(), std::nullopt);
  waitForServer(kUnregisterPushToken, 1);
  ASSERT_TRUE(waitUntil([&] { return steps().size() == 2; }));
  // The server is told first and the platform deletes the token second.
  EXPECT_EQ(steps(), (QStringList{"server UnregisterPushToken", "deleteToken"}));
  EXPECT_EQ(server.callsTo(kUnregisterPushToken).front().request<notification::UnregisterPushTokenRequest>().token(),
            "tok-1234567890-abcdef");
}

TEST_F(PushTest, AnUnregisterTheServerRefusesIsLoggedAndTheTokenIsStillDeleted) {
  auto& push = make();
  await(push.start());
  waitForServer(kRegisterPushToken, 1);
  // The failure takes the place of the recording handler, so this call leaves no step in `order`.
  // That is why the test waits for deleteToken and not through waitForServer.
  server.fail(kUnregisterPushToken, grpc::StatusCode::UNAVAILABLE, "");
  order.clear();
  push.stop();
  ASSERT_TRUE(waitUntil([&] { return steps().contains(QStringLiteral("deleteToken")); }));
  const QString refused = QStringLiteral("[Push] no se pudo quitar el token del servidor: ");
  ASSERT_TRUE(waitUntil([&] { return !log.filter(refused).isEmpty(); }));
  EXPECT_EQ(server.callsTo(kUnregisterPushToken).size(), 1u);
}

TEST_F(PushTest, StartingAgainCleansUpFirstAndInitialisesOnce) {
  auto& push = make();
  await(push.start());
  waitForServer(kRegisterPushToken, 1);
  order.clear();
  messaging->currentToken = QStringLiteral("tok-second");
  // There is no stop() in between: the start itself has to unregister and delete the first token
  // before it asks for the second.
  await(push.start());
  waitForServer(kRegisterPushToken, 2);
  // "initialize" is missing from the expected steps because the first start has already done it,
  // as the count below confirms.
  EXPECT_EQ(stepsAroundRegistration(),
            (QStringList{"server UnregisterPushToken", "deleteToken", "requestPermission", "token", "initialMessage"}));
  EXPECT_EQ(core->initializeCalls, 1);
  EXPECT_EQ(push.registeredToken(), QStringLiteral("tok-second"));
}

TEST_F(PushTest, ARefusedPermissionLeavesItInertAndAStopBeforeAnyTokenCallsNothing) {
  messaging->permission = platform::PushPermission::Denied;
  auto& push = make();
  await(push.start());
  flushEvents();
  EXPECT_EQ(steps(), (QStringList{"initialize", "requestPermission"}));
  EXPECT_TRUE(log.contains(QStringLiteral("[Push] permiso: denied")));
  EXPECT_TRUE(log.contains(QStringLiteral("[Push] permiso denegado: Ajustes del Sistema → Notificaciones")));
  // A token that arrives after the refusal must be ignored: the service was not activated, so it
  // is neither registered nor, on stop, unregistered or deleted.
  Q_EMIT messaging->tokenRefreshed(QStringLiteral("late"));
  push.stop();
  flushEvents();
  EXPECT_TRUE(server.calls().size() <= 1u);  // at most the inbox load of the sign-in
  EXPECT_TRUE(server.callsTo(kRegisterPushToken).empty());
  EXPECT_TRUE(server.callsTo(kUnregisterPushToken).empty());
  EXPECT_FALSE(steps().contains(QStringLiteral("deleteToken")));
}

TEST_F(PushTest, WithoutPushMessagingOnThePlatformTheStartIsLoggedAndNothingRegisters) {
  // The platform reports itself unavailable, so the start ends after the first step, before
  // permission is asked for.
  core->available = false;
  auto& push = make();
  await(push.start());
  flushEvents();
  EXPECT_EQ(steps(), (QStringList{"initialize"}));
  EXPECT_TRUE(log.contains(QStringLiteral("[Push] no se pudo activar: mensajería push no disponible")));
  EXPECT_TRUE(server.callsTo(kRegisterPushToken).empty());

  messaging->currentToken.clear();
  core->available = true;
  // The same service is started again: the failed start does not block a later one, which now gets
  // as far as asking for a token and finds it empty.
  await(push.start());
  flushEvents();
  EXPECT_TRUE(log.contains(QStringLiteral("[Push] FCM no entregó token")));
  EXPECT_EQ(push.registeredToken(), std::nullopt);
}

TEST_F(PushTest, TokenRefreshesMessagesAndOpenedRoutesWhileStarted) {
  messaging->launchMessage = platform::PushMessage{QStringLiteral("m0"), {}, {}, {{QStringLiteral("route"), QStringLiteral("/sii")}}};
  auto& push = make();
  await(push.start());
  waitForServer(kRegisterPushToken, 1);
  // The message that launched the application opens its route during start(), without
  // messageOpened being emitted.
  EXPECT_EQ(opened, QStringList{QStringLiteral("/sii")});

  Q_EMIT messaging->tokenRefreshed(QStringLiteral("tok-new"));
  waitForServer(kRegisterPushToken, 2);
  EXPECT_EQ(push.registeredToken(), QStringLiteral("tok-new"));

  Q_EMIT messaging->messageReceived(platform::PushMessage{});
  EXPECT_EQ(refreshes, 1);
  // One usable route, one empty and one missing altogether. Only the first may open anything; the
  // others are passed over.
  const QVariantMap routes[] = {{{QStringLiteral("route"), QStringLiteral("/stock")}},
                                {{QStringLiteral("route"), QString()}},
                                {}};
  for (const auto& data : routes) Q_EMIT messaging->messageOpened(platform::PushMessage{{}, {}, {}, data});
  EXPECT_EQ(opened, (QStringList{QStringLiteral("/sii"), QStringLiteral("/stock")}));

  push.stop();
  waitForServer(kUnregisterPushToken, 1);
  // The first token to be unregistered is the refreshed one, so the service gives up the token it
  // holds at the time of the stop and not the one it started with.
  EXPECT_EQ(server.callsTo(kUnregisterPushToken).front().request<notification::UnregisterPushTokenRequest>().token(),
            "tok-new");
  // Stopped: the platform's streams no longer reach it.
  Q_EMIT messaging->messageReceived(platform::PushMessage{});
  // A token arriving now must not be taken up, or the service would hold a registration again
  // after it was stopped.
  Q_EMIT messaging->tokenRefreshed(QStringLiteral("tok-after"));
  flushEvents();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(push.registeredToken(), std::nullopt);
}

TEST_F(PushTest, ShortTokens) {
  // 152 characters become the first 12 and an ellipsis. Exactly 12 are still short enough to stay
  // whole, and an empty token stays empty, without the ellipsis.
  EXPECT_EQ(PushNotificationService::shortToken(QString(152, QLatin1Char('x'))), QString(12, QLatin1Char('x')) + QStringLiteral("…"));
  EXPECT_EQ(PushNotificationService::shortToken(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
  EXPECT_EQ(PushNotificationService::shortToken(QString()), QString());
}

// The providers as the application binds them: the platform's services from the registry.
class NotificationServicesWiringTest : public NotificationsFixture {};

// Counts the notices it is asked to show and reports success, so the test needs no real desktop.
class SilentDesktopNotifications : public platform::LocalNotificationsService {
 public:
  Future<bool> show(const QString&, const QString&) override {
    ++shown;
    return readyFuture(true);
  }
  int shown = 0;
};

TEST_F(NotificationServicesWiringTest, ProvidersTakeThePlatformsServicesAndDisposingStopsThem) {
  auto registry = std::make_shared<platform::PlatformRegistry>();
  // The registry is given the services under their names; the test keeps its own pointers so it
  // can emit messages and read counts later.
  auto* core = new FakePushCore(&order);
  auto* messaging = new FakePushMessaging(&order);
  auto* desktop = new SilentDesktopNotifications;
  messaging->currentToken = QStringLiteral("tok-wired");
  registry->registerService(QString::fromLatin1(platform::service::pushCore), core);
  registry->registerService(QString::fromLatin1(platform::service::pushMessaging), messaging);
  registry->registerService(QString::fromLatin1(platform::service::localNotifications), desktop);
  // The registry is replaced before the service providers are read, because they take their
  // platform services from it.
  scope.overrideValue(platformRegistryProvider, registry);
  recordAndAnswer(kRegisterPushToken, notification::PushTokenResponse());
  recordAndAnswer(kUnregisterPushToken, notification::PushTokenResponse());
  replyInbox({}, 0);
  signIn();

  auto push = scope.read(pushNotificationServiceProvider);
  await(push->start());
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kRegisterPushToken).size() == 1; }));
  auto shown = scope.read(desktopNotificationServiceProvider);
  shown->start(QStringLiteral("org-1"));
  EXPECT_TRUE(shown->isStarted());
  // A foreground message refreshes the inbox through the provider. The inbox's own first
  // load is done before counting, so it cannot land after the count and read as two.
  ASSERT_TRUE(waitUntil([&] { return scope.read(notificationInboxProvider)->state().hasValue(); }));
  const auto before = server.callsTo(kListNotifications).size();
  Q_EMIT messaging->messageReceived(platform::PushMessage{});
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kListNotifications).size() == before + 1; }));

  // No stop() is called here: disposing of the provider has to stop the service, which shows in
  // the unregister call reaching the server.
  scope.invalidate(pushNotificationServiceProvider);
  scope.invalidate(desktopNotificationServiceProvider);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kUnregisterPushToken).size() == 1; }));
  // The inbox was answered without notices throughout, so the desktop service was started but had
  // nothing to show.
  EXPECT_EQ(desktop->shown, 0);
}

}  // namespace
}  // namespace morvia::test
