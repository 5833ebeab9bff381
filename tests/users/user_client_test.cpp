// The user service client against the loopback test server: what each call sends, how
// the answers are read, the failure kind and text of every status, and the lists and
// notifiers over it.
#include "core/grpc/grpc_error.h"
#include "core/session/api_clients.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "features/users/data/user_grpc_datasource.h"
#include "features/users/domain/user_exception.h"
#include "features/users/presentation/providers/user_providers.h"
#include "grpc/grpc_test_server.h"
#include "proto/user.pb.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Each test scripts an answer or a failure for a method path on a loopback gRPC server, drives the
// user repository or the notifiers taken from a Scope, then checks what came back and what the
// server recorded. SetUp points the scope's API clients at the server's channel, so requests and
// answers cross a real gRPC call. An answer has to be scripted before the call that needs it, and
// a later one for the same path takes its place. The server's record of calls grows through a
// test, so reloads are checked against a count taken beforehand.
const std::string kUsers = "/user.UserService/";

// googletest builds a new fixture object for each test, so the scripted answers, the recorded
// calls and the scope's providers do not carry over from one test to the next.
class UserClientTest : public ::testing::Test {
 protected:
  // Both overrides go in before a test body reads a provider, so the repository and the list
  // notifiers are built on the test channel and the test preferences. The interceptor list is
  // empty: the calls go out with nothing added by one.
  void SetUp() override {
    auto clients = std::make_shared<ApiClients>(server.channel(), InterceptorList{});
    scope.overrideValue(apiClientsProvider, clients);
    // A member cannot be captured by name, and capturing `this` would tie the datasource to the
    // fixture. The local copy of the shared pointer keeps the preferences alive for as long as the
    // lambda exists.
    auto preferences = prefs;
    scope.overrideValue(sessionLocalDatasourceProvider,
                        std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
  }
  // The scope is disposed first and the events it leaves queued are run here, while the server and
  // the preferences still exist.
  void TearDown() override {
    scope.dispose();
    flushEvents();
  }
  // Saving goes through the session provider, so the lists that follow the session see the change.
  // An empty orgId plays the signed-out state, and an empty module list means an unrestricted
  // role.
  void signIn(const QString& orgId, const QStringList& modules = {}, const QString& userId = QStringLiteral("u-1")) {
    AuthSession s;
    s.orgId = orgId;
    s.sessionToken = QStringLiteral("tok");
    s.userId = userId;
    s.modules = modules;
    scope.read(sessionProvider)->save(s);
  }
  // The reference points into an object the scope holds, so it is used within one statement and
  // must not be kept past TearDown, which disposes the scope.
  UserRepository& users() { return *scope.read(userRepositoryProvider); }

  // Members are destroyed in reverse order: the scope goes first, then the preferences, and the
  // server that its clients talk to goes last.
  GrpcTestServer server;
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  Scope scope;
};

TEST_F(UserClientTest, SendsWhatItIsGivenAndReadsTheAnswers) {
  user::ListUsersResponse list;
  auto* u = list.add_users();
  u->set_id("u1");
  u->set_name("Ana");
  u->set_email("ana@x.cl");
  u->set_role_id("r1");
  u->set_role_name("Caja");
  u->set_active(false);
  // Sent as s2, s1 and expected in that same order below: sorting the ids on the way in would fail
  // the comparison.
  u->add_store_ids("s2");
  u->add_store_ids("s1");
  list.add_users()->set_id("u2");  // nothing else: empty texts, inactive
  server.reply(kUsers + "ListUsers", list);
  EXPECT_EQ(await(users().listUsers()),
            (QList<UserEntity>{{"u1", "Ana", "ana@x.cl", "r1", "Caja", false, {"s2", "s1"}}, {"u2", "", "", "", "", false, {}}}));

  user::CreateUserResponse created;
  created.set_id("new-1");
  server.reply(kUsers + "CreateUser", created);
  // Nothing is trimmed or refused at this level: the spaces around the name and the password and
  // the empty role id go out as given. Checks on typed text belong to the forms.
  EXPECT_EQ(await(users().createUser({" Ana ", "ana@x.cl", "  secreto ", "", {"s1"}})), "new-1");
  const auto create = server.callsTo(kUsers + "CreateUser").back().request<user::CreateUserRequest>();
  EXPECT_EQ(create.name(), " Ana ");
  EXPECT_EQ(create.password(), "  secreto ");
  EXPECT_EQ(create.role_id(), "");
  ASSERT_EQ(create.store_ids_size(), 1);

  server.reply(kUsers + "UpdateUser", user::UpdateUserResponse{});
  // failureOf is empty when the call succeeds. ASSERT stops the test here on a refusal, before the
  // recorded request is read.
  ASSERT_FALSE(failureOf(users().updateUser({"u1", "Ana", "ana@x.cl", "r2", "Caja", false, {"gone", "s1"}})));
  const auto update = server.callsTo(kUsers + "UpdateUser").back().request<user::UpdateUserRequest>();
  EXPECT_EQ(update.id(), "u1");
  EXPECT_EQ(update.role_id(), "r2");
  EXPECT_FALSE(update.active());
  // Both ids arrive in the order given. The client does not compare them with a list of known
  // stores, so "gone" is sent too.
  ASSERT_EQ(update.store_ids_size(), 2);
  EXPECT_EQ(update.store_ids(0), "gone");

  user::ListRolesResponse roles;
  auto* r = roles.add_roles();
  r->set_id("r1");
  r->set_name("Caja");
  r->set_active(true);
  auto* p = r->add_permissions();
  p->set_module("sales.customers");
  p->set_operation("edit");  // read as sent
  server.reply(kUsers + "ListRoles", roles);
  // The description was never set on the message, and an unset proto3 string reads as empty, hence
  // the "" in third place.
  EXPECT_EQ(await(users().listRoles()),
            (QList<RoleEntity>{{"r1", "Caja", "", true, {PermissionEntity{"sales.customers", "edit"}}}}));

  user::CreateRoleResponse roleId;
  roleId.set_id("r9");
  server.reply(kUsers + "CreateRole", roleId);
  EXPECT_EQ(await(users().createRole({"", "Ventas", "Solo ventas", true, {{"sales", "view"}, {"sales.reports", "view"}}})), "r9");
  const auto role = server.callsTo(kUsers + "CreateRole").back().request<user::CreateRoleRequest>();
  EXPECT_EQ(role.description(), "Solo ventas");
  ASSERT_EQ(role.permissions_size(), 2);
  EXPECT_EQ(role.permissions(1).module(), "sales.reports");
  EXPECT_EQ(role.permissions(1).operation(), "view");

  user::RequestPasswordOtpResponse otp;
  otp.set_masked_email("a***@x.cl");
  otp.set_expires_in_seconds(600);
  otp.set_resend_in_seconds(60);
  server.reply(kUsers + "RequestPasswordOtp", otp);
  EXPECT_EQ(await(users().requestPasswordOtp()), (PasswordOtpEntity{"a***@x.cl", 600, 60}));

  server.reply(kUsers + "ChangePasswordWithOtp", user::ChangePasswordWithOtpResponse{});
  // The password comes first and the code second. Both are strings, so a swap would compile; the
  // checks on the named request fields below would catch it.
  ASSERT_FALSE(failureOf(users().changePasswordWithOtp(" nueva clave", "123456")));
  const auto change = server.callsTo(kUsers + "ChangePasswordWithOtp").back().request<user::ChangePasswordWithOtpRequest>();
  EXPECT_EQ(change.otp_code(), "123456");
  EXPECT_EQ(change.new_password(), " nueva clave");
}

TEST_F(UserClientTest, EachRefusalBecomesItsKindWithItsText) {
  // A grouping for this test alone: four different call failures count as Otp, and a failure with
  // no group of its own counts as Unknown.
  enum Kind { Otp, NotFound, Conflict, Unavailable, Unknown };
  struct Case {
    grpc::StatusCode code;
    const char* said;
    Kind kind;
    const char* text;
  };
  // Three rules show in the rows. Most statuses keep the server's words and fall back to a fixed
  // text when there are none. NOT_FOUND and UNAVAILABLE show a fixed text even when the server
  // said something. A status without a text or a fallback of its own shows its number, as
  // DEADLINE_EXCEEDED does with gRPC's code 4.
  const Case cases[] = {
      {grpc::StatusCode::INVALID_ARGUMENT, "", Otp, "No se pudo completar la operación."},
      {grpc::StatusCode::PERMISSION_DENIED, "Sin permiso", Otp, "Sin permiso"},
      {grpc::StatusCode::RESOURCE_EXHAUSTED, "Demasiados intentos", Otp, "Demasiados intentos"},
      {grpc::StatusCode::RESOURCE_EXHAUSTED, "", Otp, "No se pudo completar la operación."},
      {grpc::StatusCode::FAILED_PRECONDITION, "Código vencido", Otp, "Código vencido"},
      {grpc::StatusCode::NOT_FOUND, "no such user", NotFound, "Usuario no encontrado."},
      {grpc::StatusCode::ALREADY_EXISTS, "", Conflict, "Conflicto al guardar."},
      {grpc::StatusCode::ALREADY_EXISTS, "El correo ya existe", Conflict, "El correo ya existe"},
      {grpc::StatusCode::UNAVAILABLE, "no se pudo enviar el correo", Unavailable, "No se pudo conectar con el servidor."},
      {grpc::StatusCode::DEADLINE_EXCEEDED, "", Unknown, "Error desconocido (4)"},
      {grpc::StatusCode::INTERNAL, "Falla interna", Unknown, "Falla interna"},
  };
  const auto kindOf = [](const Failure& f) {
    // One type for every refusal: the kind is the call's.
    EXPECT_TRUE(f.is<UserException>());
    // DEADLINE_EXCEEDED, for one, leaves through the default, matches none of the three
    // comparisons after the switch and ends as Unknown.
    switch (f.callFailure()) {
      case CallFailure::InvalidArgument:
      case CallFailure::PermissionDenied:
      case CallFailure::ResourceExhausted:
      case CallFailure::FailedPrecondition: return Otp;
      default: break;
    }
    if (f.callFailure() == CallFailure::NotFound) return NotFound;
    if (f.callFailure() == CallFailure::AlreadyExists) return Conflict;
    if (f.callFailure() == CallFailure::Unavailable) return Unavailable;
    return Unknown;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same call is repeated for each row with a new scripted failure, so the status and its
    // words are all that changes between rows.
    server.fail(kUsers + "UpdateUser", c.code, c.said);
    const auto failure = failureOf(users().updateUser({"u1", "Ana", "a@x.cl", "r1", "", true, {}}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(kindOf(*failure), c.kind);
    EXPECT_EQ(failure->message(), QString::fromUtf8(c.text));
  }

  // Only a password reset reads the mail failure behind an unavailable status.
  server.fail(kUsers + "ResetUserPassword", grpc::StatusCode::UNAVAILABLE, "No se pudo enviar el correo");
  auto reset = failureOf(users().resetUserPassword("u1"));
  ASSERT_TRUE(reset);
  EXPECT_TRUE(reset->is<UserException>());
  EXPECT_EQ(reset->callFailure(), CallFailure::Unavailable);
  EXPECT_EQ(reset->message(), "No se pudo enviar el correo");
  // The same status with other words: these are replaced by the general connection text, while the
  // kind stays Unavailable in both cases.
  server.fail(kUsers + "ResetUserPassword", grpc::StatusCode::UNAVAILABLE, "connect failed");
  reset = failureOf(users().resetUserPassword("u1"));
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->callFailure(), CallFailure::Unavailable);
  EXPECT_EQ(reset->message(), "No se pudo conectar con el servidor.");
}

TEST_F(UserClientTest, ListsNeedAnOrganisationAndCreatesReloadOnlyOnSuccess) {
  user::ListUsersResponse list;
  list.add_users()->set_id("u1");
  server.reply(kUsers + "ListUsers", list);
  server.reply(kUsers + "ListRoles", user::ListRolesResponse{});
  signIn(QString());
  auto usersList = scope.read(userListProvider);
  auto rolesList = scope.read(roleListProvider);
  // A page shows them (a list nobody shows waits for one after a sign-in).
  QObject page;
  // The empty slots exist to make a listener. With `page` as the context, both connections end
  // when it goes out of scope.
  QObject::connect(usersList.get(), &NotifierBase::changed, &page, [] {});
  QObject::connect(rolesList.get(), &NotifierBase::changed, &page, [] {});
  // Signed out, each list must settle on an empty value, neither an error nor endless loading, and
  // the server must have received nothing.
  ASSERT_TRUE(waitUntil([&] { return usersList->state().hasValue() && rolesList->state().hasValue(); }));
  EXPECT_TRUE(usersList->state().value().isEmpty());
  EXPECT_TRUE(server.calls().empty());

  signIn(QStringLiteral("org-1"));
  // hasValue alone is already true from the signed-out state, so the wait also asks for the one
  // user the server lists.
  ASSERT_TRUE(waitUntil([&] { return usersList->state().hasValue() && usersList->state().value().size() == 1; }));
  const auto listed = server.callsTo(kUsers + "ListUsers").size();

  auto crud = scope.read(userCrudProvider);
  server.fail(kUsers + "CreateUser", grpc::StatusCode::ALREADY_EXISTS, "");
  EXPECT_TRUE(failureOf(crud->createUser({"Ana", "a@x.cl", "12345678", "r1", {}}))->callFailure() == CallFailure::AlreadyExists);
  // Gives a reload wrongly started by the refusal a chance to run before the count is compared.
  flushEvents();
  EXPECT_EQ(server.callsTo(kUsers + "ListUsers").size(), listed);

  user::CreateUserResponse created;
  created.set_id("u7");
  server.reply(kUsers + "CreateUser", created);
  EXPECT_EQ(await(crud->createUser({"Ana", "a@x.cl", "12345678", "r1", {}})), "u7");
  // The reload follows the create on its own time, so the count is waited for and not read at
  // once.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kUsers + "ListUsers").size() == listed + 1; }));
}

}  // namespace
}  // namespace morvia::test

namespace morvia::test {
namespace {

// The lists live as long as the program and follow every session: a role that may not see
// users or roles is never answered a refusal at sign-in, because nothing is asked.
TEST_F(UserClientTest, ListsAreAskedOnlyForARoleThatMaySeeThem) {
  // Both scripted answers hold one record, so an empty list in a row below means that nothing was
  // asked.
  user::ListUsersResponse list;
  list.add_users()->set_id("u1");
  server.reply(kUsers + "ListUsers", list);
  user::ListRolesResponse roles;
  roles.add_roles()->set_id("r1");
  server.reply(kUsers + "ListRoles", roles);
  // Each number serves twice: as the calls a sign-in should add and as the size of the list
  // afterwards, since an answer holds one record.
  struct Case {
    QStringList modules;
    size_t users;
    size_t roles;
  };
  // "users" alone opens both lists, while "users" together with "users.roles" narrows the role to
  // the roles page, so the users are not asked for.
  const Case cases[] = {
      {{QStringLiteral("pos"), QStringLiteral("sales")}, 0, 0},
      {{QStringLiteral("users"), QStringLiteral("users.roles")}, 0, 1},
      {{QStringLiteral("users")}, 1, 1},
      {{}, 1, 1},  // no module list: unrestricted
  };
  auto usersList = scope.read(userListProvider);
  auto rolesList = scope.read(roleListProvider);
  QObject page;  // the lists are shown
  QObject::connect(usersList.get(), &NotifierBase::changed, &page, [] {});
  QObject::connect(rolesList.get(), &NotifierBase::changed, &page, [] {});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules.join(QLatin1Char(',')).toStdString());
    signIn(QString());  // signed out between the two
    ASSERT_TRUE(waitUntil([&] { return usersList->state().hasValue() && rolesList->state().hasValue(); }));
    // Counted once the signed-out lists have settled, so what is added afterwards belongs to the
    // sign-in of this row.
    const size_t usersBefore = server.callsTo(kUsers + "ListUsers").size();
    const size_t rolesBefore = server.callsTo(kUsers + "ListRoles").size();
    signIn(QStringLiteral("org-") + QString::number(++n), c.modules);
    // The values left from the signed-out state would satisfy hasValue at once, so the wait also
    // requires that loading is over and that the calls have arrived. Every round uses a new
    // organisation, org-1 to org-4.
    ASSERT_TRUE(waitUntil([&] {
      return usersList->state().hasValue() && rolesList->state().hasValue() && !usersList->state().isLoading() &&
             !rolesList->state().isLoading() && server.callsTo(kUsers + "ListUsers").size() == usersBefore + c.users &&
             server.callsTo(kUsers + "ListRoles").size() == rolesBefore + c.roles;
    }));
    // The wait ends at the first moment the counts match, which is at once for a row expecting no
    // calls. Running the events and comparing again catches a request too many.
    flushEvents();
    EXPECT_EQ(server.callsTo(kUsers + "ListUsers").size(), usersBefore + c.users);
    EXPECT_EQ(server.callsTo(kUsers + "ListRoles").size(), rolesBefore + c.roles);
    EXPECT_EQ(usersList->state().value().size(), static_cast<qsizetype>(c.users));
    EXPECT_EQ(rolesList->state().value().size(), static_cast<qsizetype>(c.roles));
  }
}

}  // namespace
}  // namespace morvia::test
