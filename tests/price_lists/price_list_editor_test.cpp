// The editor notifier's load, save and delete against a recording client: which calls
// a save makes and in which order, what the state holds afterwards, and the retry
// after a partial failure.
#include "features/price_lists/presentation/providers/price_list_editor_notifier.h"
#include "recording_price_list_api.h"
#include "test_helpers.h"
#include "price_items.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using namespace price_items;

// Runs the notifier against two in-memory doubles: a client that logs its calls as text and a
// catalogue backed by a map. The log gives the order of the calls, and a counter shows how often
// the notifier asked for a refresh.
class EditorTest : public ::testing::Test {
 protected:
  // SaveSequences also calls this between its cases to get fresh doubles. It does not reset the
  // refresh counter, so that test does so itself.
  void SetUp() override {
    api = std::make_shared<RecordingPriceListApi>();
    catalog = std::make_shared<MapCatalog>();
    // The wash is left out of the catalogue although the list prices it, which makes its row a
    // placeholder.
    catalog->items = {{kCoffee, "Café", "Bebidas", 200000, 80000, 19, ""}, {kBread, "Pan", "PA-1", 150000, 0, 19, "/kg"}};
    PriceListEntity list;
    list.id = "L1";
    list.name = "Aeropuerto";
    list.storeIds = {"st1"};
    list.entries = {{kCoffee, 199000, 167200}, {kWash, 500000, 420200}};
    list.entryCount = 2;
    api->lists.insert("L1", list);
  }

  // Returns once loading has ended, in data or in error, so a test must check which it got. An
  // empty id opens a new list. The callback holds the fixture's this, so the notifier must not
  // outlive the test.
  std::shared_ptr<PriceListEditorNotifier> editor(const QString& id) {
    auto n = std::make_shared<PriceListEditorNotifier>(id, api, catalog, [this] { ++refreshes; });
    n->build();
    waitUntil([&] { return !n->state().isLoading(); });
    return n;
  }


  // Only for a notifier that has loaded: it reads value() without looking for the error state.
  const PriceListDraft& draft(const std::shared_ptr<PriceListEditorNotifier>& n) { return n->state().value().draft; }

  std::shared_ptr<RecordingPriceListApi> api;
  std::shared_ptr<MapCatalog> catalog;
  int refreshes = 0;
};

TEST_F(EditorTest, LoadsTheListWithRowsAndPlaceholders) {
  auto n = editor("L1");
  ASSERT_EQ(n->state().kind(), PriceListEditorValue::Kind::Data);
  EXPECT_EQ(draft(n).loadedName(), "Aeropuerto");
  EXPECT_EQ(n->state().value().rows.value(kCoffee).name, "Café");
  EXPECT_EQ(n->state().value().rows.value(kWash).name, "?");  // the catalogue's placeholder
  EXPECT_EQ(api->calls, QStringList{"get L1"});
}

TEST_F(EditorTest, AFailedLoadIsTheErrorState) {
  auto n = editor("gone");
  ASSERT_TRUE(n->state().hasError());
  EXPECT_EQ(n->state().error().message(), "La lista de precios ya no existe.");
  // Nothing changes while nothing is loaded, and save and delete fail.
  n->setName("x");
  EXPECT_TRUE(n->state().hasError());
  EXPECT_TRUE(failureOf(n->save()).has_value());
  EXPECT_TRUE(failureOf(n->deleteList()).has_value());
}

// A save sends the header first, then the items, and reloads last; a step with nothing to send is
// skipped. The header must lead for a new list, because the item call needs the id that create
// returns.
TEST_F(EditorTest, SaveSequences) {
  struct Case {
    const char* what;
    QString id;
    std::function<void(PriceListEditorNotifier&)> edit;
    QStringList calls;
  };
  // The edit lambdas capture this row by reference, so it has to live as long as the table.
  const PriceRowItem bread{kBread, "Pan", "", 150000, 0, 19, ""};
  const Case cases[] = {
      {"nothing changed: only the reload", "L1", [](auto&) {}, {"get L1"}},
      {"items only", "L1", [&](auto& n) { n.setPrice(bread, 1400); }, {"setItems L1", "get L1"}},
      {"header only", "L1", [](auto& n) { n.setName("Aeropuerto 2"); }, {"update L1 Aeropuerto 2", "get L1"}},
      {"header and items", "L1", [&](auto& n) {
         n.setStores({"st1", "st2"});
         n.remove({kWash});
       }, {"update L1 Aeropuerto", "setItems L1", "get L1"}},
      {"a new list with items", "", [&](auto& n) {
         n.setName("  Mayorista ");
         n.setPrice(bread, 1400);
       }, {"create Mayorista", "setItems L101", "get L101"}},
      {"a new list without items", "", [](auto& n) { n.setName("Mayorista"); }, {"create Mayorista", "get L101"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh client per case also restarts its numbering, which is why both new lists are
    // expected as L101.
    SetUp();
    refreshes = 0;
    auto n = editor(c.id);
    // Drops the "get L1" of the load, so the log holds the save's calls alone.
    api->calls.clear();
    c.edit(*n);
    auto saved = n->save();
    ASSERT_FALSE(failureOf(saved));
    EXPECT_EQ(api->calls, c.calls);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(draft(n).isDirty());
    EXPECT_EQ(draft(n).id(), saved.result().id);
  }
}

TEST_F(EditorTest, SavedPricesGoAsCentsAndTheReloadBecomesTheDraft) {
  auto n = editor("L1");
  const PriceRowItem bread{kBread, "Pan", "", 150000, 0, 19, ""};
  n->setPrice(bread, 1400);
  // 1990 pesos are the stored 199000 cents, so this edit is no change and is not sent. Only the
  // bread goes out, its 1400 pesos as 140000 cents.
  n->setPrice(PriceRowItem{kCoffee, "Café", "", 0, 0, 19, ""}, 1990);  // equal to the saved price
  n->remove({kWash});
  ASSERT_FALSE(failureOf(n->save()));
  EXPECT_EQ(api->lastPrices, (QList<std::pair<PriceItemRef, int64_t>>{{kBread, 140000}}));
  EXPECT_EQ(api->lastRemoves, QList<PriceItemRef>{kWash});
  EXPECT_EQ(draft(n).savedPesos(kBread), 1400);
  EXPECT_EQ(draft(n).ownRefs(), (QList<PriceItemRef>{kCoffee, kBread}));
  EXPECT_EQ(n->state().value().rows.value(kBread).name, "Pan");  // rows kept across the save
}

TEST_F(EditorTest, ARetryAfterAPartialFailureNeverCreatesASecondList) {
  auto n = editor("");
  n->setName("Mayorista");
  n->setPrice(PriceRowItem{kBread, "Pan", "", 150000, 0, 19, ""}, 1400);
  // Only the first setItems fails: create has already gone through by then, and the retry meets a
  // working client.
  api->failing = "setItems";
  api->failuresLeft = 1;
  const auto failure = failureOf(n->save());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->callFailure(), CallFailure::Unavailable);
  EXPECT_EQ(failure->message(), "No se pudo conectar con el servidor.");
  // The list exists now: the draft holds its id and keeps the unsaved price.
  EXPECT_EQ(draft(n).id(), QString("L101"));
  EXPECT_TRUE(draft(n).isDirty());
  EXPECT_EQ(refreshes, 0);

  // With the id and the saved header already in the draft, the second save has only the items left
  // to send.
  api->calls.clear();
  ASSERT_FALSE(failureOf(n->save()));
  EXPECT_EQ(api->calls, (QStringList{"setItems L101", "get L101"}));
  EXPECT_EQ(api->lists.size(), 2);  // L1 and the one created list
  EXPECT_FALSE(draft(n).isDirty());
}

TEST_F(EditorTest, AFailedHeaderUpdateKeepsTheDraft) {
  auto n = editor("L1");
  n->setName("Nuevo nombre");
  api->failing = "update";
  api->failuresLeft = 1;
  ASSERT_TRUE(failureOf(n->save()));
  EXPECT_EQ(draft(n).name(), "Nuevo nombre");
  EXPECT_TRUE(draft(n).headerChanged());
  // The failed update left the header marked as changed, so the retry sends it again in full.
  api->calls.clear();
  ASSERT_FALSE(failureOf(n->save()));
  EXPECT_EQ(api->calls, (QStringList{"update L1 Nuevo nombre", "get L1"}));
}

TEST_F(EditorTest, AZeroPriceStillMakesTheRowKnown) {
  auto n = editor("L1");
  const PriceRowItem bread{kBread, "Pan", "", 150000, 0, 19, ""};
  // A price of 0 leaves the draft as it was, but the item's row is stored all the same.
  n->setPrice(bread, 0);
  EXPECT_FALSE(draft(n).isDirty());
  EXPECT_EQ(n->state().value().rows.value(kBread), bread);
  n->setPrices({{bread, 1200}});
  EXPECT_EQ(draft(n).currentPesos(kBread), 1200);
}

TEST_F(EditorTest, DeleteCallsTheServerAndRefreshes) {
  auto n = editor("L1");
  ASSERT_FALSE(failureOf(n->deleteList()));
  EXPECT_EQ(api->calls, (QStringList{"get L1", "delete L1"}));
  EXPECT_EQ(refreshes, 1);
  // Deleting a list that was never saved succeeds without a call. The count of 2 also shows that
  // opening a new list fetches nothing.
  auto fresh = editor("");
  ASSERT_FALSE(failureOf(fresh->deleteList()));
  EXPECT_EQ(api->calls.size(), 2);  // a new list deletes nothing
}

}  // namespace
}  // namespace morvia::test
