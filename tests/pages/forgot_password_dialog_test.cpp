/*
 * Exercises the password reset dialog over a plain host widget, from the e-mail step to the code
 * step and on to closing. Opening it yields a future that stays pending while the dialog is open
 * and ends with false on cancel or true after a successful reset. The server is scripted with
 * short times, and the resend countdown runs on the fixture's clock, which the tests advance by
 * hand instead of sleeping. Tests that need the code step reach it through the same helper, which
 * clicks the primary button and waits for the answer.
 */
#include "features/auth/presentation/widgets/forgot_password_dialog.h"
#include "pages_fixture.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace morvia::test {
namespace {

class ForgotPasswordDialogTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    host.resize(1000, 800);
    host.show();
    // 90 seconds is not a whole number of minutes, which makes the rounding visible, and 3 seconds
    // keeps the countdown short enough to check at each step.
    server.onUnary<auth::RequestPasswordResetRequest, auth::RequestPasswordResetResponse>(
        kRequest, [](const auth::RequestPasswordResetRequest&, const ReceivedCall&) {
          auth::RequestPasswordResetResponse a;
          a.set_expires_in_seconds(90);
          a.set_resend_in_seconds(3);
          return a;
        });
  }
  // Each call replaces the stored future, so a test that opens the dialog twice must read the
  // first result before opening again. The events are flushed before the current dialog is looked
  // up.
  ForgotPasswordDialog* open(const QString& email) {
    result = ForgotPasswordDialog::show(&host, scope, email);
    flushEvents();
    return ForgotPasswordDialog::current();
  }
  void sendCode(ForgotPasswordDialog* dialog) {
    QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
    // Both conditions matter: the code step must be showing and the request finished, or the next
    // click could meet a busy dialog.
    ASSERT_TRUE(waitUntil([&] { return dialog->codeSent() && !dialog->isBusy(); }));
  }

  QWidget host;
  // Unfinished means that the dialog has not closed yet; the tests use it to tell an open dialog
  // from a closed one.
  QFuture<std::optional<bool>> result;
};

TEST_F(ForgotPasswordDialogTest, AnInvalidEmailIsRefusedWithoutCallingTheServer) {
  auto* dialog = open("a@");
  QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->emailField()->errorText(), "Escribe un correo válido");
  // Gives a request sent by mistake the chance to reach the server before the list is checked.
  flushEvents();
  EXPECT_TRUE(server.callsTo(kRequest).empty());
  EXPECT_EQ(dialog->primaryButton()->text(), "Enviar código");
}

TEST_F(ForgotPasswordDialogTest, TheCodeStepShowsWholeMinutesAndCountsDownTheResend) {
  // The spaces around the address must be gone both from the request and from the text of the next
  // step.
  auto* dialog = open(" ana@tienda.cl ");
  sendCode(dialog);
  EXPECT_EQ(server.callsTo(kRequest).at(0).request<auth::RequestPasswordResetRequest>().email(), "ana@tienda.cl");
  // 90 seconds is 1.5 minutes and is shown as 1: the rest is dropped, not rounded up.
  EXPECT_EQ(dialog->sentText()->text(),
            "Si ana@tienda.cl tiene una cuenta, enviamos un código. Vence en 1 minutos.");
  EXPECT_EQ(dialog->primaryButton()->text(), "Cambiar contraseña");
  EXPECT_FALSE(dialog->emailField()->isVisible());
  EXPECT_EQ(dialog->resendButton()->text(), "Reenviar código en 3s");
  EXPECT_FALSE(dialog->resendButton()->isEnabled());
  // Moving the clock by one second fires one tick, so the label goes from 3s to 2s at once and
  // without waiting.
  clock->advance(1000);
  EXPECT_EQ(dialog->resendButton()->text(), "Reenviar código en 2s");
  clock->advance(1000);
  EXPECT_EQ(dialog->resendButton()->text(), "Reenviar código en 1s");
  clock->advance(1000);
  EXPECT_EQ(dialog->resendButton()->text(), "Reenviar código");
  EXPECT_TRUE(dialog->resendButton()->isEnabled());
  // The countdown leaves no timer behind once it reaches zero.
  EXPECT_EQ(clock->pendingTimers(), 0);

  // A resend clears the code and starts the countdown again, without the e-mail form.
  type(dialog->codeField(), "12345");
  QTest::mouseClick(dialog->resendButton(), Qt::LeftButton);
  // The first request came from sendCode(), so a count of two proves that the resend asked the
  // server again.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kRequest).size() == 2 && !dialog->isBusy(); }));
  EXPECT_TRUE(dialog->codeField()->text().isEmpty());
  EXPECT_EQ(dialog->resendButton()->text(), "Reenviar código en 3s");
}

TEST_F(ForgotPasswordDialogTest, TheCodeTakesSixDigitsOnly) {
  auto* dialog = open("ana@tienda.cl");
  sendCode(dialog);
  // The letters are dropped and the digits close up: "12a34b5" becomes "12345". That is one digit
  // short, so the submit below is refused although both passwords are valid and equal.
  type(dialog->codeField(), "12a34b5");
  EXPECT_EQ(dialog->codeField()->text(), "12345");
  type(dialog->newPasswordField(), "nueva-clave");
  type(dialog->repeatField(), "nueva-clave");
  QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->codeField()->errorText(), "Escribe los 6 dígitos del código");
  // The new text replaces the old, and the seventh and eighth digits are cut.
  type(dialog->codeField(), "12345678");
  EXPECT_EQ(dialog->codeField()->text(), "123456");
  flushEvents();
  EXPECT_TRUE(server.callsTo(kReset).empty());
}

TEST_F(ForgotPasswordDialogTest, ARefusedResetKeepsTheDialogOpenWithTheServersMessage) {
  server.fail(kReset, grpc::INVALID_ARGUMENT, "Código incorrecto");
  auto* dialog = open("ana@tienda.cl");
  sendCode(dialog);
  type(dialog->codeField(), "123456");
  type(dialog->newPasswordField(), "nueva-clave");
  type(dialog->repeatField(), "nueva-clave");
  QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !dialog->errorLabel()->text().isEmpty(); }));
  EXPECT_FALSE(dialog->isBusy());
  // The future is still pending after the refusal, so the dialog is open and the user can correct
  // the code, which is kept.
  EXPECT_FALSE(result.isFinished());
  EXPECT_EQ(dialog->codeField()->text(), "123456");
  const auto reset = server.callsTo(kReset).at(0).request<auth::ResetPasswordRequest>();
  EXPECT_EQ(reset.otp_code(), "123456");
  EXPECT_EQ(reset.new_password(), "nueva-clave");
}

TEST_F(ForgotPasswordDialogTest, AnUnreachableServerShowsTheGenericErrorOrItsOwnMessage) {
  server.fail(kRequest, grpc::UNAVAILABLE, "down");
  auto* dialog = open("ana@tienda.cl");
  QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
  // Waits for the end of the request as well as for a message, since the label is empty until the
  // failure arrives. The wording is left open here.
  ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy() && !dialog->errorLabel()->text().isEmpty(); }));
  EXPECT_FALSE(dialog->codeSent());
  EXPECT_TRUE(dialog->errorLabel()->isVisible());
}

TEST_F(ForgotPasswordDialogTest, CancelClosesWithFalseAndASuccessWithTrue) {
  auto* dialog = open("ana@tienda.cl");
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  EXPECT_EQ(result.result(), std::optional<bool>(false));

  // The second round starts from a new dialog, with its own future and a request for a new code.
  server.reply(kReset, auth::ResetPasswordResponse());
  dialog = open("ana@tienda.cl");
  sendCode(dialog);
  type(dialog->codeField(), "654321");
  type(dialog->newPasswordField(), "nueva-clave");
  type(dialog->repeatField(), "nueva-clave");
  // Return in the last field submits the form just as the primary button does.
  QTest::keyClick(dialog->repeatField()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  EXPECT_EQ(result.result(), std::optional<bool>(true));
}

TEST_F(ForgotPasswordDialogTest, AClosedDialogStopsItsCountdown) {
  auto* dialog = open("ana@tienda.cl");
  sendCode(dialog);
  // One pending timer is the countdown itself; without this check the zero at the end could also
  // mean that it never started.
  EXPECT_EQ(clock->pendingTimers(), 1);
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  flushEvents();
  // Five seconds is more than the three of the countdown, so a tick still scheduled after closing
  // would come due here.
  clock->advance(5000);
  EXPECT_EQ(clock->pendingTimers(), 0);
}

}  // namespace
}  // namespace morvia::test
