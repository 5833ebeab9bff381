// The promotions page over the shared list and the test server.
#include "core/widgets/list_state_view.h"
#include "core/widgets/search_text_field.h"
#include "features/promotions/presentation/pages/promotion_form_page.h"
#include "features/promotions/presentation/pages/promotions_page.h"
#include "features/promotions/presentation/providers/promotion_list_notifier.h"
#include "core/widgets/form_row.h"
#include "promotions_pages_fixture.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <mutex>

namespace morvia::test {
namespace {

// A test signs in and sets the server's reply before open(), because the page asks for its list by
// itself.
class PromotionsPageTest : public PromotionsPagesFixture {
 protected:
  void open() {
    page = std::make_unique<PromotionsPage>(scope, router);
    page->resize(1100, 800);
    page->show();
  }
  void TearDown() override {
    // The page was built on scope and router, so it has to go before the base class disposes the
    // scope.
    page.reset();
    PromotionsPagesFixture::TearDown();
  }
  QStringList cardNames() const {
    QStringList out;
    for (auto* card : page->cards()) out << card->nameText();
    return out;
  }
  std::unique_ptr<PromotionsPage> page;
};

TEST_F(PromotionsPageTest, FirstDisplayWaitsThenListsCardsWithTheirChips) {
  signIn();
  // The three items cover the chip cases: priority 0 shows none, -1 shows "P-1", and 3 with
  // exclusive shows "P3" and "Exclusiva". The last is also inactive.
  replyList({withPriority(promotionItem("p-1", "Normal"), 0, false), withPriority(promotionItem("p-2", "Baja"), -1, false),
             withPriority(promotionItem("p-3", "Fuerte", false), 3, true)});
  open();
  // Nothing has been answered before the event loop turns.
  EXPECT_EQ(page->shown(), PromotionsPage::Shown::loading);
  EXPECT_TRUE(page->filterBar()->isHidden());
  EXPECT_TRUE(page->countLabel()->isHidden());
  ASSERT_TRUE(waitUntil([&] { return page->shown() == PromotionsPage::Shown::loaded; }));
  EXPECT_EQ(page->countLabel()->text(), "3 promociones");
  EXPECT_FALSE(page->filterBar()->isHidden());
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 3; }));  // built a few per turn
  const auto cards = page->cards();
  EXPECT_EQ(cards[0]->chipTexts(), QStringList());
  EXPECT_EQ(cards[1]->chipTexts(), QStringList{"P-1"});
  EXPECT_EQ(cards[2]->chipTexts(), (QStringList{"P3", "Exclusiva"}));
  EXPECT_FALSE(cards[0]->showsInactive());
  EXPECT_TRUE(cards[2]->showsInactive());
  EXPECT_EQ(cards[0]->summaryText(), "10% de descuento en toda la compra");
}

// Far more promotions than a screen holds: a page of cards, "Cargar más" for the next,
// and the list answered again after the form closes keeps the cards asked for.
TEST_F(PromotionsPageTest, ManyPromotionsShowAPageOfCardsAndAReloadKeepsThePagesShown) {
  signIn();
  QList<promotion::PromotionItem> many;
  for (int i = 0; i < 2000; ++i) many << promotionItem("p-" + std::to_string(i), "Promo " + std::to_string(i));
  replyList(many);
  open();
  // Only 50 of the 2000 get a card at first, while the count label gives the whole number.
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 50; }));
  EXPECT_EQ(page->countLabel()->text(), "2.000 promociones");
  auto* more = page->findChild<QPushButton*>(QStringLiteral("LoadMoreButton"));
  ASSERT_TRUE(more);
  // The button exists before it can be used, so the click waits until it is visible.
  ASSERT_TRUE(waitUntil([&] { return more->isVisible(); }));
  more->click();
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 100; }));

  // A QPointer turns null when its card is deleted. That shows the reload has replaced the cards;
  // the size alone would not, since it is 100 before and after.
  const QPointer<PromotionCard> first = page->cards().front(), last = page->cards().back();
  // The new name marks the second answer. The reply has to be set before the form closes, because
  // closing sends the request.
  many[0] = promotionItem("p-0", "Promo cero");
  replyList(many);
  page->openFormFor(std::nullopt);
  ASSERT_TRUE(page->openForm());
  // Emits the form's signal directly, so the test does not depend on a button.
  Q_EMIT page->openForm()->closeRequested();
  // The answer's cards take the place of the old ones, from the top, as many as were shown.
  ASSERT_TRUE(waitUntil([&] { return !first && !last; }));
  EXPECT_EQ(page->cards().size(), 100);
  EXPECT_EQ(page->cards().front()->nameText(), "Promo cero");
}

TEST_F(PromotionsPageTest, CountsOneAndNoneAndOffersTheFilter) {
  signIn();
  replyList({promotionItem("p-1", "Sola")});
  open();
  ASSERT_TRUE(waitUntil([&] { return page->shown() == PromotionsPage::Shown::loaded; }));
  EXPECT_EQ(page->countLabel()->text(), "1 promoción");
  EXPECT_FALSE(page->inactiveChip()->isChecked());

  // The empty reply is set before the click, because the click makes the page ask again.
  replyList({});
  QTest::mouseClick(page->inactiveChip(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->shown() == PromotionsPage::Shown::empty; }));
  EXPECT_EQ(page->countLabel()->text(), "0 promociones");
  EXPECT_EQ(page->states()->emptyTitle()->text(), "Sin promociones");
  // An empty list is an answer and not a failure, so there is nothing to retry.
  EXPECT_FALSE(page->states()->retryButton()->isVisible());
  EXPECT_TRUE(page->inactiveChip()->isChecked());
  // The last request shows that the checked chip reaches the server and that inactive promotions
  // are asked for too.
  EXPECT_FALSE(server.callsTo(kListPromotions).back().request<promotion::ListPromotionsRequest>().only_active());
}

TEST_F(PromotionsPageTest, AFailureOffersRetryAndHidesTheFilter) {
  signIn();
  // The server's message is empty, so the text checked below comes from the app and not from the
  // server.
  server.fail(kListPromotions, grpc::UNAVAILABLE, "");
  open();
  ASSERT_TRUE(waitUntil([&] { return page->shown() == PromotionsPage::Shown::failure; }));
  EXPECT_EQ(page->states()->failureTitle()->text(), "No se pudieron cargar las promociones");
  EXPECT_EQ(page->states()->failureText()->text(), "No se pudo conectar con el servidor.");
  EXPECT_TRUE(page->filterBar()->isHidden());
  // The server would go on failing until its reply is replaced, so this comes before the retry.
  replyList({promotionItem("p-1", "Vuelve")});
  QTest::mouseClick(page->states()->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->shown() == PromotionsPage::Shown::loaded; }));
  EXPECT_EQ(cardNames(), QStringList{"Vuelve"});
}

// Typing fast sends one request per keystroke; whatever order the answers come back
// in, the list shows the answer to the last text typed.
TEST_F(PromotionsPageTest, TheListOfAnOlderSearchNeverReplacesTheNewer) {
  signIn();
  replyList({promotionItem("p-0", "Todas")});
  open();
  ASSERT_TRUE(waitUntil([&] { return page->shown() == PromotionsPage::Shown::loaded; }));
  // Guards held, which the server's handler fills while the test waits on it; the handler may run
  // on another thread.
  std::mutex mutex;
  std::vector<std::shared_ptr<ServerCall>> held;
  // Calls are kept and not answered, so the test decides the order of the answers.
  server.handle(kListPromotions, [&](const std::shared_ptr<ServerCall>& call) {
    std::lock_guard lock(mutex);
    held.push_back(call);
  });
  page->searchField()->setFocus();
  // Two keys give two requests, one for "j" and one for "ju"; the wait below needs both before
  // either is answered.
  QTest::keyClicks(page->searchField(), "ju");
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard lock(mutex);
    return held.size() == 2;
  }));
  // Finds the call by its search text, because the order in which calls reached the server is not
  // relied on.
  auto answerTo = [&](const std::string& search, const char* name) {
    for (const auto& call : held) {
      if (call->received().request<promotion::ListPromotionsRequest>().search() != search) continue;
      promotion::ListPromotionsResponse answer;
      *answer.add_promotions() = promotionItem(name, name);
      call->write(answer);
      call->finish();
    }
  };
  // The newer search is answered first, and the older answer then arrives late. Answered in the
  // order typed, the test would pass even if the page simply showed whatever came last.
  answerTo("ju", "Jugos");
  ASSERT_TRUE(waitUntil([&] { return cardNames() == QStringList{"Jugos"}; }));
  answerTo("j", "Jamón");
  // The server being done does not mean the page has seen the answer. The extra turns of the event
  // loop give a late "Jamón" the chance to appear, or the check below would prove little.
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().empty(); }));
  for (int i = 0; i < 5; ++i) flushEvents();
  EXPECT_EQ(cardNames(), QStringList{"Jugos"});

  // Replaces the handler that holds calls; otherwise the request sent by the clear button would
  // stay open.
  replyList({promotionItem("p-0", "Todas")});
  QTest::mouseClick(page->searchField()->clearButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return cardNames() == QStringList{"Todas"}; }));
  EXPECT_EQ(server.callsTo(kListPromotions).back().request<promotion::ListPromotionsRequest>().search(), "");
}

TEST_F(PromotionsPageTest, ClosingTheFormWithoutSavingReloadsTheList) {
  signIn();
  replyNoCategories();
  replyList({promotionItem("p-1", "Uno")});
  open();
  ASSERT_TRUE(waitUntil([&] { return page->shown() == PromotionsPage::Shown::loaded; }));
  // The first display has already made calls, so the reload is measured as one more than this
  // count.
  const auto before = server.callsTo(kListPromotions).size();
  // The card's promotion is handed to the form, which shows its name at once and is not in new
  // mode.
  QTest::mouseClick(page->cards()[0], Qt::LeftButton);
  ASSERT_NE(page->openForm(), nullptr);
  EXPECT_FALSE(page->openForm()->isNew());
  EXPECT_EQ(page->openForm()->nameField()->text(), "Uno");
  QTest::mouseClick(page->openForm()->backButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kListPromotions).size() == before + 1; }));
  // Going back must not save: the list is asked for again, but no update is sent.
  EXPECT_TRUE(server.callsTo(kUpdatePromotion).empty());
}

}  // namespace
}  // namespace morvia::test
