// The notification groups' state and its calls against the gRPC test server.
#include "core/grpc/grpc_error.h"
#include "features/users/data/user_grpc_datasource.h"
#include "features/notifications/presentation/providers/notification_groups_notifier.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "notifications_fixture.h"

namespace morvia::test {
namespace {

// Exercises the groups notifier without widgets: it loads groups, events and users into one state,
// saves and deletes through the server and checks both the state and the requests. The default
// replies put two groups in an order that is sorted neither by name nor by id, so a test can tell
// a kept order from a sorted one. Each test obtains a settled notifier from loaded() before it
// acts. Saves and deletions answer with an error text, or with nothing when they succeed, and a
// failed one leaves the state as it was.
class GroupsTest : public NotificationsFixture {
 protected:
  void SetUp() override {
    NotificationsFixture::SetUp();
    replyGroups({groupMessage("g2", "Zeta", {"u1"}, {"folios_low"}), groupMessage("g1", "bodega", {}, {"stock_low"})});
    replyEvents({{{"folios_low", "Folios por agotarse", "Quedan pocos folios"}},
                 {{"stock_low", "Stock bajo", "Productos bajo el mínimo"}},
                 {{"cert_expiring", "Certificado por vencer", "El certificado vence pronto"}}});
    replyUsers({{"u1", "Zoe", "Cajera", true}, {"u2", "ana", "Dueña", true}, {"u3", "Beto", "Bodega", false}});
    signIn();
  }
  // Returns once loading is over, whether with a value or an error, so a test that needs the value
  // checks for it. A failure has to be scripted before this call.
  std::shared_ptr<NotificationGroupsNotifier> loaded() {
    auto groups = scope.read(notificationGroupsProvider);
    groups->load();
    EXPECT_TRUE(waitUntil([&] { return !groups->state().isLoading(); }));
    return groups;
  }
  static QStringList names(const QList<NotificationGroup>& groups) {
    QStringList out;
    for (const auto& g : groups) out.append(g.name);
    return out;
  }
};

TEST_F(GroupsTest, LoadKeepsTheServersGroupOrderAndSortsTheUsers) {
  auto groups = loaded();
  ASSERT_TRUE(groups->state().hasValue());
  const auto& s = groups->state().value();
  EXPECT_EQ(names(s.groups), (QStringList{"Zeta", "bodega"}));
  EXPECT_EQ(s.groups[0].userIds, QStringList{"u1"});
  QStringList users;
  for (const auto& u : s.users) users.append(u.name);
  // The order ignores case: comparing character codes would put "ana" last, after "Beto" and
  // "Zoe".
  EXPECT_EQ(users, (QStringList{"ana", "Beto", "Zoe"}));
  // Inactive users are kept in the list with their flag; leaving them out would hide them from the
  // editor.
  EXPECT_FALSE(s.users[1].active);
  EXPECT_EQ(s.users[1].roleName, QStringLiteral("Bodega"));
  // The two groups cover folios_low and stock_low, so of the three events only cert_expiring is
  // free.
  ASSERT_EQ(s.unassignedEvents().size(), 1);
  EXPECT_EQ(s.unassignedEvents()[0].key, QStringLiteral("cert_expiring"));
  EXPECT_EQ(s.eventLabel(QStringLiteral("stock_low")), QStringLiteral("Stock bajo"));
  // A key outside the catalogue stands for itself.
  EXPECT_EQ(s.eventLabel(QStringLiteral("retirado")), QStringLiteral("retirado"));
}

TEST_F(GroupsTest, SavingCreatesOrUpdatesByIdAndResortsTheList) {
  notification::NotificationGroupResponse created;
  *created.mutable_group() = groupMessage("g3", "Caja", {"u2"}, {"cert_expiring"});
  server.reply(kCreateGroup, created);
  notification::NotificationGroupResponse updated;
  *updated.mutable_group() = groupMessage("g2", "Alfa", {"u1", "u2"}, {"folios_low"});
  server.reply(kUpdateGroup, updated);
  auto groups = loaded();

  // An empty id selects the create call, a filled one the update call.
  const NotificationGroup fresh{QString(), QStringLiteral("Caja"), {QStringLiteral("u2")}, {QStringLiteral("cert_expiring")}};
  // An empty optional means success; a failure would carry the text to show.
  EXPECT_EQ(await(groups->save(fresh)), std::nullopt);
  const auto create = server.callsTo(kCreateGroup).front().request<notification::SaveNotificationGroupRequest>();
  EXPECT_EQ(create.id(), "");
  EXPECT_EQ(create.name(), "Caja");
  EXPECT_EQ(create.user_ids(0), "u2");
  EXPECT_EQ(create.events(0), "cert_expiring");
  // The loaded order was "Zeta", "bodega". Saving sorts the whole list by name without regard to
  // case, so "bodega" moves ahead too.
  EXPECT_EQ(names(groups->state().value().groups), (QStringList{"bodega", "Caja", "Zeta"}));
  EXPECT_TRUE(groups->state().value().unassignedEvents().isEmpty());

  // A copy of "Zeta", which the sort has put last. Renaming it doesn't touch the state until the
  // save is answered.
  NotificationGroup edit = groups->state().value().groups[2];
  edit.name = QStringLiteral("Alfa");
  EXPECT_EQ(await(groups->save(edit)), std::nullopt);
  EXPECT_EQ(server.callsTo(kUpdateGroup).front().request<notification::SaveNotificationGroupRequest>().id(), "g2");
  // The renamed group replaces the one with its id and moves to the front; it isn't added as a
  // fourth.
  EXPECT_EQ(names(groups->state().value().groups), (QStringList{"Alfa", "bodega", "Caja"}));
}

TEST_F(GroupsTest, DeletingKeepsTheOrderOfTheRest) {
  server.reply(kDeleteGroup, notification::DeleteNotificationGroupResponse());
  auto groups = loaded();
  EXPECT_EQ(await(groups->deleteGroup(QStringLiteral("g2"))), std::nullopt);
  EXPECT_EQ(server.callsTo(kDeleteGroup).front().request<notification::DeleteNotificationGroupRequest>().id(), "g2");
  // The name stays as the server gave it, and the deletion is applied to the state without another
  // load.
  EXPECT_EQ(names(groups->state().value().groups), QStringList{"bodega"});
}

TEST_F(GroupsTest, FailedSavesAndDeletesAnswerTheirTextAndLeaveTheList) {
  auto groups = loaded();
  // A copy and not a reference, so it can be compared with the state after each failure.
  const auto before = groups->state().value();
  struct Case {
    grpc::StatusCode code;
    const char* message;
    const char* text;
  };
  // Three ways to a text: a lost connection has a fixed one, a refusal with a message shows that
  // message, and a refusal without one falls back to the general text.
  const Case cases[] = {
      {grpc::StatusCode::UNAVAILABLE, "connect failed", "Sin conexión con el servidor."},
      {grpc::StatusCode::ALREADY_EXISTS, "Ya existe un grupo con ese nombre", "Ya existe un grupo con ese nombre"},
      {grpc::StatusCode::FAILED_PRECONDITION, "", "No se pudo guardar."},
  };
  const NotificationGroup group{QString(), QStringLiteral("X"), {}, {}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each round replaces the failures of the round before, for both calls.
    server.fail(kCreateGroup, c.code, c.message);
    server.fail(kDeleteGroup, c.code, c.message);
    EXPECT_EQ(await(groups->save(group)), QString::fromUtf8(c.text));
    EXPECT_EQ(await(groups->deleteGroup(QStringLiteral("g1"))), QString::fromUtf8(c.text));
    // Compares the whole state, so a group added or removed ahead of the answer and not put back
    // would be caught.
    EXPECT_EQ(groups->state().value(), before);
  }
  // A failure that didn't come from a call gets the general text; its own message is not passed
  // on.
  EXPECT_EQ(notificationGroupErrorText(Failure(QStringLiteral("otra cosa"))), QStringLiteral("No se pudo guardar."));
}

TEST_F(GroupsTest, ALoadFailsWithTheFirstFailureAndLoadsAgain) {
  // Only the users fail while groups and events still answer, so one failure of the three is
  // enough to fail the load.
  server.fail(kListUsers, grpc::StatusCode::UNAVAILABLE, "x");
  auto groups = loaded();
  ASSERT_TRUE(groups->state().hasError());
  // The error keeps the type of the part that failed, and its text replaces the server's "x".
  EXPECT_TRUE(groups->state().error().is<UserException>());
  EXPECT_EQ(groups->state().error().message(), QStringLiteral("No se pudo conectar con el servidor."));
  replyUsers({});
  groups->load();
  // An empty list of users is a valid answer, and a successful load replaces the earlier error.
  ASSERT_TRUE(waitUntil([&] { return groups->state().hasValue(); }));
}

}  // namespace
}  // namespace morvia::test
