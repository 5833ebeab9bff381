/*
 * Tests the sign-in page end to end: text typed into its widgets goes through the auth notifier to
 * a loopback server, and the result comes back as page state, error texts, a snack bar or a stored
 * session. Each test gets a shown page and scripts the answer before submitting. The sign-in tests
 * then wait until the notifier has left its loading state. Two further flows start from the same
 * page: the forced change of a provisional password, which swaps the form in place, and the
 * forgotten password dialog, which opens over it.
 */
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/grpc_providers.h"
#include "core/router/view/page_registry.h"
#include "features/auth/auth_registration.h"
#include "features/device/device_registration.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/auth/presentation/providers/auth_notifier.h"
#include "core/session/session_provider.h"
#include "features/auth/presentation/widgets/brand_panel.h"
#include "features/auth/presentation/widgets/forgot_password_dialog.h"
#include "pages_fixture.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

class LoginPageTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    page = std::make_unique<LoginPage>(scope);
    // 1200 is above the 900 pixel limit, so tests start in the wide layout with the brand panel.
    page->resize(1200, 800);
    page->show();
    flushEvents();
  }
  // The page uses the fixture's scope and has to be gone before the base class takes it down; the
  // member's own destructor would run too late.
  void TearDown() override {
    page.reset();
    PagesFixture::TearDown();
  }
  // Waits until the sign-in started by the page has settled.
  void settleSignIn() {
    // Any state other than Loading ends the wait, including the one before a sign-in, so call this
    // only after the submit. The flush then lets the page show the outcome.
    ASSERT_TRUE(waitUntil([&] { return scope.read(authNotifierProvider)->state().kind != AuthState::Kind::Loading; }));
    flushEvents();
  }

  std::unique_ptr<LoginPage> page;
};

TEST_F(LoginPageTest, TheBrandPanelShowsFrom900PixelsAndTheFormLogoBelow) {
  // 900 is the first width with the panel and 899 the last without it, so the two sizes pin the
  // limit to the pixel. Exactly one of panel and logo is visible on each side.
  page->resize(900, 700);
  flushEvents();
  EXPECT_TRUE(page->brandPanel()->isVisible());
  EXPECT_FALSE(page->formLogo()->isVisible());
  page->resize(899, 700);
  flushEvents();
  EXPECT_FALSE(page->brandPanel()->isVisible());
  EXPECT_TRUE(page->formLogo()->isVisible());
}

TEST_F(LoginPageTest, ThePagesAreRegisteredUnderTheirRouteIds) {
  // The registry is local to the test, so what it holds comes from the two calls below.
  PageRegistry registry;
  registerAuthFeature(scope, registry);
  registerDeviceFeature(scope, registry);
  EXPECT_TRUE(registry.has(QStringLiteral("LoginPage")));
  EXPECT_TRUE(registry.has(QStringLiteral("DeviceSetupPage")));
}

TEST_F(LoginPageTest, TheSquarePatternIsTheSameOnEveryRunAndGrowsTowardsTheBottom) {
  // Side squared times opacity measures how much ink a square puts down. Summed over 40 columns,
  // the first row (0) is compared with the last (29 of 30), because single squares vary and only
  // the total has to grow.
  double topArea = 0, bottomArea = 0;
  for (int c = 0; c < 40; ++c) {
    const auto top = BrandPanel::squareAt(0, c, 30);
    const auto bottom = BrandPanel::squareAt(29, c, 30);
    EXPECT_EQ(top.side, BrandPanel::squareAt(0, c, 30).side);
    topArea += top.side * top.side * top.opacity;
    bottomArea += bottom.side * bottom.side * bottom.opacity;
  }
  EXPECT_LT(topArea, bottomArea);
}

TEST_F(LoginPageTest, AUserNameOfSpacesIsRefusedAndNothingIsSent) {
  type(page->userField(), "   ");
  type(page->passwordField(), "clave");
  QTest::mouseClick(page->signInButton(), Qt::LeftButton);
  EXPECT_EQ(page->userField()->errorText(), "Ingresa tu usuario");
  flushEvents();
  EXPECT_TRUE(server.callsTo(kSignIn).empty());

  // With a valid user name the password is the only thing missing. Typing an empty text clears the
  // "clave" left from the first part.
  type(page->userField(), "ana");
  type(page->passwordField(), "");
  QTest::mouseClick(page->signInButton(), Qt::LeftButton);
  EXPECT_EQ(page->passwordField()->errorText(), "Ingresa tu contraseña");
}

TEST_F(LoginPageTest, APasswordOfSpacesIsSentAsTypedWithTheTrimmedUserName) {
  // The flag says whether the server demands a password change; false gives a plain session.
  answerSignIn(false);
  type(page->userField(), "  ana ");
  // Spaces may be part of a password, so they are neither trimmed nor taken as empty, unlike those
  // of the user name.
  type(page->passwordField(), "   ");
  QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
  // Read right after the key press, before any waiting: the form must lock at once, or a second
  // Return could send the request twice. The eye stays usable because it only changes how the text
  // is shown.
  EXPECT_TRUE(page->isLoading());
  EXPECT_FALSE(page->signInButton()->isEnabled());
  EXPECT_FALSE(page->userField()->lineEdit()->isEnabled());
  EXPECT_FALSE(page->forgotButton()->isEnabled());
  EXPECT_TRUE(page->passwordField()->eyeButton()->isEnabled());
  settleSignIn();
  ASSERT_EQ(server.callsTo(kSignIn).size(), 1u);
  const auto request = server.callsTo(kSignIn).at(0).request<auth::SignInRequest>();
  EXPECT_EQ(request.username(), "ana");
  EXPECT_EQ(request.password(), "   ");
  // Waited for separately, since the session may be published after the notifier has settled.
  EXPECT_TRUE(waitUntil([&] { return scope.read(sessionProvider)->session().has_value(); }));
  EXPECT_FALSE(page->isLoading());
  EXPECT_TRUE(page->signInButton()->isEnabled());
}

TEST_F(LoginPageTest, ARefusedSignInShowsTheMessageInTheFormAndAsASnackBarUntilTyping) {
  server.fail(kSignIn, grpc::UNAUTHENTICATED, "bad password");
  type(page->userField(), "ana");
  type(page->passwordField(), "mala");
  QTest::mouseClick(page->signInButton(), Qt::LeftButton);
  settleSignIn();
  // The server's own "bad password" is not shown; this status has a fixed text of the app.
  EXPECT_EQ(page->errorMessage(), "Usuario o contraseña incorrectos.");
  EXPECT_TRUE(page->errorRow()->isVisible());
  ASSERT_NE(SnackBar::current(page.get()), nullptr);
  EXPECT_EQ(SnackBar::current(page.get())->text(), "Usuario o contraseña incorrectos.");
  // The notifier is back to idle although the error is still on screen, so the message is held by
  // the page and lasts until the user types.
  EXPECT_EQ(scope.read(authNotifierProvider)->state().kind, AuthState::Kind::Idle);

  // Key presses are used here because clearing the error is a reaction to the user editing the
  // field.
  QTest::keyClicks(page->passwordField()->lineEdit(), "x");
  EXPECT_TRUE(page->errorMessage().isEmpty());
  EXPECT_FALSE(page->errorRow()->isVisible());
}

TEST_F(LoginPageTest, AServerThatNeverAnswersEndsInTheTimeOutMessageAndFreesTheForm) {
  ChannelSettings settings = server.channelSettings();
  settings.unaryTimeoutMs = 300;  // the 20 s default, shortened for the test
  // The data sources take their channel when they are built: a page on the new channel.
  page.reset();
  // The order matters: the old page goes first, then the channel is replaced, then the new page is
  // built and picks it up. A page built earlier would keep the normal time-out.
  scope.overrideValue(grpcChannelProvider, createChannel(settings, nullptr));
  page = std::make_unique<LoginPage>(scope);
  page->resize(1200, 800);
  page->show();
  flushEvents();
  // The call is received but left without an answer, so only the 300 ms limit can end it.
  server.hold(kSignIn);
  type(page->userField(), "ana");
  type(page->passwordField(), "clave");
  QTest::mouseClick(page->signInButton(), Qt::LeftButton);
  EXPECT_TRUE(page->isLoading());
  settleSignIn();
  EXPECT_EQ(page->errorMessage(), "La solicitud tardó demasiado. Intenta de nuevo.");
  EXPECT_FALSE(page->isLoading());
  EXPECT_TRUE(page->signInButton()->isEnabled());
  EXPECT_TRUE(page->userField()->lineEdit()->isEnabled());
}

TEST_F(LoginPageTest, MarkupInAServerMessageIsShownLiterally) {
  // This status passes the server's text on to the user, which makes it the way for foreign markup
  // to reach the labels.
  const QString hostile = QStringLiteral("<b>Cuenta</b> bloqueada<script>alert(1)</script>");
  server.fail(kSignIn, grpc::FAILED_PRECONDITION, hostile.toStdString());
  type(page->userField(), "ana");
  type(page->passwordField(), "clave");
  QTest::mouseClick(page->signInButton(), Qt::LeftButton);
  settleSignIn();
  EXPECT_EQ(page->errorMessage(), hostile);
  // A QLabel guesses its format by default and would render text that looks like HTML; plain text
  // has to be set explicitly.
  EXPECT_EQ(page->errorRow()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(page->errorRow()->text().contains(hostile));
  SnackBar* bar = SnackBar::current(page.get());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(), hostile);
  const auto labels = bar->findChildren<QLabel*>();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(labels.isEmpty());
  for (QLabel* label : labels) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(LoginPageTest, ASessionWithAnOversizedTokenIsRefusedAndNotStored) {
  auth::SignInResponse a;
  a.set_org_id("org-1");
  a.set_user_id("u-1");
  // 51,200 bytes, in an otherwise complete answer, so the size of the token is the only reason to
  // refuse it.
  a.set_session_token(std::string(50 * 1024, 't'));
  server.reply(kSignIn, a);
  type(page->userField(), "ana");
  type(page->passwordField(), "clave");
  QTest::mouseClick(page->signInButton(), Qt::LeftButton);
  settleSignIn();
  EXPECT_EQ(page->errorMessage(), "El servidor envió una sesión inválida.");
  // Checked in both places: neither the running app nor the stored preferences may hold the
  // refused session.
  EXPECT_FALSE(scope.read(sessionProvider)->session().has_value());
  EXPECT_FALSE(prefs->contains(QStringLiteral("session_token")));
}

TEST_F(LoginPageTest, TheForcedChangeSharesTheEyeAndBackKeepsThePassword) {
  answerSignIn(true);
  type(page->userField(), "ana");
  type(page->passwordField(), "provisoria");
  QTest::mouseClick(page->signInButton(), Qt::LeftButton);
  settleSignIn();
  // A forced change is not a failure: the notifier returns to idle and the page switches its form.
  ASSERT_TRUE(page->isForcing());
  EXPECT_EQ(scope.read(authNotifierProvider)->state().kind, AuthState::Kind::Idle);

  // The eye of this form shows every password field of the page.
  EXPECT_EQ(page->newPasswordField()->eyeButton()->toolTip(), "Mostrar contraseña");
  QTest::mouseClick(page->newPasswordField()->eyeButton(), Qt::LeftButton);
  EXPECT_EQ(page->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(page->repeatField()->lineEdit()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(page->passwordField()->eyeButton()->toolTip(), "Ocultar contraseña");

  // "corta" has 5 characters and "otra" differs from it, so one click reports both errors, each
  // under its own field.
  type(page->newPasswordField(), "corta");
  type(page->repeatField(), "otra");
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  EXPECT_EQ(page->newPasswordField()->errorText(), "Usa al menos 8 caracteres");
  EXPECT_EQ(page->repeatField()->errorText(), "Las contraseñas no coinciden");

  // Going back empties only the two new fields. The provisional password stays, so the user can
  // sign in again without retyping it.
  QTest::mouseClick(page->backButton(), Qt::LeftButton);
  EXPECT_FALSE(page->isForcing());
  EXPECT_EQ(page->passwordField()->text(), "provisoria");
  EXPECT_TRUE(page->newPasswordField()->text().isEmpty());
  EXPECT_TRUE(page->repeatField()->text().isEmpty());
}

TEST_F(LoginPageTest, ASuccessfulForcedChangeSendsTheProvisionalPasswordAndClearsIt) {
  answerSignIn(true);
  type(page->userField(), " ana ");
  type(page->passwordField(), "provisoria");
  QTest::mouseClick(page->signInButton(), Qt::LeftButton);
  settleSignIn();
  ASSERT_TRUE(page->isForcing());

  server.reply(kChange, auth::ChangeForcedPasswordResponse());
  // Replaces the earlier answer: a sign-in made after the change no longer demands one.
  answerSignIn(false);
  type(page->newPasswordField(), "nueva-clave");
  type(page->repeatField(), "nueva-clave");
  QTest::keyClick(page->repeatField()->lineEdit(), Qt::Key_Return);
  // Leaving the forced form is the sign that the change went through, so the recorded call can be
  // read after it.
  ASSERT_TRUE(waitUntil([&] { return !page->isForcing(); }));
  const auto change = server.callsTo(kChange).at(0).request<auth::ChangeForcedPasswordRequest>();
  // User name and current password come from the first form, the name trimmed; the user does not
  // type them again.
  EXPECT_EQ(change.username(), "ana");
  EXPECT_EQ(change.current_password(), "provisoria");
  EXPECT_EQ(change.new_password(), "nueva-clave");
  // The provisional password is no longer valid after the change, so the page must not offer it
  // again.
  EXPECT_TRUE(page->passwordField()->text().isEmpty());
}

// One row of the table: what is in the user field, and what the dialog should start with.
struct InitialEmailCase {
  QString userName;
  QString email;
};

// Inherits the ready page from LoginPageTest and adds the parameter, so each case runs on a page
// of its own.
class LoginForgotTest : public LoginPageTest, public ::testing::WithParamInterface<InitialEmailCase> {};

TEST_P(LoginForgotTest, TheUserNameIsTheInitialEmailOnlyWhenItHasAnAt) {
  type(page->userField(), GetParam().userName);
  QTest::mouseClick(page->forgotButton(), Qt::LeftButton);
  flushEvents();
  ASSERT_NE(ForgotPasswordDialog::current(), nullptr);
  EXPECT_EQ(ForgotPasswordDialog::current()->emailField()->text(), GetParam().email);
}

// "ana" has no @ and leaves the e-mail empty; the second case has one and is passed on without its
// spaces.
INSTANTIATE_TEST_SUITE_P(Cases, LoginForgotTest,
                         ::testing::Values(InitialEmailCase{"ana", ""},
                                           InitialEmailCase{"  ana@tienda.cl ", "ana@tienda.cl"}));

TEST_F(LoginPageTest, AChangedPasswordClearsTheFieldAndSaysSo) {
  // The request needs a real answer here, because the dialog has to reach its code step before a
  // new password can be entered.
  server.onUnary<auth::RequestPasswordResetRequest, auth::RequestPasswordResetResponse>(
      kRequest, [](const auth::RequestPasswordResetRequest&, const ReceivedCall&) {
        auth::RequestPasswordResetResponse a;
        a.set_expires_in_seconds(600);
        a.set_resend_in_seconds(30);
        return a;
      });
  server.reply(kReset, auth::ResetPasswordResponse());
  type(page->userField(), "ana@tienda.cl");
  type(page->passwordField(), "olvidada");
  QTest::mouseClick(page->forgotButton(), Qt::LeftButton);
  flushEvents();
  auto* dialog = ForgotPasswordDialog::current();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return dialog->codeSent() && !dialog->isBusy(); }));
  type(dialog->codeField(), "123456");
  type(dialog->newPasswordField(), "nueva-clave");
  type(dialog->repeatField(), "nueva-clave");
  QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
  // The field held "olvidada", so its emptying shows that the page has received the dialog's
  // result; the snack bar is checked after that.
  ASSERT_TRUE(waitUntil([&] { return page->passwordField()->text().isEmpty(); }));
  ASSERT_NE(SnackBar::current(page.get()), nullptr);
  EXPECT_EQ(SnackBar::current(page.get())->text(), "Contraseña actualizada. Ya puedes ingresar.");
  // The dialog must have closed completely, with no overlay left covering the page.
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
}

}  // namespace
}  // namespace morvia::test
