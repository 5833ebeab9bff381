// Sign-in from the notifier's side: the server's answer, the local data guard, the
// stored session and the forced password change.
#include "auth_fixture.h"
#include "database/database_providers.h"
#include "features/auth/presentation/providers/auth_notifier.h"
#include "core/session/session_provider.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "proto/auth.pb.h"
#include "grpc/test_routes.h"

using namespace morvia;
using namespace morvia::test;
using StateKind = AuthState::Kind;

namespace {

using namespace test_routes;
// The preference that names the organisation owning this machine's local data. The tests set it to
// stage an earlier owner and read it to see whether a sign-in took over.
const QString kOwner = QStringLiteral("local_data_org_id");

// Adds two recorders to the fixture: the tokens handed to the remote sign-out, and the kinds of
// state the notifier went through.
class AuthNotifierTest : public AuthFixture {
 protected:
  void SetUp() override {
    AuthFixture::SetUp();
    scope.overrideValue(remoteSignOutProvider, std::make_shared<RemoteSignOut>([this](const QString& token) {
                          signedOut << token;
                          return readyFuture();
                        }));
  }
  // Sets one fixed answer for sign-in, whatever the credentials; tests that care about the request
  // look at the server's recorded calls.
  void answer(const std::string& org, const std::string& token, bool forceChange = false) {
    auth::SignInResponse a;
    a.set_org_id(org);
    a.set_user_id("u-1");
    a.set_name("Ana");
    a.set_session_token(token);
    a.set_force_change_password(forceChange);
    server.reply(kSignIn, a);
  }
  // Connects on the first call only. A second connection would record each change twice and break
  // the exact comparison of `seen`; changes made before the first call are not recorded.
  std::shared_ptr<AuthNotifier> notifier() {
    auto n = scope.read(authNotifierProvider);
    if (!watching) {
      // The lambda holds a raw pointer, since a shared one would keep the notifier alive through
      // its own connection. As the notifier is also the context object, the connection ends with
      // it.
      QObject::connect(n.get(), &NotifierBase::changed, n.get(), [this, raw = n.get()] { seen.push_back(raw->state().kind); });
      watching = true;
    }
    return n;
  }
  std::optional<AuthSession> storedSession() { return scope.read(sessionProvider)->session(); }

  QStringList signedOut;
  std::vector<StateKind> seen;
  bool watching = false;
};

TEST_F(AuthNotifierTest, ASuccessfulSignInRecordsTheOwnerAndStoresTheSession) {
  answer("org-1", "tok-1");
  auto auth = notifier();
  settle(auth->signIn(QStringLiteral("ana"), QStringLiteral("clave")));
  // Exactly two changes: a repeated notification would fail here too.
  EXPECT_EQ(seen, std::vector<StateKind>({StateKind::Loading, StateKind::Success}));
  ASSERT_TRUE(storedSession());
  EXPECT_EQ(storedSession()->sessionToken, "tok-1");
  EXPECT_EQ(prefs->string("session_token"), "tok-1");
  EXPECT_EQ(prefs->string(kOwner), "org-1");
  EXPECT_TRUE(signedOut.isEmpty());
}

// The token in the answer must not be stored. The absent owner key shows that the guard was not
// reached, as a completed sign-in writes it.
TEST_F(AuthNotifierTest, AnAnswerAskingForANewPasswordStoresNothingAndSkipsTheGuard) {
  answer("org-1", "tok-1", /*forceChange=*/true);
  auto auth = notifier();
  settle(auth->signIn(QStringLiteral("ana"), QStringLiteral("provisoria")));
  EXPECT_EQ(auth->state().kind, StateKind::PasswordChangeRequired);
  EXPECT_FALSE(storedSession());
  EXPECT_FALSE(prefs->contains(kOwner));
  auth->reset();
  EXPECT_EQ(auth->state().kind, StateKind::Idle);
}

// One sale that belongs to org-old is enough for the guard to refuse org-new, and the message
// counts it: "1 registros". The server has already opened a session by then, so its token,
// tok-new, must be signed out, while the owner and the sale stay as they were.
TEST_F(AuthNotifierTest, ARefusalOfTheGuardSignsTheNewSessionOutAndKeepsTheOldData) {
  prefs->setValue(kOwner, QStringLiteral("org-old"));
  exec("INSERT INTO local_sales (id, store_id, device_id, created_at, updated_at, status) VALUES ('s','s','d',0,0,'completed')");
  answer("org-new", "tok-new");
  auto auth = notifier();
  settle(auth->signIn(QStringLiteral("ana"), QStringLiteral("clave")));
  ASSERT_EQ(auth->state().kind, StateKind::Failure);
  EXPECT_TRUE(auth->state().message.startsWith("Este equipo tiene 1 registros"));
  EXPECT_FALSE(storedSession());
  EXPECT_EQ(signedOut, QStringList({"tok-new"}));
  EXPECT_EQ(prefs->string(kOwner), "org-old");
  EXPECT_EQ(count("local_sales"), 1);
}

TEST_F(AuthNotifierTest, AFailingGuardEndsInTheUnexpectedErrorWithoutSigningOut) {
  // A database path that cannot be opened makes the guard's first query fail.
  scope.overrideValue(db::databasePathProvider, std::make_shared<QString>(dir.path()));
  // The server accepts this sign-in, so the failure below comes from the guard. Unlike a refusal,
  // it leaves `signedOut` empty and shows a general text instead of the database's error.
  answer("org-1", "tok-1");
  auto auth = notifier();
  settle(auth->signIn(QStringLiteral("ana"), QStringLiteral("clave")));
  EXPECT_EQ(auth->state().kind, StateKind::Failure);
  EXPECT_EQ(auth->state().message, "Error inesperado. Intenta de nuevo.");
  EXPECT_FALSE(storedSession());
  EXPECT_TRUE(signedOut.isEmpty());
}

// Here the old organisation left an enrolment but no sales, so the guard lets the new one in. The
// enrolment already loaded must then disappear from the provider as well.
TEST_F(AuthNotifierTest, SigningIntoAnotherOrganisationReadsTheEnrolmentAgain) {
  prefs->setValue(kOwner, QStringLiteral("org-old"));
  exec("INSERT INTO device_info_local (id, store_id, name, cert_fingerprint, created_at) VALUES ('d-1','s-1','Caja','fp','t')");
  auto device = scope.read(deviceInfoProvider);
  // Loads the record before the sign-in, so there is an old value to replace. The result is an
  // optional within an optional; flattening it makes a failed load and a missing record both stop
  // the test.
  ASSERT_TRUE(settle(device->future()).value.value_or(std::nullopt));
  answer("org-new", "tok-new");
  settle(notifier()->signIn(QStringLiteral("ana"), QStringLiteral("clave")));
  EXPECT_EQ(notifier()->state().kind, StateKind::Success);
  // The sign-in may end while the provider is still reloading, so the record is checked only after
  // loading is over.
  ASSERT_TRUE(waitUntil([&] { return !device->state().isLoading(); }));
  EXPECT_FALSE(device->record());
}

TEST_F(AuthNotifierTest, ARefusalByTheServerShowsItsMessage) {
  server.fail(kSignIn, grpc::UNAUTHENTICATED, "bad password");
  auto auth = notifier();
  settle(auth->signIn(QStringLiteral("ana"), QStringLiteral("mala")));
  EXPECT_EQ(auth->state().kind, StateKind::Failure);
  EXPECT_EQ(auth->state().message, "Usuario o contraseña incorrectos.");
  EXPECT_FALSE(prefs->contains(kOwner));
}

// The result tells whether the password changed, and the state tells how the sign-in that follows
// ended. Here they differ: true, with a Failure state. The recorded request proves that the second
// step used the new password and not the provisional one.
TEST_F(AuthNotifierTest, AForcedChangeThatSucceedsGivesTrueEvenWhenTheSignInAfterItFails) {
  server.reply(kChange, auth::ChangeForcedPasswordResponse());
  server.fail(kSignIn, grpc::UNAVAILABLE, "");
  auto auth = notifier();
  auto changed = settle(auth->changeForcedPassword(QStringLiteral("ana"), QStringLiteral("provisoria"),
                                                   QStringLiteral("nueva-clave")));
  EXPECT_EQ(changed.value, true);
  EXPECT_EQ(auth->state().kind, StateKind::Failure);
  EXPECT_EQ(auth->state().message, "No se pudo conectar con el servidor.");
  ASSERT_EQ(server.callsTo(kSignIn).size(), 1u);
  EXPECT_EQ(server.callsTo(kSignIn)[0].request<auth::SignInRequest>().password(), "nueva-clave");
}

// A refused change comes back as the value false, not as a failed future, and no sign-in is tried
// after it. With no text from the server, the message falls back to the status number, 7.
TEST_F(AuthNotifierTest, AForcedChangeRefusedWithStatus7GivesTheUnknownError) {
  server.fail(kChange, grpc::PERMISSION_DENIED, "");
  auto auth = notifier();
  auto changed = settle(auth->changeForcedPassword("ana", "provisoria", "nueva-clave"));
  EXPECT_EQ(changed.value, false);
  EXPECT_EQ(auth->state().kind, StateKind::Failure);
  EXPECT_EQ(auth->state().message, "Error desconocido (7)");
  EXPECT_TRUE(server.callsTo(kSignIn).empty());
}

}  // namespace
