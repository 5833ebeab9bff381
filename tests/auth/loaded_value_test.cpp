// A value fetched for the session's organisation, across a sign-out and the next
// sign-in: a value a page watches is fetched again at once; one no page watches waits
// until one does, so the next user's role is asked only for what that user opens; a
// value the role may not read is never asked for.
#include "auth_fixture.h"

#include "core/session/session_provider.h"
#include "features/device/presentation/providers/loaded_value_notifier.h"
#include "platform/ready_future.h"

namespace morvia::test {
namespace {

using LoadedValueTest = AuthFixture;

TEST_F(LoadedValueTest, ASignInFetchesOnlyTheValuesAPageWatches) {
  storeSession(QStringLiteral("org-1"));
  auto session = scope.read(sessionProvider);
  int shownFetches = 0;
  int leftFetches = 0;
  auto shown = std::make_shared<LoadedValueNotifier<int>>(session, [&] { return readyFuture(++shownFetches); });
  auto left = std::make_shared<LoadedValueNotifier<int>>(session, [&] { return readyFuture(++leftFetches * 10); });
  QObject page;
  QObject::connect(shown.get(), &NotifierBase::changed, &page, [] {});
  ASSERT_TRUE(waitUntil([&] { return shown->state().hasValue() && left->state().hasValue(); }));
  EXPECT_EQ(shownFetches, 1);
  EXPECT_EQ(leftFetches, 1);

  // The page of `left` went; the user signs out and another signs in.
  session->clear();
  flushEvents();
  storeSession(QStringLiteral("org-1"));
  ASSERT_TRUE(waitUntil([&] { return shownFetches == 2; }));
  flushEvents();
  EXPECT_EQ(leftFetches, 1) << "a value no page shows was asked for the new user";
  EXPECT_TRUE(left->state().isLoading()) << "the signed-out user's value is still shown";

  // A page that shows it again fetches it.
  QObject again;
  QObject::connect(left.get(), &NotifierBase::changed, &again, [] {});
  ASSERT_TRUE(waitUntil([&] { return left->state().hasValue(); }));
  EXPECT_EQ(leftFetches, 2);
  EXPECT_EQ(left->state().value(), 20);
}

// A value only some roles may read: a page watches it throughout, and the server is
// asked for it only while the signed-in role may read it; for another role it is empty.
TEST_F(LoadedValueTest, AValueTheRoleMayNotReadIsEmptyAndNeverFetched) {
  auto session = scope.read(sessionProvider);
  const auto signIn = [&](const QStringList& modules) {
    AuthSession s;
    s.orgId = QStringLiteral("org-1");
    s.sessionToken = QStringLiteral("token-") + modules.join(QLatin1Char('-'));
    s.userId = QStringLiteral("user-1");
    s.modules = modules;
    session->save(s);
  };
  signIn({QStringLiteral("stock")});
  int fetches = 0;
  auto prices = std::make_shared<LoadedValueNotifier<int>>(
      session, [&] { return readyFuture(++fetches * 10); },
      [](const AuthSession& s) { return s.modules.contains(QStringLiteral("prices")); });
  QObject page;
  QObject::connect(prices.get(), &NotifierBase::changed, &page, [] {});
  flushEvents();
  ASSERT_TRUE(prices->state().hasValue());
  EXPECT_EQ(prices->state().value(), 0);
  prices->ensureLoaded();
  prices->reload();
  flushEvents();
  EXPECT_EQ(fetches, 0) << "asked for a role that may not read it";

  session->clear();
  flushEvents();
  signIn({QStringLiteral("prices")});
  ASSERT_TRUE(waitUntil([&] { return prices->state().hasValue() && prices->state().value() == 10; }));
  EXPECT_EQ(fetches, 1);

  // The next user may not read it: the previous user's value goes and nothing is asked.
  session->clear();
  flushEvents();
  signIn({QStringLiteral("stock")});
  flushEvents();
  EXPECT_EQ(fetches, 1);
  ASSERT_TRUE(prices->state().hasValue());
  EXPECT_EQ(prices->state().value(), 0);
}

}  // namespace
}  // namespace morvia::test
