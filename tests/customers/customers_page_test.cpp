// The customers page as a real widget offscreen against the gRPC test server: the count
// line and cards, the type filter, the empty and failure views, and the form dialog
// that refreshes the list however it closes.
#include "core/widgets/list_state_view.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/search_text_field.h"
#include "customers_fixture.h"
#include "features/customers/presentation/pages/customers_page.h"
#include "features/customers/presentation/providers/customer_list_notifier.h"
#include "features/customers/presentation/widgets/customer_card.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <grpcpp/support/status.h>

namespace morvia::test {
namespace {

// Hosts the real page in a test window, signed in, and reads back what it asked of the server.
class CustomersPageTest : public CustomersFixture {
 protected:
  void SetUp() override {
    CustomersFixture::SetUp();
    signIn();
  }
  void TearDown() override {
    // The page is built on the scope, so it has to go before the base class disposes that scope.
    windows.clear();
    CustomersFixture::TearDown();
  }
  // Returns as soon as the page is hosted, with its first list call possibly still running. The
  // answer must be programmed beforehand, and callers wait before looking at the page.
  CustomersPage* openPage(int width = 1280, int height = 800) {
    auto* page = new CustomersPage(scope, router);
    windows.host(page, width, height);
    return page;
  }
  // Settled covers loaded, empty and failure alike, so a test still has to check which of them it
  // got.
  static bool settled(CustomersPage* page) { return page->shown() != CustomersPage::Shown::loading; }
  // Decodes the list calls in the order the server received them, which need not be the order the
  // page made them in.
  std::vector<customer::ListCustomersRequest> listRequests() const {
    std::vector<customer::ListCustomersRequest> out;
    for (const auto& call : server.callsTo(kListCustomers))
      out.push_back(call.request<customer::ListCustomersRequest>());
    return out;
  }

  TestWindows windows;
};

TEST_F(CustomersPageTest, ShowsTheServerCountAndOnePageOfCards) {
  QList<customer::CustomerItem> items;
  // The 50 items and the total of 137 differ on purpose: the count line must show the server's
  // total and not the number of cards.
  for (int i = 0; i < 50; ++i) items << customerItem("c-" + std::to_string(i), "1-9", "Cliente " + std::to_string(i));
  replyList(items, 137);
  auto* page = openPage();
  ASSERT_TRUE(waitUntil([&] { return page->shown() == CustomersPage::Shown::loaded; }));
  EXPECT_EQ(page->countLabel()->text(), QStringLiteral("137 clientes"));
  // The page's cards arrive over a few turns of the event loop.
  EXPECT_TRUE(waitUntil([&] { return page->cards().size() == 50; })) << page->cards().size();
  // A request for a second page would be sent by now, so the count of one below means something.
  flushEvents();
  const auto sent = listRequests();
  ASSERT_EQ(sent.size(), 1u) << "no further page is ever asked for";
  EXPECT_EQ(sent[0].page(), 1);
  EXPECT_EQ(sent[0].page_size(), 50);
}

TEST(CustomerCardTest, SubtitleAndInactiveBadge) {
  CustomerEntity company{.clientType = QStringLiteral("company"),
                         .rut = QStringLiteral("76543210-3"),
                         .name = QStringLiteral("Andes SpA"),
                         .giro = QStringLiteral("Ferretería"),
                         .phone = QStringLiteral("+56 9 1234 5678"),
                         .commune = QStringLiteral("Ñuñoa")};
  // The parts come in the order RUT, giro, commune, phone, which is not the order of the fields
  // above.
  EXPECT_EQ(CustomerCard::subtitle(company), QStringLiteral("76543210-3  ·  Ferretería  ·  Ñuñoa  ·  +56 9 1234 5678"));
  // The copy still has its giro, so its absence from the subtitle is due to the type alone.
  // Commune and phone are removed, and must leave no separators behind.
  CustomerEntity person = company;
  person.clientType = QStringLiteral("person");
  person.commune.reset();
  person.phone.reset();
  EXPECT_EQ(CustomerCard::subtitle(person), QStringLiteral("76543210-3")) << "a person's giro is not shown";
  person.active = false;
  EXPECT_TRUE(CustomerCard(person).showsInactive());
  // The company leaves active unset, so this also depends on a customer being active by default.
  EXPECT_FALSE(CustomerCard(company).showsInactive());
}

TEST_F(CustomersPageTest, TypingAndTheTypeFilterAskAgainAtOnce) {
  replyList({customerItem("c-1", "1-9", "Ana")});
  auto* page = openPage();
  ASSERT_TRUE(waitUntil([&] { return settled(page); }));
  QTest::keyClicks(page->searchField(), QStringLiteral("an "));
  QTest::mouseClick(page->filterChips()[2], Qt::LeftButton);
  // Five calls: one for opening the page, three for "a", "an" and "an ", and one for the chip.
  ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 5; }));
  // Each keystroke and the chip ask at once; the calls run side by side, so the server
  // may receive them in any order.
  QStringList searches;
  // Only the chip's call carries the company type, and it must take along the text typed so far,
  // including the space at its end.
  QStringList companySearches;
  for (const auto& request : listRequests()) {
    searches << QString::fromStdString(request.search());
    if (request.client_type() == "company") companySearches << QString::fromStdString(request.search());
  }
  for (const char* typed : {"a", "an", "an "})
    EXPECT_TRUE(searches.contains(QString::fromLatin1(typed))) << "the text goes as typed: " << typed;
  EXPECT_EQ(companySearches, QStringList{QStringLiteral("an ")});
  EXPECT_EQ(page->filter(), QStringLiteral("company"));
}

TEST_F(CustomersPageTest, EmptyViewsTellAFilteredListFromAFirstUse) {
  replyList({});
  auto* page = openPage();
  ASSERT_TRUE(waitUntil([&] { return settled(page); }));
  EXPECT_EQ(page->shown(), CustomersPage::Shown::empty);
  EXPECT_EQ(page->states()->emptyLabel()->text(), QStringLiteral("Aún no hay clientes.\nCrea el primero."));
  EXPECT_FALSE(page->states()->emptyAction()->isVisible());

  QTest::mouseClick(page->filterChips()[2], Qt::LeftButton);
  // The page shows the empty view before and after the click, so shown() cannot tell when the
  // filtered answer is in; the button that appears only for a filtered list can.
  ASSERT_TRUE(waitUntil([&] { return page->states()->emptyAction()->isVisible(); }));
  EXPECT_EQ(page->states()->emptyLabel()->text(), QStringLiteral("Sin resultados para esta búsqueda o filtro."));
  EXPECT_EQ(page->states()->emptyAction()->text(), QStringLiteral("Limpiar búsqueda y filtros"));

  // With both a text and a type set, one click on the button has to clear the two of them.
  page->searchField()->setText(QStringLiteral("zz"));
  QTest::mouseClick(page->states()->emptyAction(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !page->states()->emptyAction()->isVisible(); }));
  EXPECT_EQ(page->filter(), QStringLiteral("all"));
  EXPECT_TRUE(page->searchField()->text().isEmpty());
  const auto last = listRequests().back();
  EXPECT_EQ(last.search(), "");
  // The filter named "all" on the page goes to the server as an empty type.
  EXPECT_EQ(last.client_type(), "");
}

TEST_F(CustomersPageTest, AFailureShowsItsMessageAndRetries) {
  server.fail(kListCustomers, grpc::UNAVAILABLE, "down");
  auto* page = openPage();
  ASSERT_TRUE(waitUntil([&] { return settled(page); }));
  EXPECT_EQ(page->shown(), CustomersPage::Shown::failure);
  // The view shows the app's own text for an unreachable server, not the "down" that came with the
  // status.
  EXPECT_EQ(page->states()->failureText()->text(), QStringLiteral("No se pudo conectar con el servidor."));
  EXPECT_EQ(page->states()->retryButton()->text(), QStringLiteral("Reintentar"));
  // The whole message shows: the label is given the room its wrapped lines need.
  QLabel* text = page->states()->failureText();
  // Two checks together: the label is at least half as wide as the text on one line, so it is not
  // squeezed into a narrow column, and it is as high as the wrapped text needs at that width.
  EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()) / 2);
  EXPECT_GE(text->height(), text->heightForWidth(text->width()));
  // The answer is changed before the click, as the retry asks the server at once.
  replyList({customerItem("c-1", "1-9", "Ana")});
  QTest::mouseClick(page->states()->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->shown() == CustomersPage::Shown::loaded; }));
}

TEST_F(CustomersPageTest, ClosingTheFormInAnyWayRefreshesWithTheLoadedSearch) {
  replyList({customerItem("c-1", "1-9", "Ana")});
  auto* page = openPage();
  ASSERT_TRUE(waitUntil([&] { return page->shown() == CustomersPage::Shown::loaded; }));
  QTest::keyClicks(page->searchField(), QStringLiteral("an"));
  auto list = scope.read(customerListNotifierProvider);
  // The refresh is expected to repeat the search held in the notifier, so the form is opened only
  // when "an" has arrived there.
  ASSERT_TRUE(waitUntil([&] { return list->state().search == QStringLiteral("an"); }));

  QTest::mouseClick(page->cards().at(0), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->openForm() != nullptr; }));
  ASSERT_EQ(ModalOverlay::openOverlays().size(), 1);
  // A click beside the dialog closes it.
  QTest::mouseClick(ModalOverlay::openOverlays().at(0), Qt::LeftButton, {}, QPoint(4, 4));
  // Four calls: the opening, "a", "an", and the refresh after closing. Nothing was saved in the
  // form, so closing alone causes the last one.
  ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 4; }));
  EXPECT_EQ(listRequests().back().search(), "an");
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
}

// A card built in light and switched to dark paints its badge, its "INACTIVO" pill and its
// chevron as a card built in dark.
TEST_F(CustomersPageTest, ACardFollowsASwitchToDark) {
  // The customer is inactive so that the pill is part of the comparison.
  CustomerEntity customer{.clientType = QStringLiteral("company"),
                          .rut = QStringLiteral("76543210-3"),
                          .name = QStringLiteral("Andes SpA"),
                          .active = false};
  // A set of windows of its own, hiding the fixture's member, so it can be cleared between the two
  // cards.
  TestWindows windows;
  // Builds a card under whichever theme is applied at that moment, which is the one thing that
  // differs between the two calls.
  const auto show = [&] {
    auto* card = new CustomerCard(customer);
    windows.host(card, 600, 80);
    flushEvents();
    return card;
  };
  applyAppTheme(AppTheme::light());
  CustomerCard* switched = show();
  applyAppTheme(AppTheme::dark());
  flushEvents();
  // The colours are taken before the windows are cleared, because the card goes with them.
  const auto switchedColours = shownLabelColours(switched);
  windows.clear();
  // This second card is built with dark already applied and serves as the reference, so the test
  // needs no fixed colour values and still holds when the palette changes.
  EXPECT_EQ(switchedColours, shownLabelColours(show()));
  windows.clear();
  // The theme is applied outside the scope, so disposing the scope would not undo it; light is put
  // back for what runs next.
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia::test
