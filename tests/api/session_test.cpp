// The session store over a real QSettings file.
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <gtest/gtest.h>

using namespace morvia;
using namespace morvia::test;

namespace {

// Tests how a session is stored, loaded and removed, from the preference keys up to the notifier
// that publishes it. The datasource reads and writes the keys; the notifier holds the current
// session on top of it and announces changes. The preferences object keeps a log of its
// operations, which lets the tests check the order of writes and removals and not only the final
// state. This helper supplies a session with every field filled, so that a field lost on the way
// shows.
AuthSession fullSession() {
  AuthSession s;
  s.orgId = QStringLiteral("org-1");
  s.sessionToken = QStringLiteral("tok-1");
  s.userId = QStringLiteral("user-1");
  s.name = QStringLiteral("Ana Pérez");
  s.email = QStringLiteral("ana@tienda.cl");
  s.role = QStringLiteral("admin");
  s.storeIds = {QStringLiteral("s1"), QStringLiteral("s2")};
  s.modules = {QStringLiteral("catalog"), QStringLiteral("sales.reports")};
  return s;
}

class SessionTest : public ::testing::Test {
 protected:
  std::shared_ptr<SessionLocalDatasource> datasource() {
    // The datasource receives a function that returns the store, not the store itself. Each call
    // here makes a new datasource over the same preferences, so state held by an earlier one
    // cannot influence the result.
    return std::make_shared<SessionLocalDatasource>([this] { return &preferences; });
  }
  TestPreferences preferences;
};

TEST_F(SessionTest, LoadNeedsTheOrganisationANonEmptyTokenAndTheUser) {
  struct Case {
    const char* what;
    // Holds only the keys that exist in the case, which keeps an absent key apart from one stored
    // as an empty text. The difference matters: an empty organisation or user id still loads, a
    // missing one does not.
    std::map<QString, QString> stored;
    bool loads;
  };
  const std::vector<Case> cases{
      {"complete", {{"session_org_id", "o"}, {"session_token", "t"}, {"session_user_id", "u"}}, true},
      {"empty organisation id", {{"session_org_id", ""}, {"session_token", "t"}, {"session_user_id", "u"}}, true},
      {"empty user id", {{"session_org_id", "o"}, {"session_token", "t"}, {"session_user_id", ""}}, true},
      {"empty token", {{"session_org_id", "o"}, {"session_token", ""}, {"session_user_id", "u"}}, false},
      {"no token", {{"session_org_id", "o"}, {"session_user_id", "u"}}, false},
      {"no organisation", {{"session_token", "t"}, {"session_user_id", "u"}}, false},
      {"no user", {{"session_org_id", "o"}, {"session_token", "t"}}, false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) {
    // Without this, keys from the previous case would complete the next one; "no token", for
    // example, would find the token left by an earlier row.
    for (const auto& k : preferences.keys()) preferences.remove(k);
    for (const auto& [k, v] : c.stored) preferences.setValue(k, v);
    auto ds = datasource();
    const auto session = ds->load();
    EXPECT_EQ(session.has_value(), c.loads) << c.what;
    // The token follows the rule for the whole session: in the "no user" case a token "t" is
    // stored, yet none is reported.
    EXPECT_EQ(ds->storedSessionToken().has_value(), c.loads) << c.what;
    if (session) {
      EXPECT_EQ(session->name, QString()) << "absent texts load as empty: " << c.what;
      EXPECT_TRUE(session->storeIds.isEmpty()) << "absent lists load as empty: " << c.what;
      EXPECT_TRUE(session->modules.isEmpty()) << c.what;
    }
    // An incomplete session is left as it is until the next save or clear.
    for (const auto& [k, v] : c.stored) EXPECT_TRUE(preferences.contains(k)) << c.what;
  }
}

TEST_F(SessionTest, SaveWritesTheEightKeysInOrderAndLoadGivesTheSessionBack) {
  auto ds = datasource();
  // Empties the log so that it holds just what save does.
  preferences.operations.clear();
  ds->save(fullSession());
  EXPECT_EQ(preferences.operations,
            (QStringList{"set session_org_id", "set session_token", "set session_user_id", "set session_user_name",
                         "set session_user_email", "set session_user_role", "set session_store_ids",
                         "set session_modules"}));
  // Lists are the store's own list type, also once read back from the file.
  EXPECT_EQ(preferences.valueOnDisk(QStringLiteral("session_store_ids")).toStringList(), fullSession().storeIds);
  EXPECT_EQ(preferences.valueOnDisk(QStringLiteral("session_user_name")).toString(), QStringLiteral("Ana Pérez"));

  // Loading through a second datasource proves that the values come from the preferences and not
  // from something the saving one remembered.
  const auto loaded = datasource()->load();
  ASSERT_TRUE(loaded);
  const AuthSession expected = fullSession();
  EXPECT_EQ(loaded->orgId, expected.orgId);
  EXPECT_EQ(loaded->sessionToken, expected.sessionToken);
  EXPECT_EQ(loaded->userId, expected.userId);
  EXPECT_EQ(loaded->name, expected.name);
  EXPECT_EQ(loaded->email, expected.email);
  EXPECT_EQ(loaded->role, expected.role);
  EXPECT_EQ(loaded->storeIds, expected.storeIds);
  EXPECT_EQ(loaded->modules, expected.modules);
  EXPECT_EQ(ds->storedSessionToken(), QStringLiteral("tok-1"));
}

TEST_F(SessionTest, TheLegacyKeyIsRemovedOnLoadAndClearRemovesEveryKeyInOrder) {
  auto ds = datasource();
  ds->save(fullSession());
  // Neither key is written by save: the first must go on load, the second belongs to another
  // setting and must survive clear.
  preferences.setValue(QStringLiteral("session_org_key"), QStringLiteral("legacy"));
  preferences.setValue(QStringLiteral("theme_mode"), QStringLiteral("dark"));
  ASSERT_TRUE(ds->load());
  EXPECT_FALSE(preferences.contains(QStringLiteral("session_org_key")));

  // Put back because the load above removed it, so that clear has a legacy key to delete.
  preferences.setValue(QStringLiteral("session_org_key"), QStringLiteral("legacy"));
  preferences.operations.clear();
  ds->clear();
  EXPECT_EQ(preferences.operations,
            (QStringList{"remove session_org_id", "remove session_token", "remove session_org_key",
                         "remove session_user_id", "remove session_user_name", "remove session_user_email",
                         "remove session_user_role", "remove session_store_ids", "remove session_modules"}));
  // Clear removes its own keys by name and does not wipe the store, so the theme remains.
  EXPECT_EQ(preferences.keys(), QStringList{QStringLiteral("theme_mode")});
  EXPECT_FALSE(ds->storedSessionToken().has_value());
  EXPECT_FALSE(ds->load().has_value());
}

TEST_F(SessionTest, TheNotifierLoadsSavesAndClearsPublishingNoSessionBeforeTheKeysGo) {
  // Must come before the provider is read, because the notifier is expected to have its session,
  // and not to be loading, as soon as it exists.
  datasource()->save(fullSession());
  Scope scope;
  scope.overrideValue(sessionLocalDatasourceProvider, datasource());
  auto notifier = scope.read(sessionProvider);
  ASSERT_FALSE(notifier->state().isLoading());
  ASSERT_TRUE(notifier->session());
  EXPECT_EQ(notifier->session()->userId, QStringLiteral("user-1"));

  bool keysPresentWhenPublished = false;
  int published = 0;
  // Looks at the store at the moment of the signal. Afterwards the keys are gone either way, so
  // only a check made inside the handler can show that publishing comes first.
  QObject::connect(notifier.get(), &NotifierBase::changed, [&] {
    ++published;
    keysPresentWhenPublished = preferences.contains(QStringLiteral("session_token"));
  });
  notifier->clear();
  EXPECT_EQ(published, 1);
  EXPECT_TRUE(keysPresentWhenPublished) << "the absence of a session is published first";
  EXPECT_FALSE(notifier->session());
  // Being signed out is an ordinary value with no session in it, neither an error nor a loading
  // state.
  EXPECT_TRUE(notifier->state().hasValue());
  EXPECT_FALSE(preferences.contains(QStringLiteral("session_token")));
  EXPECT_FALSE(scope.read(sessionLocalDatasourceProvider)->storedSessionToken());

  AuthSession next = fullSession();
  next.sessionToken = QStringLiteral("tok-2");
  notifier->save(next);
  // The count runs on from the clear above, so 2 means that save published exactly once.
  EXPECT_EQ(published, 2);
  EXPECT_EQ(notifier->session()->sessionToken, QStringLiteral("tok-2"));
  EXPECT_EQ(scope.read(sessionLocalDatasourceProvider)->storedSessionToken(), QStringLiteral("tok-2"));
  // Reads the preference directly, so the new token is known to be stored and not just held in
  // memory.
  EXPECT_EQ(preferences.string(QStringLiteral("session_token")), QStringLiteral("tok-2"));
}

TEST_F(SessionTest, AnUnavailableStoreIsAnErrorNotASignedOutUser) {
  // A function returning null stands for a store that cannot be opened.
  auto ds = std::make_shared<SessionLocalDatasource>([] { return nullptr; });
  EXPECT_THROW(ds->storedSessionToken(), Failure);
  SessionNotifier notifier(ds);
  // The failure thrown by the datasource ends up in the notifier's state instead of leaving its
  // constructor, so a caller can tell it from having no session.
  EXPECT_TRUE(notifier.state().hasError());
}

}  // namespace
