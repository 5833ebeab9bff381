/*
 * Checks that the published permissions follow the session: unrestricted without one, limited to
 * its module keys once saved, and unrestricted again after clearing. The session's storage is
 * overridden with test preferences before anything is read from the scope.
 */
#include "core/permissions/module_permissions_provider.h"
#include "platform/preferences_service.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QHash>

#include <gtest/gtest.h>

namespace morvia {
namespace {

AuthSession sessionWith(const QStringList& modules) {
  return AuthSession{QStringLiteral("org-1"), QStringLiteral("token"), QStringLiteral("user-1"), QStringLiteral("Ana"),
                     QStringLiteral("ana@example.cl"), QStringLiteral("cajera"), {}, modules};
}

TEST(ModulePermissionsProviderTest, FollowsTheSession) {
  test::TestPreferences preferences;
  Scope scope;
  scope.overrideValue(sessionLocalDatasourceProvider,
                      std::make_shared<SessionLocalDatasource>([&preferences] { return &preferences; }));
  auto permissions = scope.read(modulePermissionsProvider);
  EXPECT_TRUE(permissions->state().isUnrestricted()) << "no session: everything";

  auto session = scope.read(sessionProvider);
  // The padded, capitalised key must come out as plain "sales".
  session->save(sessionWith({QStringLiteral(" Sales "), QStringLiteral("sales.reports")}));
  EXPECT_EQ(permissions->state(), ModulePermissions::fromKeys({QStringLiteral("sales"), QStringLiteral("sales.reports")}));
  EXPECT_FALSE(permissions->state().allows(QStringLiteral("pos")));

  int changes = 0;
  QObject::connect(permissions.get(), &NotifierBase::changed, permissions.get(), [&] { ++changes; });
  // " Sales " and "sales" normalise to the same set, so this save leaves the state equal and no
  // change is signalled.
  session->save(sessionWith({QStringLiteral("sales"), QStringLiteral("sales.reports")}));
  EXPECT_EQ(changes, 0) << "the same keys are not published again";

  session->clear();
  EXPECT_TRUE(permissions->state().isUnrestricted());
  // The counter was still 0 after the repeated save, so this single change comes from clearing.
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace morvia
