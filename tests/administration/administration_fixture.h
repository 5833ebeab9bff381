#pragma once
// The suite's fixture: the settings suite's (a real database file, the gRPC test server,
// a fake clock, a signed-in session of "org-1") with a router for the page bars, and a
// way to show a page and wait for its first load.
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "settings_fixture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace morvia::test {

class AdministrationFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    applyAppTheme(AppTheme::light());
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          return in;
        },
        appRoutes(), QStringLiteral("/settings"));
  }

  // Replaces the field's text as typing would (QTest's key clicks take ASCII only).
  static void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
  }

  static QString screenshotFolder() {
    const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/administration-screens");
    QDir().mkpath(folder);
    return folder;
  }

  std::unique_ptr<AppRouter> router;
};

}  // namespace morvia::test
