// The auth service calls against the test server: the answers, the status tables of
// each operation and the remote sign-out.
#include "auth_fixture.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/grpc_error.h"
#include "core/grpc/grpc_providers.h"
#include "features/auth/data/datasources/auth_grpc_datasource.h"
#include "features/auth/domain/entities/auth_exception.h"
#include "proto/auth.pb.h"
#include "grpc/test_routes.h"

using namespace morvia;
using namespace morvia::test;
using namespace std::chrono_literals;
using Kind = AuthException::Kind;

namespace {

using namespace test_routes;

// The datasource sits in an optional because it can only be built once the scope is wired, which
// happens in SetUp and not in the constructor.
class AuthCallsTest : public AuthFixture {
 protected:
  // The base must run first: it puts the test server's channel into the scope, and the clients
  // read here are meant to talk to that server.
  void SetUp() override {
    AuthFixture::SetUp();
    datasource.emplace(scope.read(apiClientsProvider));
  }
  std::optional<AuthGrpcDatasource> datasource;
};

// Follows each field from the wire to the session. The password's outer spaces must reach the
// server untrimmed, and the store ids must keep the answer's order: s-2 before s-1, not sorted.
TEST_F(AuthCallsTest, SignInBuildsTheSessionFromTheAnswer) {
  // The handler returns a value, so it uses EXPECT: a gtest ASSERT compiles only in functions that
  // return void.
  server.onUnary<auth::SignInRequest, auth::SignInResponse>(kSignIn, [](const auth::SignInRequest& r, const ReceivedCall&) {
    EXPECT_EQ(r.username(), "ana");
    EXPECT_EQ(r.password(), " secreta ");
    auth::SignInResponse a;
    a.set_org_id("org-1");
    a.set_user_id("u-1");
    a.set_name("Ana");
    a.set_email("ana@tienda.cl");
    a.set_role("admin");
    a.add_store_ids("s-2");
    a.add_store_ids("s-1");
    a.add_modules("catalog.products");
    a.set_session_token("tok");
    a.set_last_name("Pérez");
    return a;
  });
  auto done = settle(datasource->signIn(QStringLiteral("ana"), QStringLiteral(" secreta ")));
  // ASSERT and not EXPECT, since the lines below dereference the optional, which is empty when the
  // call failed.
  ASSERT_TRUE(done.value);
  EXPECT_EQ(done.value->orgId, "org-1");
  EXPECT_EQ(done.value->sessionToken, "tok");
  EXPECT_EQ(done.value->userId, "u-1");
  EXPECT_EQ(done.value->name, "Ana");
  EXPECT_EQ(done.value->email, "ana@tienda.cl");
  EXPECT_EQ(done.value->role, "admin");
  EXPECT_EQ(done.value->storeIds, QStringList({"s-2", "s-1"}));
  EXPECT_EQ(done.value->modules, QStringList({"catalog.products"}));
}

// The answer carries an organisation and a token, as a normal sign-in would, so the flag alone
// turns it into a failure. Callers get no token to store by mistake.
TEST_F(AuthCallsTest, AnAnswerThatAsksForANewPasswordGivesNoSession) {
  auth::SignInResponse answer;
  answer.set_org_id("org-1");
  answer.set_session_token("tok");
  answer.set_force_change_password(true);
  server.reply(kSignIn, answer);
  auto done = settle(datasource->signIn(QStringLiteral("ana"), QStringLiteral("x")));
  ASSERT_TRUE(done.failure);
  EXPECT_EQ(AuthException::kindOf(*done.failure), Kind::PasswordChangeRequired);
  EXPECT_EQ(done.failure->message(), "Debes crear una contraseña nueva para continuar.");
}

TEST_F(AuthCallsTest, PasswordResetRequestGivesBothWaitsInSeconds) {
  server.onUnary<auth::RequestPasswordResetRequest, auth::RequestPasswordResetResponse>(
      kRequest, [](const auth::RequestPasswordResetRequest& r, const ReceivedCall&) {
        EXPECT_EQ(r.email(), "ana@tienda.cl");
        auth::RequestPasswordResetResponse a;
        a.set_expires_in_seconds(90);
        a.set_resend_in_seconds(30);
        return a;
      });
  auto done = settle(datasource->requestPasswordReset(QStringLiteral("ana@tienda.cl")));
  ASSERT_TRUE(done.value);
  EXPECT_EQ(done.value->expiresIn, 90s);
  EXPECT_EQ(done.value->resendIn, 30s);
}

// Both operations answer with an empty message, so success shows only as `ok`. What was sent is
// read afterwards from the calls the server recorded.
TEST_F(AuthCallsTest, ForcedChangeAndResetSendTheirFields) {
  server.reply(kChange, auth::ChangeForcedPasswordResponse());
  server.reply(kReset, auth::ResetPasswordResponse());
  EXPECT_TRUE(settle(datasource->changeForcedPassword("ana", "provisoria", "nueva-clave")).ok);
  EXPECT_TRUE(settle(datasource->resetPassword("ana@tienda.cl", "123456", "nueva-clave")).ok);
  auto change = server.callsTo(kChange).at(0).request<auth::ChangeForcedPasswordRequest>();
  EXPECT_EQ(change.username(), "ana");
  EXPECT_EQ(change.current_password(), "provisoria");
  EXPECT_EQ(change.new_password(), "nueva-clave");
  auto reset = server.callsTo(kReset).at(0).request<auth::ResetPasswordRequest>();
  EXPECT_EQ(reset.email(), "ana@tienda.cl");
  EXPECT_EQ(reset.otp_code(), "123456");
  EXPECT_EQ(reset.new_password(), "nueva-clave");
}

// Selects the operation of a table row. A new value needs a case in both `call` and `pathOf`:
// without one, the first gives an empty future and the second the reset path.
enum class Op { SignIn, Change, Request, Reset };

// One row of the table: the status and text the server fails with, then the exception kind and the
// words expected from it. An empty `serverMessage` shows the operation's fallback text.
struct StatusCase {
  Op op;
  grpc::StatusCode status;
  std::string serverMessage;
  Kind kind;
  QString message;
};

// Brings the four operations to one future type, so a single loop can settle them. The empty
// continuations only drop the value; when a call fails they don't run, and the failure passes
// through to the returned future.
Future<void> call(AuthGrpcDatasource& d, Op op) {
  switch (op) {
    case Op::SignIn:
      return d.signIn("ana", "x").then([](const AuthSession&) {});
    case Op::Change:
      return d.changeForcedPassword("ana", "x", "nueva-clave");
    case Op::Request:
      return d.requestPasswordReset("ana@tienda.cl").then([](const PasswordResetIssued&) {});
    case Op::Reset:
      return d.resetPassword("ana@tienda.cl", "123456", "nueva-clave");
  }
  return {};
}

// Gives a reference, so each path must be a string that outlives the call. Reset leaves the switch
// and takes the final return, which keeps a return on every way out.
const std::string& pathOf(Op op) {
  switch (op) {
    case Op::SignIn: return kSignIn;
    case Op::Change: return kChange;
    case Op::Request: return kRequest;
    case Op::Reset: break;
  }
  return kReset;
}

// The same status means different things per operation. PERMISSION_DENIED is a suspended
// organisation at sign-in, an unknown error in a forced change, and a password reset error in the
// two reset calls. UNAUTHENTICATED means bad credentials only for sign-in and forced change.
TEST_F(AuthCallsTest, EachOperationMapsTheStatusesByItsOwnTable) {
  // These texts win over the server's own: "lento", "caído" and "bad password" in the rows below
  // never reach the user.
  const QString timeout = QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo.");
  const QString unavailable = QStringLiteral("No se pudo conectar con el servidor.");
  const QString invalid = QStringLiteral("Usuario o contraseña incorrectos.");
  const QString suspended =
      QStringLiteral("La cuenta de tu organización está suspendida. Contacta a soporte para reactivarla.");
  // Rows that differ only in the server's text show the fallback. A forced change with
  // INVALID_ARGUMENT and "muy corta" keeps "muy corta", while an empty text gives "No se pudo
  // cambiar la contraseña.". Where an operation has no words of its own, the status number is
  // shown, as in "Error desconocido (7)" for PERMISSION_DENIED.
  const std::vector<StatusCase> cases{
      {Op::SignIn, grpc::INVALID_ARGUMENT, "", Kind::Unknown, "Error desconocido (3)"},
      {Op::SignIn, grpc::DEADLINE_EXCEEDED, "lento", Kind::Unknown, timeout},
      {Op::SignIn, grpc::PERMISSION_DENIED, "suspendida", Kind::OrganizationSuspended, suspended},
      {Op::SignIn, grpc::UNAVAILABLE, "caído", Kind::Unknown, unavailable},
      {Op::SignIn, grpc::UNAUTHENTICATED, "bad password", Kind::InvalidCredentials, invalid},
      {Op::SignIn, grpc::INTERNAL, "falló la base", Kind::Unknown, "falló la base"},
      {Op::SignIn, grpc::INTERNAL, "", Kind::Unknown, "Error desconocido (13)"},
      {Op::Change, grpc::INVALID_ARGUMENT, "muy corta", Kind::PasswordReset, "muy corta"},
      {Op::Change, grpc::INVALID_ARGUMENT, "", Kind::PasswordReset, "No se pudo cambiar la contraseña."},
      {Op::Change, grpc::DEADLINE_EXCEEDED, "", Kind::Unknown, timeout},
      {Op::Change, grpc::PERMISSION_DENIED, "", Kind::Unknown, "Error desconocido (7)"},
      {Op::Change, grpc::PERMISSION_DENIED, "no permitido", Kind::Unknown, "no permitido"},
      {Op::Change, grpc::UNAVAILABLE, "", Kind::Unknown, unavailable},
      {Op::Change, grpc::UNAUTHENTICATED, "", Kind::InvalidCredentials, invalid},
      {Op::Request, grpc::INVALID_ARGUMENT, "", Kind::PasswordReset, "No se pudo completar la operación."},
      {Op::Request, grpc::PERMISSION_DENIED, "espera un poco", Kind::PasswordReset, "espera un poco"},
      {Op::Request, grpc::DEADLINE_EXCEEDED, "", Kind::Unknown, timeout},
      {Op::Request, grpc::UNAVAILABLE, "", Kind::Unknown, unavailable},
      {Op::Request, grpc::UNAUTHENTICATED, "", Kind::Unknown, "Error desconocido (16)"},
      {Op::Reset, grpc::INVALID_ARGUMENT, "código vencido", Kind::PasswordReset, "código vencido"},
      {Op::Reset, grpc::PERMISSION_DENIED, "", Kind::PasswordReset, "No se pudo completar la operación."},
      {Op::Reset, grpc::UNAUTHENTICATED, "sin sesión", Kind::Unknown, "sin sesión"},
      {Op::Reset, grpc::NOT_FOUND, "", Kind::Unknown, "Error desconocido (5)"},
  };
  for (const StatusCase& c : cases) {
    // Every row fails on the same source lines, so the trace is what tells which row it was.
    SCOPED_TRACE(pathOf(c.op) + " status " + std::to_string(c.status) + " '" + c.serverMessage + "'");
    // Rows share paths, so each failure set here has to replace the one left by the row before.
    server.fail(pathOf(c.op), c.status, c.serverMessage);
    auto done = settle(call(*datasource, c.op));
    // Ends the whole test, not just this row, when a call succeeds; the rows after it are then not
    // checked.
    ASSERT_TRUE(done.failure);
    EXPECT_EQ(AuthException::kindOf(*done.failure), c.kind);
    // Independent of the exception's kind: a sign-in that ends with DEADLINE_EXCEEDED is
    // Kind::Unknown, yet its call kind is still Timeout.
    EXPECT_EQ(done.failure->callFailure(), GrpcError::kindOf(c.status)) << "the call's kind travels";
    EXPECT_EQ(done.failure->message(), c.message);
  }
}

// A refused sign-out still settles as a success. No session is stored in this test, so the
// header's token can only come from the argument.
TEST_F(AuthCallsTest, SignOutSendsTheGivenTokenAndSwallowsTheServersRefusal) {
  server.fail(kSignOut, grpc::UNAUTHENTICATED, "session expired");
  auto done = settle(datasource->signOut(QStringLiteral("token-viejo")));
  EXPECT_TRUE(done.ok);
  ASSERT_EQ(server.callsTo(kSignOut).size(), 1u);
  EXPECT_EQ(server.callsTo(kSignOut)[0].header("x-session-token"), "token-viejo");
}

TEST_F(AuthCallsTest, SignOutGivesUpAtItsTimeOutWithoutAnError) {
  // Pins the default limit on its own, because the call below runs with a shorter one and would
  // not notice a change.
  EXPECT_EQ(AuthGrpcDatasource::kSignOutTimeout, 5000ms);
  server.hold(kSignOut);
  AuthGrpcDatasource shortLimit(scope.read(apiClientsProvider), 100ms);  // the 5 s limit, shortened for the test
  EXPECT_TRUE(settle(shortLimit.signOut(QStringLiteral("tok"))).ok);
}

TEST_F(AuthCallsTest, SignOutAgainstAServerThatIsDownChangesNothing) {
  // Declared outside the block so that the settings outlive the server they describe. Once the
  // block ends they name an endpoint whose server has been destroyed.
  ChannelSettings settings;
  {
    GrpcTestServer gone(GrpcTestServer::Security::Plaintext);
    settings = gone.channelSettings();
  }
  scope.overrideValue(grpcChannelProvider, createChannel(settings, nullptr));
  EXPECT_TRUE(settle(datasource->signOut(QStringLiteral("tok"))).ok);
}

}  // namespace
