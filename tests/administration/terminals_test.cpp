// The terminals: the folio figures and levels of their blocks, the grouping by store,
// the texts of the cards, and the page against the gRPC test server (what it sends,
// the failure texts, no call without an organisation).
#include "administration_fixture.h"
#include "core/grpc/grpc_error.h"
#include "features/administration/domain/terminal_entity.h"
#include "features/administration/presentation/pages/terminals_page.h"
#include "features/administration/presentation/providers/terminals_provider.h"
#include "features/dte/domain/sii_folio_figures.h"
#include "features/dte/presentation/widgets/folio_free_badge.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/small_views.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "proto/sii.pb.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace morvia::test {
namespace {

// Checks the terminals feature at two depths: first the entity and text functions on hand-made
// blocks, then the whole page fed by the gRPC test server. In the page tests a reply or failure is
// registered for the route below, openPage hosts a page and waits until loading ends, and the
// assertions read its widgets or the calls the server recorded. The answer must therefore be
// registered before the page is opened. Cards and labels are found by object name, so renaming one
// in the page breaks these tests.
const std::string kListTerminalLeases = "/sii.SiiService/ListTerminalLeases";

// The next folio is derived as start + consumed: block(1, 100, 95) points at 96 and has 5 left,
// while a used-up block(1, 100, 100) points at 101, one past its end. The code defaults to 39, so
// blocks made without it fall into one summary.
TerminalFolioBlock block(qint64 start, qint64 end, qint64 consumed, qint64 code = 39) {
  return TerminalFolioBlock{code, start, end, consumed, start + consumed};
}

TEST(TerminalFolios, TheLevelOfADocumentTypeFollowsTheShareOfFoliosLeft) {
  struct Case {
    QList<TerminalFolioBlock> blocks;
    // Signed on purpose: a block counted past its end gives a negative figure, which the summary
    // passes on as it is instead of raising it to zero.
    qint64 free;
    FolioFreeLevel level;
    qsizetype open;
    qint64 exhausted;
  };
  // A range includes both ends, so 1 to 100 holds 100 folios: 95 consumed leaves 5, under a tenth
  // and so low. The last row lists its blocks in descending order, one of them used up: 0 + 80
  // free of 200 is ok, and the sort check below has something to prove.
  const std::vector<Case> cases{
      {{block(1, 100, 95)}, 5, FolioFreeLevel::low, 1, 0},
      {{block(1, 100, 90)}, 10, FolioFreeLevel::ok, 1, 0},  // exactly a tenth is still ok
      {{block(1, 100, 100)}, 0, FolioFreeLevel::none, 0, 1},
      {{block(1, 100, 104)}, -4, FolioFreeLevel::none, 0, 1},  // counted beyond its range: nothing left
      {{block(101, 200, 100), block(1, 100, 20)}, 80, FolioFreeLevel::ok, 1, 1},
  };
  for (const Case& c : cases) {
    TerminalEntity t;
    t.blocks = c.blocks;
    // first() needs a non-empty list. It holds here because each row has at least one block, all
    // with the default code.
    const TerminalFolioSummary s = t.folioSummaries().first();
    EXPECT_EQ(s.free(), c.free);
    EXPECT_EQ(s.level(), c.level) << s.free();
    EXPECT_EQ(s.openBlocks().size(), c.open);
    EXPECT_EQ(s.exhaustedBlocks(), c.exhausted);
    EXPECT_TRUE(std::is_sorted(s.blocks.begin(), s.blocks.end(),
                               [](const auto& a, const auto& b) { return a.leaseStart < b.leaseStart; }))
        << "blocks by first folio";
  }
}

TEST(TerminalFolios, SummariesGoByCodeAndStrandedFoliosNeedARetiredTerminal) {
  TerminalEntity t;
  // The two blocks of code 39 stand on either side of the one of code 33, so the expected {33, 39}
  // proves both that they are merged and that the codes ascend.
  t.blocks = {block(1, 50, 10, 39), block(1, 20, 5, 33), block(51, 100, 0, 39)};
  QList<qint64> codes;
  for (const TerminalFolioSummary& s : t.folioSummaries()) codes << s.dteCode;
  EXPECT_EQ(codes, (QList<qint64>{33, 39}));
  // Per block, in the order given: 50 - 10, 20 - 5 and 50 - 0, which makes 105 across both codes.
  EXPECT_EQ(t.totalFree(), 40 + 15 + 50);
  EXPECT_FALSE(t.hasStrandedFolios());
  t.active = false;
  EXPECT_TRUE(t.hasStrandedFolios());
  // The terminal stays retired here; with 10 of 10 folios consumed it is the free count of zero
  // that turns the answer back to false.
  t.blocks = {block(1, 10, 10)};
  EXPECT_FALSE(t.hasStrandedFolios()) << "nothing left to strand";
}

// A store whose terminals the server does not list together is headed once: its group
// takes all of them, where the store first comes ("TIENDA A" was listed twice).
TEST(TerminalFolios, EveryTerminalOfAStoreSharesItsOneGroup) {
  auto at = [](const char* store) {
    TerminalEntity t;
    t.storeId = QString::fromLatin1(store);
    t.storeName = QStringLiteral("Tienda ") + QString::fromLatin1(store);
    return t;
  };
  QStringList names;
  // The input order is A A B A C B, so the third A arrives after B has begun a group. Joining name
  // and size into one string, such as "Tienda A3", lets a single comparison check the group order,
  // the sizes and that no store comes twice.
  for (const TerminalStoreGroup& g : groupTerminalsByStore({at("A"), at("A"), at("B"), at("A"), at("C"), at("B")}))
    names << g.storeName + QString::number(g.terminals.size());
  EXPECT_EQ(names, (QStringList{"Tienda A3", "Tienda B2", "Tienda C1"}));
}

TEST(TerminalFolios, CardTextsUseSingularsAndThousandsSeparators) {
  EXPECT_EQ(strandedFoliosText(1), "1 folio sin usar en un terminal dado de baja");
  EXPECT_EQ(strandedFoliosText(1250), "1.250 folios sin usar en un terminal dado de baja");
  EXPECT_EQ(moreBlocksText(1), "+1 bloque más");
  EXPECT_EQ(moreBlocksText(2), "+2 bloques más");
  EXPECT_EQ(exhaustedBlocksText(1), "1 bloque agotado");
  EXPECT_EQ(exhaustedBlocksText(3), "3 bloques agotados");
  // Four folios consumed from 1001 on make 1005 the next one; all three numbers must take the
  // thousands separator.
  EXPECT_EQ(openBlockText(TerminalFolioBlock{39, 1001, 2000, 4, 1005}), "1.001–2.000  ·  siguiente 1.005");
  // Day and month differ, so swapping them would show up.
  EXPECT_EQ(formatDateDmy(QDate(2026, 3, 5)), "05-03-2026");
}

class TerminalsPageTest : public AdministrationFixture {
 protected:
  // Returns once the notifier has left its loading state, whether with data or a failure, and
  // after pending events have run, so callers can read the widgets at once.
  TerminalsPage* openPage() {
    auto* page = new TerminalsPage(scope, *router);
    host(page, 1024, 900);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one. After a timeout the page is still handed back, with the
    // failure already recorded.
    EXPECT_TRUE(waitUntil([&] { return !page->notifier()->state().isLoading(); }));
    flushEvents();
    return page;
  }
  // The returned pointer refers to an element owned by the answer, so it must not outlive it.
  // Blocks are added through it before the answer is given to the server.
  static sii::TerminalLeaseItem* terminal(sii::ListTerminalLeasesResponse& answer, const char* name, const char* store,
                                          bool active) {
    auto* t = answer.add_terminals();
    t->set_name(name);
    t->set_os("Windows 11");
    t->set_store_id(store);
    t->set_store_name(std::string("Sucursal ") + store);
    t->set_active(active);
    // Midday UTC stays on 5 March in any time zone less than twelve hours away, so the expected
    // date does not depend on where the test runs.
    t->set_created_at("2026-03-05T12:00:00Z");
    return t;
  }
  // Sets the next folio by the same rule as block(): 48 consumed from folio 1 on gives 49.
  static void addBlock(sii::TerminalLeaseItem* t, int code, int start, int end, int consumed) {
    auto* b = t->add_blocks();
    b->set_dte_code(code);
    b->set_lease_start(start);
    b->set_lease_end(end);
    b->set_consumed_count(consumed);
    b->set_next_folio(start + consumed);
  }
};

TEST_F(TerminalsPageTest, TheCardsShowEachDocumentTypeAndTheRequestAsksForProduction) {
  sii::ListTerminalLeasesResponse answer;
  auto* caja = terminal(answer, "Caja 1", "A", true);
  addBlock(caja, 39, 1, 100, 100);
  // Added after code 39 although its badge is expected first, so the card has to sort by code. 50
  // - 48 leaves the "2 libres".
  addBlock(caja, 33, 1, 50, 48);
  auto* old = terminal(answer, "Caja vieja", "B", false);
  // The range 201 to 300 holds 100 folios; 99 consumed leaves one, on an inactive terminal, which
  // calls for the singular stranded text.
  addBlock(old, 39, 201, 300, 99);
  auto* other = terminal(answer, "Caja 2", "A", true);
  // Not a date: the details line must then drop its "Registrado" part instead of showing a blank
  // or wrong day.
  other->set_created_at("no es fecha");
  server.reply(kListTerminalLeases, answer);

  TerminalsPage* page = openPage();
  EXPECT_EQ(server.callsTo(kListTerminalLeases).back().request<sii::ListTerminalLeasesRequest>().environment(),
            "production");
  // The indexes below follow the order on the page, not the order sent: "Caja 2" is sent last but
  // is cards[1], since it joins the group of store A.
  const auto cards = page->list()->findChildren<QFrame*>(QStringLiteral("TerminalCard"));
  ASSERT_EQ(cards.size(), 3);
  QStringList badges;
  for (const FolioFreeBadge* badge : cards[0]->findChildren<FolioFreeBadge*>()) badges << badge->label();
  EXPECT_EQ(badges, (QStringList{"2 libres", "Sin folios libres"})) << "by code: 33, then 39";
  EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("TerminalDetails"))->text(), "Windows 11 · Registrado 05-03-2026")
      << "the store is in the group's label";
  // Each store is headed once: its second terminal follows its first, the other store after.
  EXPECT_EQ(cards[1]->findChild<QLabel*>(QStringLiteral("TerminalDetails"))->text(), "Windows 11");
  const auto* stranded = cards[2]->findChild<QLabel*>(QStringLiteral("StrandedFoliosText"));
  ASSERT_NE(stranded, nullptr);
  EXPECT_EQ(stranded->text(), "1 folio sin usar en un terminal dado de baja");
  EXPECT_NE(cards[2]->findChild<QLabel*>(QStringLiteral("TerminalRetired")), nullptr);
  QStringList labels;
  for (const SectionLabel* label : page->list()->findChildren<SectionLabel*>()) labels << label->label()->text();
  EXPECT_EQ(labels, (QStringList{"SUCURSAL A", "SUCURSAL B"}));
  // The picture is for people to look at; whether it was saved is not asserted.
  page->grab().save(screenshotFolder() + QStringLiteral("/terminals-1024.png"));
}

// A store's name of a megabyte, with markup and line breaks, is the heading's one cut
// line: the heading once made the list 25,808 px wide in its view, with no scroll bar,
// and every card's marks ("DADO DE BAJA", the folios left behind) sat out of sight.
TEST_F(TerminalsPageTest, AStoreNameOfAMegabyteLeavesEveryCardsMarksInView) {
  // Whole repeats are appended until the size reaches 1,048,576 bytes, so the text never ends in
  // the middle of the two-byte "é" and remains valid UTF-8, as a protobuf string must be.
  std::string huge;
  while (huge.size() < 1024 * 1024) huge += "<b>Almacén</b> del\nCentro ";
  sii::ListTerminalLeasesResponse answer;
  auto* retired = terminal(answer, "Caja vieja", "A", false);
  // Replaces the short name that terminal() has set; the store id stays "A".
  retired->set_store_name(huge);
  addBlock(retired, 39, 201, 300, 99);
  terminal(answer, "Caja 2", "B", true);
  server.reply(kListTerminalLeases, answer);

  TerminalsPage* page = openPage();
  auto* rows = page->findChild<PagedRowList*>();
  ASSERT_NE(rows, nullptr);
  rows->finishBuilding();
  flushEvents();
  QWidget* viewport = rows->viewport();
  EXPECT_LE(rows->widget()->width(), viewport->width());
  // value(0) gives a null pointer for an empty list, where indexing would be out of range, so the
  // next line can report a missing heading.
  const auto* heading = rows->findChildren<SectionLabel*>().value(0);
  ASSERT_NE(heading, nullptr);
  EXPECT_FALSE(heading->label()->text().contains(QLatin1Char('\n')));
  EXPECT_TRUE(heading->label()->text().endsWith(QChar(0x2026)));
  // As plain text the tags in the name are shown as typed and cannot change the heading's layout.
  EXPECT_EQ(heading->label()->textFormat(), Qt::PlainText);
  for (const char* mark : {"TerminalRetired", "StrandedFoliosText"}) {
    auto* label = rows->findChild<QLabel*>(QString::fromLatin1(mark));
    ASSERT_NE(label, nullptr) << mark;
    // mapTo turns the label's corner into viewport coordinates, which takes in the scroll position
    // and all parents between. QRect::right() is left + width - 1, so a label at 700 that is 100
    // wide ends at 799.
    const QRect shown(label->mapTo(viewport, QPoint(0, 0)), label->size());
    EXPECT_LE(shown.right(), viewport->width()) << mark << " ends at " << shown.right();
  }
}

TEST_F(TerminalsPageTest, FailuresAreWordedAndNoOrganisationMeansNoCall) {
  // A server too old to list terminals says so rather than showing a bare status code.
  const std::pair<grpc::StatusCode, QString> failures[] = {
      {grpc::StatusCode::UNIMPLEMENTED, GrpcError::unimplementedMessage()},
      {grpc::StatusCode::UNAVAILABLE, QStringLiteral("No se pudo conectar con el servidor.")},
  };
  // Declared outside the loop because the retry below uses the last page, the one that failed with
  // UNAVAILABLE. After each windows.clear() the old pointer is not used again before openPage
  // replaces it.
  TerminalsPage* page = nullptr;
  for (const auto& [status, text] : failures) {
    SCOPED_TRACE(text.toStdString());
    windows.clear();
    // The status message is empty, so the text shown has to come from the status code alone.
    server.fail(kListTerminalLeases, status, "");
    page = openPage();
    ASSERT_NE(page->errorView(), nullptr);
    EXPECT_EQ(page->errorView()->messageLabel()->text(), text);
  }
  // The answer is exchanged before the click, so the same page must go from its error view to the
  // empty list without being reopened.
  server.reply(kListTerminalLeases, sii::ListTerminalLeasesResponse());
  QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->emptyLabel()->isVisible(); }));
  EXPECT_EQ(page->emptyLabel()->text(), "Aún no hay terminales registrados");

  windows.clear();
  storeSession(QString());
  // The failures and the retry above are already in the server's record, so the test compares
  // counts before and after instead of expecting zero.
  const size_t calls = server.callsTo(kListTerminalLeases).size();
  page = openPage();
  EXPECT_TRUE(page->emptyLabel()->isVisible());
  EXPECT_EQ(server.callsTo(kListTerminalLeases).size(), calls);
}

}  // namespace
}  // namespace morvia::test
