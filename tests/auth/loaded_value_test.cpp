// A value fetched for the session's organisation, across a sign-out and the next
// sign-in: a value a page watches is fetched again at once; one no page watches waits
// until one does, so the next user's role is asked only for what that user opens.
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

}  // namespace
}  // namespace morvia::test
