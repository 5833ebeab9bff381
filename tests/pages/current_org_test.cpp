// The organisation of the session, asked of the server over loopback: what the home
// shows as the shop's name and avatar.
#include "features/settings/presentation/providers/current_org_provider.h"
#include "core/session/session_provider.h"
#include "pages_fixture.h"
#include "proto/organization.pb.h"
#include "grpc/test_routes.h"

namespace morvia::test {
namespace {

using namespace test_routes;

class CurrentOrgTest : public PagesFixture {
 protected:
  void replyOrg(const std::string& name, const std::string& avatar = {}) {
    organization::GetOrganizationResponse answer;
    answer.set_id("org-1");
    answer.set_name(name);
    answer.set_tax_id("76.123.456-7");
    answer.set_avatar_path(avatar);
    server.reply(kOrganization, answer);
  }
  bool settled(const CurrentOrgNotifier& org) {
    return waitUntil([&] { return !org.state().isLoading(); });
  }
};

TEST_F(CurrentOrgTest, FollowsTheSessionAndIsAskedAgainOnRetry) {
  replyOrg("Panadería La Espiga", "orgs/org-1/logo.png");
  auto org = scope.read(currentOrgProvider);
  // Nobody signed in: nothing to ask for.
  ASSERT_TRUE(settled(*org));
  ASSERT_TRUE(org->state().hasValue());
  EXPECT_FALSE(org->state().value().has_value());
  EXPECT_TRUE(server.callsTo(kOrganization).empty());

  storeSession(QStringLiteral("org-1"));
  ASSERT_TRUE(waitUntil([&] { return org->state().hasValue() && org->state().value().has_value(); }));
  EXPECT_EQ(org->state().value()->name, QStringLiteral("Panadería La Espiga"));
  EXPECT_EQ(org->state().value()->avatarPath, QStringLiteral("orgs/org-1/logo.png"));
  ASSERT_EQ(server.callsTo(kOrganization).size(), 1u);
  EXPECT_EQ(server.callsTo(kOrganization).front().request<organization::GetOrganizationRequest>().ByteSizeLong(), 0u);

  // The same session published again is not a reason to ask again.
  storeSession(QStringLiteral("org-1"));
  flushEvents();
  EXPECT_EQ(server.callsTo(kOrganization).size(), 1u);

  // Offline: the value fails; a retry after the connection returns gives it again.
  server.fail(kOrganization, grpc::UNAVAILABLE, "");
  org->invalidate();
  ASSERT_TRUE(waitUntil([&] { return org->state().hasError(); }));
  EXPECT_EQ(org->state().error().message(), QStringLiteral("No se pudo conectar con el servidor."));
  replyOrg("Panadería La Espiga SpA");
  org->invalidate();
  ASSERT_TRUE(waitUntil([&] { return org->state().hasValue() && !org->state().isLoading(); }));
  EXPECT_EQ(org->state().value()->name, QStringLiteral("Panadería La Espiga SpA"));
  EXPECT_EQ(server.callsTo(kOrganization).size(), 3u);

  // Signing out leaves no organisation.
  scope.read(sessionProvider)->clear();
  ASSERT_TRUE(waitUntil([&] { return org->state().hasValue() && !org->state().value().has_value(); }));
}

}  // namespace
}  // namespace morvia::test
