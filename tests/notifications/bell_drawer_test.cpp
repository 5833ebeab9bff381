// The bell and the drawer as real widgets under the offscreen platform, with the inbox
// talking to the gRPC test server.
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/widgets/notification_bell.h"
#include "features/notifications/presentation/widgets/notification_shell_parts.h"
#include "features/notifications/presentation/widgets/notifications_drawer.h"
#include "core/widgets/snack_bar.h"
#include "notifications_pages_fixture.h"

#include <QtCore/QVariantAnimation>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cmath>
#include <numbers>

namespace morvia::test {
namespace {

// Feeds a scripted inbox to a bell and its drawer and checks what they show after real clicks and
// key presses. Most cases script the listing, sign in, host the bell, wait for the first value and
// then open the drawer, which makes the inbox list a second time. The number of recorded listings
// is therefore the clock of several tests: 1 after the start, 2 after opening, 3 after a reload. A
// reply has to be scripted before the step that sends the call it answers. The bell, the panel and
// the drawer share one inbox through the scope, so a change made in the drawer shows on the badge.
class BellDrawerTest : public NotificationsPagesFixture {
 protected:
  void SetUp() override {
    NotificationsPagesFixture::SetUp();
    // The closure reads the field each time it is called, so a test can set reducedMotion after
    // SetUp and before it hosts the bell.
    scope.overrideValue(motionPreferenceProvider,
                        std::make_shared<MotionPreference>(MotionPreference{[this] { return reducedMotion; }}));
  }
  std::shared_ptr<NotificationInboxNotifier> inbox() { return scope.read(notificationInboxProvider); }
  std::shared_ptr<NotificationsPanel> panel() { return scope.read(notificationsPanelProvider); }
  void waitForInbox() {
    // An error ends the wait as well as a value, which lets the failing cases use this helper. An
    // ASSERT leaves only this function, so after a timeout the calling test still goes on.
    ASSERT_TRUE(waitUntil([&] { return inbox()->state().hasValue() || inbox()->state().hasError(); }));
    flushEvents();
  }
  // A frame of that width with the bell in it, set as the root frame.
  NotificationBell* hostBell(int width = 1280, int height = 720) {
    // The cast is unchecked: the factory has to build a NotificationBell.
    auto* bell = static_cast<NotificationBell*>(makeNotificationBell(scope, nullptr));
    QWidget* window = host(bell, width, height);
    panel()->setRootFrame(window);
    return bell;
  }
  // The count is cumulative over a test. Compare it with a fixed total or with a count taken just
  // before the step under test.
  size_t listCalls() { return server.callsTo(kListNotifications).size(); }
  // Clicks and flushes once, without waiting for the listing that opening causes. Callers check
  // the result for null and then wait for the call count themselves.
  NotificationsDrawer* openDrawer(NotificationBell* bell) {
    QTest::mouseClick(bell, Qt::LeftButton);
    flushEvents();
    return panel()->drawer();
  }
  // Signs in, hosts the bell and opens the drawer once the inbox has listed again for it.
  std::pair<NotificationBell*, NotificationsDrawer*> signedInDrawer() {
    signIn();
    auto* bell = hostBell();
    waitForInbox();
    auto* drawer = openDrawer(bell);
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. Callers therefore check the drawer again before using it.
    EXPECT_NE(drawer, nullptr);
    // One listing for the start and one for the opening make 2. A listing made before this helper
    // runs would break the sum.
    EXPECT_TRUE(waitUntil([&] { return listCalls() == 2; }));
    flushEvents();
    return {bell, drawer};
  }

  bool reducedMotion = false;
};

TEST_F(BellDrawerTest, TooltipsAndTheShakeCurve) {
  // Zero gives the plain name instead of a count, and 1 has its own singular.
  EXPECT_EQ(NotificationBell::tooltipFor(0), QStringLiteral("Notificaciones"));
  EXPECT_EQ(NotificationBell::tooltipFor(1), QStringLiteral("1 aviso"));
  EXPECT_EQ(NotificationBell::tooltipFor(3), QStringLiteral("3 avisos"));
  // The thousands separator is the Spanish point and already applies to four digits: 1200 gives
  // "1.200", while 120 stays as it is.
  EXPECT_EQ(NotificationBell::tooltipFor(1200), QStringLiteral("1.200 avisos"));
  EXPECT_EQ(NotificationBell::tooltipFor(120), QStringLiteral("120 avisos"));
  // The range runs past a full turn on both sides of zero (2π is about 6.28, 4π about 12.57), so
  // the approximation has to bring its argument back into range and not just fit one period.
  for (double x = -7; x <= 14; x += 0.05) EXPECT_NEAR(NotificationBell::fastSin(x), std::sin(x), 0.002) << x;
  // The curve starts and ends at zero, so the bell doesn't jump when the animation begins or
  // stops. The end is only near zero, as it comes out of floating-point arithmetic.
  EXPECT_DOUBLE_EQ(NotificationBell::shakeAngle(0), 0);
  EXPECT_NEAR(NotificationBell::shakeAngle(1), 0, 1e-12);
  double peak = 0;
  // Samples the curve in steps of 0.001 and keeps the largest swing to either side. The two bounds
  // below keep the shake visible but small.
  for (double t = 0; t <= 1; t += 0.001) peak = std::max(peak, std::abs(NotificationBell::shakeAngle(t)));
  EXPECT_LT(peak, 0.32);
  EXPECT_GT(peak, 0.2);
}

TEST_F(BellDrawerTest, TheBadgeShowsTheServersCount) {
  std::vector<notification::NotificationItem> items;
  for (int i = 0; i < 50; ++i) items.push_back(noticeItem("n" + std::to_string(i), "warning"));
  items.push_back(noticeItem("bad", "error"));
  // The count of 120 is larger than the 51 items sent, so a badge that counted the list would show
  // the wrong number.
  replyInbox(items, 120, "critical");
  signIn();
  auto* bell = hostBell();
  waitForInbox();
  EXPECT_TRUE(bell->showsBadge());
  EXPECT_EQ(bell->badgeText(), QStringLiteral("99+")) << "beyond 99 the badge keeps its size";
  EXPECT_EQ(bell->toolTip(), QStringLiteral("120 avisos"));

  auto* drawer = openDrawer(bell);
  ASSERT_NE(drawer, nullptr);
  waitUntil([&] { return listCalls() == 2; });
  flushEvents();
  // The drawer has room for the full number, so the cut to "99+" applies to the badge alone.
  EXPECT_EQ(drawer->unreadLabel()->text(), QStringLiteral("120 sin leer"));
  // 51 items were sent and 50 tiles are expected, while the unread count stays the server's 120.
  EXPECT_EQ(drawer->tiles().size(), 50);
  EXPECT_TRUE(drawer->markAllButton()->isVisibleTo(drawer));
}

TEST_F(BellDrawerTest, LongTitlesAndBodiesShowTheirFirstLinesOnly) {
  // The title has 5000 letters without a space, so wrapping only between words would never break
  // it.
  auto item = noticeItem("long", "warning", std::string(5000, 'x') + " fin");
  item.set_body(std::string(200000, 'y'));
  replyInbox({item, noticeItem("short", "info", "Stock bajo")}, 99);
  signIn();
  auto* bell = hostBell();
  waitForInbox();
  // 99 is the largest count written out in full; the badge test above covers the "99+" side.
  EXPECT_EQ(bell->badgeText(), QStringLiteral("99"));
  auto* drawer = openDrawer(bell);
  ASSERT_NE(drawer, nullptr);
  ASSERT_TRUE(waitUntil([&] { return listCalls() == 2; }));
  flushEvents();
  ASSERT_EQ(drawer->tiles().size(), 2);
  const NotificationTile* tile = drawer->tiles()[0];
  // The label holds text already broken into lines, so its line breaks plus one give the number of
  // lines shown.
  EXPECT_LE(tile->titleLabel()->text().count(QLatin1Char('\n')) + 1, NotificationTile::kTitleLines);
  // U+2026 is the ellipsis: the cut has to be visible to the reader.
  EXPECT_TRUE(tile->titleLabel()->text().endsWith(QChar(0x2026)));
  EXPECT_LE(tile->bodyLabel()->text().count(QLatin1Char('\n')) + 1, NotificationTile::kBodyLines);
  EXPECT_LT(tile->height(), 200) << "a few lines, not the whole text";
  // A title that fits passes through unchanged, without an ellipsis.
  EXPECT_EQ(drawer->tiles()[1]->titleLabel()->text(), QStringLiteral("Stock bajo"));
}

TEST_F(BellDrawerTest, OnlyANewUnreadNoticeAfterTheFirstValueShakesTheBell) {
  replyInbox({noticeItem("a", "info")}, 1);
  signIn();
  auto* bell = hostBell();
  waitForInbox();
  EXPECT_EQ(bell->shakesStarted(), 0);  // what is there at start never shakes it
  EXPECT_EQ(bell->toolTip(), QStringLiteral("1 aviso"));

  replyInbox({noticeItem("a", "info"), noticeItem("b", "warning")}, 2, "warning");
  // The refresh is awaited so that the new list is in the state before the bell is examined.
  await(inbox()->refresh());
  flushEvents();
  EXPECT_EQ(bell->shakesStarted(), 1);
  // This is read right after the flush, while the shake is still under way. A much shorter
  // kShakeMs could let it end before the check.
  EXPECT_EQ(bell->shake()->state(), QAbstractAnimation::Running);
  EXPECT_EQ(bell->shake()->duration(), NotificationBell::kShakeMs);

  // Only removing notices, or marking one read, does not shake it.
  replyInbox({noticeItem("b", "warning")}, 1, "warning");
  await(inbox()->refresh());
  // The last argument is the time of reading, which turns the same notice "b" into a read one and
  // brings the count to 0.
  replyInbox({noticeItem("b", "warning", "Aviso", "", "2026-03-02T10:00:00Z")}, 0);
  await(inbox()->refresh());
  flushEvents();
  // The counter never goes down, so a value still at 1 shows that neither refresh started another
  // shake.
  EXPECT_EQ(bell->shakesStarted(), 1);
  EXPECT_FALSE(bell->showsBadge());
  EXPECT_EQ(bell->toolTip(), QStringLiteral("Notificaciones"));

  // A notice that was read and comes back unread counts as new.
  replyInbox({noticeItem("b", "warning")}, 1, "warning");
  // "b" was in the previous list too, but as read. Comparing ids alone would miss it; the
  // comparison has to be between unread notices.
  await(inbox()->refresh());
  flushEvents();
  EXPECT_EQ(bell->shakesStarted(), 2);
}

TEST_F(BellDrawerTest, WithReducedMotionTheBellNeverShakes) {
  reducedMotion = true;
  // This empty list is the first value. Without it the notice below would itself be the first
  // value and would not shake the bell whatever the preference.
  replyInbox({}, 0);
  signIn();
  auto* bell = hostBell();
  waitForInbox();
  replyInbox({noticeItem("a", "critical")}, 1, "critical");
  await(inbox()->refresh());
  flushEvents();
  // Only the movement is left out: the badge still follows the new count.
  EXPECT_TRUE(bell->showsBadge());
  EXPECT_EQ(bell->shakesStarted(), 0);
  EXPECT_NE(bell->shake()->state(), QAbstractAnimation::Running);
}

TEST_F(BellDrawerTest, TheDrawerIsAsWideAsTheWindowUpTo420AndOpensOnce) {
  // The width is the smaller of the window's and 420: 1280 gives 420, 380 gives 380.
  EXPECT_EQ(NotificationsPanel::widthFor(1280), 420);
  EXPECT_EQ(NotificationsPanel::widthFor(380), 380);
  replyInbox({}, 0);
  signIn();
  for (const auto& [width, expected] : {std::pair{1280, 420}, std::pair{380, 380}}) {
    SCOPED_TRACE(width);
    auto* bell = hostBell(width, 700);
    waitForInbox();
    // Both rounds share one scope and one server, so the second starts with listings already
    // counted. Taking the count here makes the check relative to this round.
    const auto before = listCalls();
    auto* drawer = openDrawer(bell);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(panel()->overlay()->panel()->width(), expected);
    ASSERT_TRUE(waitUntil([&] { return listCalls() == before + 1; }));
    // Open already: the bell does nothing more.
    panel()->open();
    // Emits the signal directly, so the bell's handler runs without a mouse event having to reach
    // the bell.
    Q_EMIT bell->clicked();
    flushEvents();
    // A second opening would show up either as an extra listing or as a second overlay.
    EXPECT_EQ(listCalls(), before + 1);
    EXPECT_EQ(ModalOverlay::openOverlays().size(), 1);
    // The round has to end with the panel closed: an open panel ignores a further open, and the
    // next width would not be tried.
    QTest::mouseClick(drawer->closeButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_FALSE(panel()->isOpen());
  }
}

TEST_F(BellDrawerTest, TheDrawersEmptyAndFailedViews) {
  server.fail(kListNotifications, grpc::StatusCode::UNAVAILABLE, "caído");
  signIn();
  auto* bell = hostBell();
  waitForInbox();
  EXPECT_FALSE(bell->showsBadge());
  auto* drawer = openDrawer(bell);
  ASSERT_NE(drawer, nullptr);
  flushEvents();
  EXPECT_EQ(drawer->shown(), NotificationsDrawer::Shown::failed);
  EXPECT_EQ(drawer->emptyTitle()->text(), QStringLiteral("No se pudieron cargar los avisos."));
  // With no list there is no count to show and nothing to mark, so both controls are hidden and
  // not merely empty.
  EXPECT_FALSE(drawer->unreadLabel()->isVisibleTo(drawer));
  EXPECT_FALSE(drawer->markAllButton()->isVisibleTo(drawer));

  // Pull to refresh (F5) brings the inbox once the server answers.
  replyInbox({}, 0);
  // The new reply replaces the scripted failure, so it has to be in place before the key press
  // sends the call.
  QTest::keyClick(drawer, Qt::Key_F5);
  // Waits for the view and not for the call count, because the server records a call before its
  // answer reaches the drawer.
  ASSERT_TRUE(waitUntil([&] { return drawer->shown() == NotificationsDrawer::Shown::empty; }));
  EXPECT_EQ(drawer->emptyTitle()->text(), QStringLiteral("No hay avisos pendientes."));
}

TEST_F(BellDrawerTest, TappingNoticesMarksThemReadAndOpensTheirRoutes) {
  replyInbox({noticeItem("plain", "warning", "Stock bajo"), noticeItem("linked", "critical", "Folios", "/settings/sii")}, 2,
             "critical");
  notification::MarkReadResponse answer;
  server.reply(kMarkRead, answer);
  const auto opened = signedInDrawer();
  NotificationBell* bell = opened.first;
  NotificationsDrawer* drawer = opened.second;
  ASSERT_NE(drawer, nullptr);
  ASSERT_EQ(drawer->tiles().size(), 2);
  EXPECT_FALSE(drawer->tiles()[0]->showsChevron());
  EXPECT_TRUE(drawer->tiles()[1]->showsChevron());

  // Without a route: read at once, the badge drops, the drawer stays.
  QTest::mouseClick(drawer->tiles()[0], Qt::LeftButton);
  // Nothing is awaited between the click and these checks: the notice turns read and the badge
  // goes from 2 to 1 locally, before the server has answered.
  EXPECT_FALSE(drawer->tiles()[0]->notice().isUnread());
  EXPECT_TRUE(drawer->tiles()[0]->titleLabel()->styleSheet().contains(QStringLiteral("500")));
  EXPECT_EQ(bell->badgeText(), QStringLiteral("1"));
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMarkRead).size() == 1; }));
  flushEvents();
  // The flush above gives a wrongly queued close or navigation the chance to happen before its
  // absence is checked.
  EXPECT_TRUE(panel()->isOpen());
  EXPECT_TRUE(openedRoutes->isEmpty());

  // With a route, by keyboard: read, then the drawer closes and the route opens.
  drawer->tiles()[1]->setFocus();
  QTest::keyClick(drawer->tiles()[1], Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !panel()->isOpen(); }));
  EXPECT_EQ(*openedRoutes, QStringList{QStringLiteral("/settings/sii")});
  // The first recorded call was for "plain", so the newest one has to be for the linked notice.
  EXPECT_EQ(server.callsTo(kMarkRead).back().request<notification::MarkReadRequest>().id(), "linked");
  EXPECT_FALSE(bell->showsBadge());
}

// A notice whose destination the role may not open is a plain row: no chevron, and a tap
// marks it read without going anywhere (the router would only land on the home).
TEST_F(BellDrawerTest, ANoticeLeadingOutsideTheRoleIsAPlainRow) {
  // Denied before the drawer is opened, so the tile is built with the route already out of reach.
  deniedRoutes->append(QStringLiteral("/users/roles/r-1"));
  replyInbox({noticeItem("role", "info", "Rol actualizado", "/users/roles/r-1")}, 1, "info");
  notification::MarkReadResponse answer;
  server.reply(kMarkRead, answer);
  const auto opened = signedInDrawer();
  NotificationsDrawer* drawer = opened.second;
  ASSERT_NE(drawer, nullptr);
  ASSERT_EQ(drawer->tiles().size(), 1);
  EXPECT_FALSE(drawer->tiles()[0]->showsChevron());
  drawer->tiles()[0]->setFocus();
  // The Return key acts on a plain row as it does on a linked one; only the navigation is left
  // out.
  QTest::keyClick(drawer->tiles()[0], Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMarkRead).size() == 1; }));
  flushEvents();
  EXPECT_TRUE(panel()->isOpen());
  EXPECT_TRUE(openedRoutes->isEmpty());
}

TEST_F(BellDrawerTest, ANoticeTheServerWouldNotMarkReadSaysSoAndStaysUnread) {
  replyInbox({noticeItem("plain", "warning", "Stock bajo")}, 1, "warning");
  server.fail(kMarkRead, grpc::StatusCode::UNAVAILABLE, "caído");
  const auto opened = signedInDrawer();
  NotificationBell* bell = opened.first;
  NotificationsDrawer* drawer = opened.second;
  ASSERT_NE(drawer, nullptr);
  ASSERT_EQ(drawer->tiles().size(), 1);

  QTest::mouseClick(drawer->tiles()[0], Qt::LeftButton);
  // By the time the message shows, the inbox has already listed again, which is why the checks
  // below need no wait of their own.
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(drawer) != nullptr; }));
  EXPECT_EQ(SnackBar::current(drawer)->text(), QStringLiteral("No se pudo conectar con el servidor."));
  EXPECT_EQ(SnackBar::current(drawer)->kind(), SnackBarKind::error);
  // The inbox listed again, so the notice and the badge are as the server has them.
  EXPECT_EQ(listCalls(), 3u);
  ASSERT_EQ(drawer->tiles().size(), 1);
  // The tap marks the notice read locally at once, so without the new listing it would stay read
  // here and the badge would be gone.
  EXPECT_TRUE(drawer->tiles()[0]->notice().isUnread());
  EXPECT_EQ(bell->badgeText(), QStringLiteral("1"));
  EXPECT_TRUE(panel()->isOpen());
}

TEST_F(BellDrawerTest, MarkAllReadCallsTheServerAndReloads) {
  replyInbox({noticeItem("a", "info"), noticeItem("b", "info")}, 2);
  server.reply(kMarkAllRead, notification::MarkReadResponse());
  signIn();
  auto* bell = hostBell();
  waitForInbox();
  auto* drawer = openDrawer(bell);
  ASSERT_TRUE(waitUntil([&] { return listCalls() == 2; }));
  // Scripted before the click: the reload follows the answer to the click, and with the earlier
  // reply it would bring the notices back unread.
  replyInbox({noticeItem("a", "info", "A", "", "2026-03-02T10:00:00Z"), noticeItem("b", "info", "B", "", "2026-03-02T10:00:00Z")},
             0);
  QTest::mouseClick(drawer->markAllButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return listCalls() == 3; }));
  // Needs its own wait, because the third call is counted on the server before its answer has
  // changed the bell.
  ASSERT_TRUE(waitUntil([&] { return !bell->showsBadge(); }));
  EXPECT_EQ(server.callsTo(kMarkAllRead).size(), 1u);
  EXPECT_FALSE(drawer->markAllButton()->isVisibleTo(drawer));
  // Read notices stay in the list; only the button and the badge depend on there being unread
  // ones.
  EXPECT_EQ(drawer->tiles().size(), 2);
}

}  // namespace
}  // namespace morvia::test
