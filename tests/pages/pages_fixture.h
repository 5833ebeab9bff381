/*
 * Sets up page tests with a controllable clock, a fixed application version and scripted answers
 * from the auth server. SetUp lets the auth fixture build its scope first and then overrides the
 * clock and the platform registry in it, so whatever a page reads through that scope is one of
 * these fakes. A test scripts the server by method path, fills in fields by real key events and
 * leaves overlays to TearDown.
 */
#pragma once
// The auth fixture with a fake clock, and the small helpers the page tests share.
#include "auth_fixture.h"
#include "core/providers/clock.h"
#include "core/providers/core_providers.h"
#include "core/providers/platform_providers.h"
#include "platform/package_info_service.h"
#include "platform/platform_registry.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/device/presentation/widgets/auth_form_field.h"
#include "proto/auth.pb.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace morvia::test {

// gRPC paths in the form /package.Service/Method. The server's replies are filed under these
// texts, so a spelling slip would still compile.
inline const std::string kSignIn = "/auth.AuthService/SignIn";
inline const std::string kChange = "/auth.AuthService/ChangeForcedPassword";
inline const std::string kRequest = "/auth.AuthService/RequestPasswordReset";
inline const std::string kReset = "/auth.AuthService/ResetPassword";

// The application's version, for the footer.
class PagesPackageInfo final : public platform::PackageInfoService {
 public:
  QString appName() const override { return QStringLiteral("Morvia"); }
  QString packageName() const override { return QStringLiteral("cl.morvia.pos"); }
  QString version() const override { return QStringLiteral("1.0.0"); }
  QString buildNumber() const override { return QStringLiteral("1"); }
};

class PagesFixture : public AuthFixture {
 protected:
  void SetUp() override {
    AuthFixture::SetUp();
    scope.overrideValue<Clock>(clockProvider, clock);
    // The registry owns the service and deletes it when another is registered under the same name,
    // so packageInfo must not be deleted here.
    packageInfo = new PagesPackageInfo;
    registry->registerService(QString::fromLatin1(platform::service::packageInfo), packageInfo);
    scope.overrideValue(platformRegistryProvider, registry);
  }
  void TearDown() override {
    // Open overlays are listed statically, not per fixture, so one left open would be counted by
    // the next test.
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    flushEvents();
    AuthFixture::TearDown();
  }

  // Replaces the field's text by key events, as a user would. The old text is selected and deleted
  // first, so an empty text leaves the field empty.
  static void type(AuthFormField* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
  }

  void answerSignIn(bool forceChange) {
    auth::SignInResponse a;
    a.set_org_id("org-1");
    a.set_user_id("u-1");
    a.set_name("Ana");
    a.set_session_token("tok");
    a.set_force_change_password(forceChange);
    server.reply(kSignIn, a);
  }

  std::shared_ptr<platform::PlatformRegistry> registry = std::make_shared<platform::PlatformRegistry>();
  PagesPackageInfo* packageInfo = nullptr;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

}  // namespace morvia::test
