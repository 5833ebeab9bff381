// The inbox against the gRPC test server: what a list brings, the optimistic read mark,
// mark-all, failures, and the organisation it follows.
#include "core/grpc/grpc_error.h"
#include "features/notifications/data/notification_grpc_datasource.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "notifications_fixture.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

namespace morvia::test {
namespace {

// One malloc arena for this suite, set before any thread starts: with one arena per
// thread, memory freed by gRPC's threads stays mapped in their arenas and the resident
// size grows by tens of megabytes over a few large answers without anything being kept,
// which would hide a kept answer among the swings.
[[maybe_unused]] const bool kOneArena = mallopt(M_ARENA_MAX, 1) == 1;

// The tests start from these helpers, which read the provider on each use, so they see the
// notifier the scope holds at that moment. value() is read only once hasValue() has been seen
// true. It hands out a reference into the state, so a test that compares before and after takes a
// copy first.
class InboxTest : public NotificationsFixture {
 protected:
  std::shared_ptr<NotificationInboxNotifier> inbox() { return scope.read(notificationInboxProvider); }
  bool hasValue() { return inbox()->state().hasValue(); }
  const NotificationInbox& value() { return inbox()->state().value(); }
  // Counts from the start of the test, the load after sign-in included, so a quiet inbox stands at
  // 1 and tests either expect absolute numbers or subtract an earlier count.
  size_t listCalls() { return server.callsTo(kListNotifications).size(); }
};

TEST_F(InboxTest, ListKeepsTheServersCountsAndLeavesOutUnknownSeverities) {
  std::vector<notification::NotificationItem> items;
  for (int i = 0; i < 50; ++i) items.push_back(noticeItem("n" + std::to_string(i), "warning"));
  // The 51st item carries a severity the client does not know, so it is the one dropped and 50
  // remain.
  items.push_back(noticeItem("bad", "error"));
  replyInbox(items, 120, "critical");
  signIn();
  ASSERT_TRUE(waitUntil([&] { return hasValue(); }));
  EXPECT_EQ(value().items.size(), 50);
  // The count is the server's own and is not derived from the items held: 120 unread are reported
  // while only 50 notices are in the list.
  EXPECT_EQ(value().unreadCount, 120);
  EXPECT_EQ(value().topSeverity, NotificationSeverity::critical);
  const auto request = server.callsTo(kListNotifications).front().request<notification::ListNotificationsRequest>();
  EXPECT_TRUE(request.only_unresolved());
  EXPECT_EQ(request.limit(), 50);
  // The session's token travels with the call.
  EXPECT_EQ(server.callsTo(kListNotifications).front().header("x-session-token"), std::string("token-org-1"));
}

// The process's resident memory in KB, after giving freed heap back to the system.
long residentKb() {
  // Without the trim, heap pages that were freed but not yet returned would count as resident and
  // blur the comparison between two readings.
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  // The first two fields of statm are the total and the resident size, both in pages. With
  // 4096-byte pages, 1000 resident pages come out as 4000 KB. If the file cannot be read, the
  // result is 0.
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}

TEST_F(InboxTest, AFloodOfRefreshesCostsAtMostTwoCallsAndNoMemory) {
  replyInbox({noticeItem("a", "info")}, 1);
  signIn();
  ASSERT_TRUE(waitUntil([&] { return hasValue(); }));
  const size_t calls = listCalls();
  const long before = residentKb();
  // The first refresh starts a call and the loop runs no events of its own, so the later requests
  // pile up behind it. They must share a single follow-up call instead of queueing one each.
  QFuture<void> first = inbox()->refresh();
  QFuture<void> last;
  for (int i = 0; i < 100000; ++i) last = inbox()->refresh();  // as 100 000 change-stream events
  ASSERT_FALSE(failureOf(first));
  ASSERT_FALSE(failureOf(last));
  flushEvents();
  const long after = residentKb();
  std::cout << "[ flood ] 100000 refreshes: " << listCalls() - calls << " inbox calls, resident " << before
            << " KB before, " << after << " KB after\n";
  EXPECT_EQ(listCalls() - calls, 2u) << "one running, one more for everything asked meanwhile";
  // The limit is 16 MB in KB. Spread over 100000 refreshes that is about 168 bytes each, so a
  // small object kept for every request would already break it.
  EXPECT_LT(after - before, 16 * 1024);
  // Once both are done, the next refresh calls again.
  ASSERT_FALSE(failureOf(inbox()->refresh()));
  EXPECT_EQ(listCalls() - calls, 3u);
}

TEST_F(InboxTest, AnOversizedInboxKeepsTheFiftyAskedForWithShortTexts) {
  std::vector<notification::NotificationItem> items;
  // The two huge notices go first so that they fall within the fifty kept and their texts have to
  // be shortened. Title and body are 1 MB each, about 4 MB of text for the pair.
  for (int i = 0; i < 2; ++i) {
    auto item = noticeItem("big" + std::to_string(i), "critical", std::string(1 << 20, 'T'));
    item.set_body(std::string(1 << 20, 'B'));
    items.push_back(item);
  }
  for (int i = 0; i < 100000; ++i) items.push_back(noticeItem("n" + std::to_string(i), "warning"));
  replyInbox(items, 100002, "critical");
  // The test's own messages are destroyed before the first reading, so that they are not part of
  // the starting figure.
  items.clear();
  const long start = residentKb();
  signIn();
  ASSERT_TRUE(waitUntil([&] { return hasValue(); }, 60000));
  // Each refresh is waited for before the next begins. Overlapping ones would be merged, and
  // twelve requests would then not bring twelve answers. Returns false as soon as one takes longer
  // than 60 seconds.
  const auto refreshTimes = [&](int times) {
    for (int i = 0; i < times; ++i) {
      QFuture<void> refreshed = inbox()->refresh();
      if (!waitUntil([&] { return refreshed.isFinished(); }, 60000)) return false;
    }
    flushEvents();
    return true;
  };
  // Two answers more first, so the transport's own caches have grown to what an answer
  // this size needs; from then on, what answers leave behind stays. The first answer alone
  // takes about 30 MB, so one kept answer each would add over 300 MB over twelve.
  ASSERT_TRUE(refreshTimes(2));
  const long loaded = residentKb();
  ASSERT_TRUE(refreshTimes(12));
  const long after = residentKb();
  std::cout << "[ oversized ] 100002 notices (2 with 1 MB title and body): resident " << start << " KB before, "
            << loaded << " KB after three answers, " << after << " KB after twelve more\n";
  ASSERT_EQ(value().items.size(), kInboxLimit);
  EXPECT_EQ(value().unreadCount, 100002);
  EXPECT_EQ(value().items[0].title.size(), kNoticeTitleChars);
  EXPECT_EQ(value().items[0].body.size(), kNoticeBodyChars);
  // The kept notices are the first fifty in the server's order: big0 and big1 take places 0 and 1,
  // n0 takes place 2, and so n47 is at place 49.
  EXPECT_EQ(value().items[49].id, QStringLiteral("n47"));
  // 48 MB is less than two answers of about 30 MB, so the bound tolerates swings of the allocator
  // but not twelve answers kept.
  EXPECT_LT(after - loaded, 48 * 1024);
}

TEST_F(InboxTest, MessagesBecomeNoticesFieldByField) {
  const QDateTime now = clock->now();
  struct Case {
    const char* name;
    notification::NotificationItem item;
    bool kept;
    bool unread;
    bool hasRoute;
    bool resolved;
    bool createdNow;
  };
  // Takes the item by value and returns the changed copy, so a case can be written in one
  // expression inside the table.
  auto withTimes = [](notification::NotificationItem item, const char* read, const char* resolved, const char* created) {
    item.set_read_at(read);
    item.set_resolved_at(resolved);
    item.set_created_at(created);
    return item;
  };
  // After the item come kept, unread, hasRoute, resolved and createdNow. A time that cannot be
  // parsed counts as absent: "ayer" leaves the notice unread, "nunca" leaves it unresolved, and an
  // empty creation time falls back to the `now` passed in. Severities match by exact case, so
  // "Critical" is dropped just like an empty one.
  const Case cases[] = {
      {"plain unread", noticeItem("a", "info", "T", "/pos"), true, true, true, false, false},
      {"read and resolved", withTimes(noticeItem("b", "critical"), "2026-03-01T10:00:00Z", "2026-03-01T11:00:00.123456Z",
                                      "2026-03-01T09:00:00-03:00"),
       true, false, false, true, false},
      {"unreadable times", withTimes(noticeItem("c", "warning"), "ayer", "nunca", ""), true, true, false, false, true},
      {"severity in capitals", noticeItem("d", "Critical"), false, false, false, false, false},
      {"no severity", noticeItem("e", ""), false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto n = appNotificationFromMessage(c.item, now);
    ASSERT_EQ(n.has_value(), c.kept);
    // For a dropped message there are no fields to compare, so the case ends once the absence is
    // confirmed.
    if (!n) continue;
    EXPECT_EQ(n->id, QString::fromStdString(c.item.id()));
    EXPECT_EQ(n->dedupeKey, QString::fromStdString(c.item.dedupe_key()));
    EXPECT_EQ(n->isUnread(), c.unread);
    EXPECT_EQ(n->route.has_value(), c.hasRoute);
    EXPECT_EQ(n->resolvedAt.has_value(), c.resolved);
    EXPECT_EQ(n->createdAt == now, c.createdNow);
  }
  // Icons by kind.
  AppNotification n;
  const std::pair<const char*, NotificationKindIcon> kinds[] = {
      {"cert_expiring", NotificationKindIcon::shieldCheck}, {"folios_low", NotificationKindIcon::ticket},
      {"stock_low", NotificationKindIcon::storageBox},      {"commitment_due", NotificationKindIcon::calendarOff},
      {"commitments_overdue", NotificationKindIcon::calendarOff}, {"otra_cosa", NotificationKindIcon::bell}};
  for (const auto& [kind, icon] : kinds) {
    n.kind = QString::fromLatin1(kind);
    EXPECT_EQ(n.icon(), icon) << kind;
  }
}

TEST_F(InboxTest, SignedOutTheInboxIsEmptyAndNothingCallsTheServer) {
  // An answer is ready although no call is expected: if one did go out, a notice would show up in
  // the inbox as well as in the server's record.
  replyInbox({noticeItem("a", "info")}, 1);
  auto notifier = inbox();
  // Signed out, the empty inbox is there at once as a value, without a loading phase, hence no
  // wait here.
  ASSERT_TRUE(hasValue());
  EXPECT_EQ(value(), NotificationInbox{});
  await(notifier->refresh());
  await(notifier->markRead(QStringLiteral("a")));
  await(notifier->markAllRead());
  flushEvents();
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(InboxTest, MarkReadChangesTheNoticeAtOnceAndCallsTheServerEachTime) {
  replyInbox({noticeItem("a", "warning"), noticeItem("b", "info")}, 2, "warning");
  notification::MarkReadResponse answer;
  answer.set_unread_count(1);
  server.reply(kMarkRead, answer);
  signIn();
  auto notifier = inbox();
  ASSERT_TRUE(waitUntil([&] { return hasValue(); }));

  // The future is kept and not awaited yet: the expectations that follow run before any event is
  // processed, so they see the local change and not the server's answer.
  auto done = notifier->markRead(QStringLiteral("a"));
  // Before the server has answered.
  EXPECT_FALSE(value().items[0].isUnread());
  EXPECT_EQ(value().items[0].readAt, clock->now());
  EXPECT_TRUE(value().items[1].isUnread());
  EXPECT_EQ(value().unreadCount, 1);
  // The only warning has just been read and an info notice remains, yet the top severity stays:
  // the mark adjusts the count, here from 2 to 1, but does not work out the top severity again.
  EXPECT_EQ(value().topSeverity, NotificationSeverity::warning);
  await(done);

  // Again: nothing changes here, and the server is asked again.
  const NotificationInbox before = value();
  await(notifier->markRead(QStringLiteral("a")));
  EXPECT_EQ(value(), before);
  const auto calls = server.callsTo(kMarkRead);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].request<notification::MarkReadRequest>().id(), "a");
  // A mark the server accepts does not reload the list; the one call is the load after sign-in.
  EXPECT_EQ(listCalls(), 1u);
}

TEST_F(InboxTest, ARefusedMarkReadReloadsSoTheMarkGoesAndIsPassedOn) {
  replyInbox({noticeItem("a", "critical")}, 1, "critical");
  server.fail(kMarkRead, grpc::StatusCode::UNAVAILABLE, "caído");
  signIn();
  auto notifier = inbox();
  ASSERT_TRUE(waitUntil([&] { return hasValue(); }));
  auto done = notifier->markRead(QStringLiteral("a"));
  // The optimistic mark is in place here, which shows that the unread state found later was
  // brought back and had not simply stayed.
  EXPECT_EQ(value().unreadCount, 0);
  const auto refused = failureOf(done);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->callFailure(), CallFailure::Unavailable);
  // The reload is over by the time the refusal reaches the caller: the second list call is counted
  // and the server's unread notice is back, with no further wait.
  EXPECT_EQ(listCalls(), 2u);
  EXPECT_TRUE(value().items[0].isUnread());
  EXPECT_EQ(value().unreadCount, 1);
}

TEST_F(InboxTest, MarkAllReadReloadsAndARefusalIsPassedOnAfterTheReload) {
  replyInbox({noticeItem("a", "info")}, 1);
  notification::MarkReadResponse answer;
  server.reply(kMarkAllRead, answer);
  signIn();
  auto notifier = inbox();
  ASSERT_TRUE(waitUntil([&] { return hasValue(); }));
  EXPECT_EQ(failureOf(notifier->markAllRead()), std::nullopt);
  EXPECT_EQ(listCalls(), 2u);

  server.fail(kMarkAllRead, grpc::StatusCode::PERMISSION_DENIED, "no");
  const auto refused = failureOf(notifier->markAllRead());
  ASSERT_TRUE(refused.has_value());
  EXPECT_TRUE(refused->is<GrpcError>());
  // 7 is gRPC's number for PERMISSION_DENIED.
  EXPECT_EQ(refused->code(), 7);
  EXPECT_EQ(listCalls(), 3u);
}

TEST_F(InboxTest, AFailedFirstLoadHasNoValueUntilARefreshWorksAndLaterFailuresKeepTheValue) {
  server.fail(kListNotifications, grpc::StatusCode::UNAVAILABLE, "caído");
  signIn();
  auto notifier = inbox();
  ASSERT_TRUE(waitUntil([&] { return notifier->state().hasError(); }));
  EXPECT_FALSE(hasValue());

  replyInbox({noticeItem("a", "info")}, 1);
  await(notifier->refresh());
  ASSERT_TRUE(hasValue());
  EXPECT_EQ(value().unreadCount, 1);

  server.fail(kListNotifications, grpc::StatusCode::UNAVAILABLE, "caído");
  await(notifier->refresh());
  ASSERT_TRUE(hasValue());
  // Once there is a value, a failed refresh leaves the state as it was, without an error. Only a
  // load with nothing to fall back on shows the failure.
  EXPECT_FALSE(notifier->state().hasError());
  EXPECT_EQ(value().unreadCount, 1);
}

TEST_F(InboxTest, AChangeOfOrganisationLoadsAgainAndSignOutEmptiesIt) {
  replyInbox({noticeItem("a", "info")}, 1);
  signIn(QStringLiteral("org-1"));
  auto notifier = inbox();
  ASSERT_TRUE(waitUntil([&] { return hasValue(); }));
  replyInbox({noticeItem("x", "info"), noticeItem("y", "info")}, 2);
  signIn(QStringLiteral("org-2"));
  // The value of the first organisation may still be there right after the change, so hasValue()
  // alone could pass too early. The count of 2 belongs only to the new answer.
  ASSERT_TRUE(waitUntil([&] { return hasValue() && value().unreadCount == 2; }));
  EXPECT_EQ(server.callsTo(kListNotifications).back().header("x-session-token"), std::string("token-org-2"));
  signOut();
  // No wait here either: signing out must empty the inbox before clear() returns to the test.
  ASSERT_TRUE(hasValue());
  EXPECT_EQ(value(), NotificationInbox{});
}

}  // namespace
}  // namespace morvia::test
