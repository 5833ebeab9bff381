// The commitments screens as real widgets offscreen, over the loopback test server and a
// real database file: the calendar at its four widths, moving between months, opening
// entries, the commitment form and the mark-paid sheet, and the payables list.
#include "commitment_test_server.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/commitments/domain/calendar_logic.h"
#include "features/commitments/presentation/pages/commitments_calendar_page.h"
#include "features/commitments/presentation/pages/commitments_payables_page.h"
#include "features/commitments/presentation/widgets/commitments_widgets.h"
#include "proto/purchase.pb.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "core/widgets/paged_rows.h"
#include "terminal/terminal_scope_fixture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// Payments are written through the purchase service, although the payables list itself is read
// from the commitment service.
const std::string kMarkPaid = "/purchase.PurchaseService/MarkInvoicePaid";

// The order the purchase service answers a payment with (the sheet does not read it).
purchase::PurchaseResponse savedOrder() {
  purchase::PurchaseResponse answer;
  answer.mutable_purchase()->mutable_summary()->set_id("id");
  answer.mutable_purchase()->mutable_summary()->set_ordered_at("2026-03-01T10:00:00Z");
  return answer;
}

// Each test sets the server's answers, hosts a page in an offscreen window and then checks both
// ends: what the widgets show and what the last request to the server carried. Pages get their
// data through the scope, whose API clients are pointed at the loopback server.
class CommitmentsPagesTest : public TerminalScopeFixture {
 protected:
  // The base set-up comes first because the scope and clock belong to it. The clients are
  // overridden before any page exists, so no page can read through others. The fixed date, 18
  // March 2026, decides every "HOY", overdue count and default date below unless a test moves the
  // clock.
  void SetUp() override {
    TerminalScopeFixture::SetUp();
    applyAppTheme(AppTheme::light());
    clock->setNow(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
    scope.overrideValue(apiClientsProvider, std::make_shared<ApiClients>(server.channel(), InterceptorList{}));
    signInUser("org-1", "user-1", "Ana");
    // The redirect inputs always say signed in and enrolled, with no permission redirect, so a
    // navigation ends where the page sent it and the router's location can be compared directly.
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/commitments"));
  }

  // Overlays are dismissed while their windows still exist, and the events this queues are run
  // before the windows go. The pages were built on the scope and the router, so they are cleared
  // before the base tears down. The theme is set for the whole application and would otherwise
  // carry over into the next test.
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
    TerminalScopeFixture::TearDown();
    applyAppTheme(AppTheme::light());
  }

  // The same entries answer any range asked for, until this is called again. A test that expects a
  // refresh to show something new must change the answer before it triggers that refresh.
  void answerCalendar(const QList<commitment::CalendarEntry>& entries) {
    commitment::ListCalendarEntriesResponse answer;
    for (const auto& e : entries) *answer.add_entries() = e;
    server.reply(kCommitmentPath + "ListCalendarEntries", answer);
  }

  // Returns once the first answer is on screen, so callers can read cards and labels straight
  // away. The wait uses EXPECT because ASSERT cannot be used in a function that returns a value.
  CommitmentsCalendarPage* openCalendar(int width, int height = 760) {
    auto* page = new CommitmentsCalendarPage(scope, *router);
    windows.host(page, width, height);
    EXPECT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));
    flushEvents();
    return page;
  }

  // Gives the first button with exactly this text that is not hidden within its window, or null
  // when there is none.
  static QPushButton* button(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QPushButton*>())
      if (b->text() == text && b->isVisibleTo(in->window())) return b;
    return nullptr;
  }

  // An editor may open only after a server answer, so this waits for it. If several overlays hold
  // a T, the last in the list is returned. The result is null when the wait runs out, so callers
  // check it before use.
  template <class T>
  T* openEditor() {
    T* found = nullptr;
    waitUntil([&] {
      for (auto* o : ModalOverlay::openOverlays())
        if (auto* t = o->findChild<T*>()) found = t;
      return found != nullptr;
    });
    return found;
  }

  // The pictures are for looking at: nothing compares them, and a failed write does not fail the
  // test. Files of the same name are overwritten on each run.
  void save(const QString& name, QWidget* window) {
    const QString dir = QDir::temp().filePath(QStringLiteral("morvia-commitments-shots"));
    QDir().mkpath(dir);
    grabWithOverlays(window).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }

  // Members are destroyed in reverse order, so the windows would go before the router and the
  // router before the server, in line with what the pages depend on.
  GrpcTestServer server;
  std::unique_ptr<AppRouter> router;
  TestWindows windows;
};

// Adds what the pages need beyond a title and date: the source id, by which a commitment entry is
// looked up when opened, and the amount in cents, where 450,000 pesos is 45000000.
commitment::CalendarEntry entryWith(const std::string& kind, const std::string& date, const std::string& title,
                                    const std::string& sourceId, int64_t cents = 0, bool overdue = false) {
  auto e = wireEntry(kind, date, title, overdue);
  e.set_source_id(sourceId);
  e.set_amount_cents(cents);
  return e;
}

TEST_F(CommitmentsPagesTest, CalendarLayoutAtTheFourWidths) {
  // One entry is today's and one is overdue on another day, so the month summary and the day
  // header have different things to count.
  answerCalendar({entryWith("commitment", "2026-03-18", "Arriendo", "c1", 45000000),
                  entryWith("invoice_due", "2026-03-10", "Distribuidora Sur", "p1", 1200000, true)});
  struct Case {
    int width;
    bool split;
    double cellHeight;
  };
  // The widths lie on both sides of two changes: cells grow from 44 to 92 between 320 and 900, and
  // the month and day stand side by side from somewhere between 900 and 1100.
  for (const Case& c : {Case{320, false, 44}, Case{900, false, 92}, Case{1100, true, 92}, Case{1400, true, 92}}) {
    SCOPED_TRACE(c.width);
    auto* page = openCalendar(c.width);
    CalendarMonthView* view = page->monthView();
    EXPECT_EQ(view->isSplit(), c.split);
    EXPECT_DOUBLE_EQ(view->grid()->cellHeight(), c.cellHeight);
    // Six rows plus a fixed 20: 284 pixels with cells of 44 and 572 with cells of 92.
    EXPECT_EQ(view->grid()->height(), 20 + 6 * c.cellHeight);
    if (c.width == 900) {
      // At 900 the month block does not fill the width but stops at 720.
      EXPECT_EQ(view->monthBlock()->width(), 720);
      // Centred in the scroll view (its scroll bar takes a little of the 900).
      EXPECT_EQ(view->monthBlock()->mapTo(view, QPoint()).x(), (view->stackedScroll()->viewport()->width() - 720) / 2);
      // The block is 90 higher than its 572-pixel grid. The same 662 is the distance a day tap
      // scrolls in the stacked layout.
      EXPECT_EQ(view->stackedBlockHeight(), 662);
    }
    if (c.split) {
      // At 1400 the split content starts 100 from the left, and at 1100 it starts at the edge.
      const int margin = c.width == 1400 ? 100 : 0;
      EXPECT_EQ(view->monthBlock()->parentWidget()->parentWidget()->mapTo(view, QPoint()).x(), margin);
    }
    // The overdue entry of 10 March decides the summary, while the day header counts only the
    // selected day, which is today when the page opens.
    EXPECT_EQ(view->summaryLabel()->text(), "1 VENCIDO EN MARZO");
    EXPECT_EQ(view->dayHeaderLabel()->text(), "HOY  ·  1");
    ASSERT_EQ(view->cards().size(), 1);
    save(QStringLiteral("calendar-%1").arg(c.width), page->window());
    windows.clear();
  }
  // The dark theme is applied before the page is built, so this picture shows a page created in
  // it. Switching an open page is tested separately.
  applyAppTheme(AppTheme::dark());
  save(QStringLiteral("calendar-1400-dark"), openCalendar(1400)->window());
}

TEST_F(CommitmentsPagesTest, TheCalendarFollowsAThemeSwitchWithoutReopening) {
  answerCalendar({entryWith("commitment", "2026-03-18", "Arriendo", "c1")});
  CalendarMonthView* view = openCalendar(1400)->monthView();
  // The light style sheet is kept for comparison, because the wait below needs to see the open
  // label change. The switch may take some turns of the loop to reach it.
  const QString lightHeader = view->dayHeaderLabel()->styleSheet();
  applyAppTheme(AppTheme::dark());
  ASSERT_TRUE(waitUntil([&] { return view->dayHeaderLabel()->styleSheet() != lightHeader; }));
  EXPECT_TRUE(view->dayHeaderLabel()->styleSheet().contains(AppTheme::dark().colors.primary.name()));
  EXPECT_EQ(view->dayHeaderLabel()->parentWidget()->palette().color(QPalette::Window),
            AppTheme::dark().colors.scaffoldBackground);
  // Rebuilding for the new theme must neither lose the card nor add it a second time.
  ASSERT_EQ(view->cards().size(), 1) << "the day's entries are shown again";
  applyAppTheme(AppTheme::light());
}

// A server that puts thousands of entries on one day: the day shows a page of cards and
// "Cargar más", in the split and the stacked layouts and through a theme switch.
TEST_F(CommitmentsPagesTest, ADayOfThousandsOfEntriesShowsAPageOfThem) {
  // The ids and titles differ, so these are 5,000 separate entries and none could be merged as a
  // repeat.
  QList<commitment::CalendarEntry> entries;
  for (int i = 0; i < 5000; ++i)
    entries << entryWith("commitment", "2026-03-18", "Arriendo " + std::to_string(i), "c" + std::to_string(i), 100);
  answerCalendar(entries);
  for (const int width : {1400, 700}) {
    CalendarMonthView* view = openCalendar(width)->monthView();
    // The counts cover the whole day and month, not the cards built so far, and use a dot between
    // thousands.
    EXPECT_EQ(view->dayHeaderLabel()->text(), "HOY  ·  5.000") << width;
    EXPECT_EQ(view->summaryLabel()->text(), "5.000 COMPROMISOS EN MARZO") << width;
    auto* rows = view->findChild<PagedRowList*>(QStringLiteral("DayEntries"));
    ASSERT_TRUE(rows) << width;
    EXPECT_EQ(view->cards().size(), PagedRowList::kPageSize) << width;
    ASSERT_TRUE(rows->moreButton()->isVisibleTo(view)) << width;
    QTest::mouseClick(rows->moreButton(), Qt::LeftButton);
    // Rows are built a few per turn of the loop. The rest of the page is forced here so that the
    // exact count below does not depend on timing.
    rows->finishBuilding();
    EXPECT_EQ(view->cards().size(), 2 * PagedRowList::kPageSize) << width;
    applyAppTheme(AppTheme::dark());
    flushEvents();
    // An upper bound, since the rebuild may still be under way. It fails if the switch builds more
    // than the two pages already shown.
    EXPECT_LE(view->cards().size(), 2 * PagedRowList::kPageSize) << "a theme switch builds a page again, not the day";
    applyAppTheme(AppTheme::light());
    windows.clear();
    flushEvents();
  }
}

TEST_F(CommitmentsPagesTest, MovingBetweenMonthsAndSelectingDays) {
  // The clock is moved before the page is built, so January is the current month and the 20th is
  // today.
  clock->setNow(QDateTime(QDate(2026, 1, 20), QTime(9, 0)));
  // January's grid runs from Monday 29 December to 8 February, so the entry of 2 February has a
  // cell in it while belonging to another month.
  answerCalendar({entryWith("commitment", "2026-02-02", "Imposiciones", "c2"),
                  entryWith("commitment", "2026-01-05", "Luz", "c3", 0, true),
                  entryWith("commitment", "2026-01-06", "Agua", "c4", 0, true)});
  // The shown month is kept for the run: reset it to this month.
  scope.read(calendarProvider)->showMonth("org-1", QDate(2026, 1, 1));
  auto* page = openCalendar(1400);
  CalendarMonthView* view = page->monthView();
  // The button back to today is offered only away from the current month, as the step to December
  // shows below.
  EXPECT_FALSE(view->todayButton()->isVisible());
  // Two overdue entries take the plural. The February entry is not counted, although it lies
  // within the grid.
  EXPECT_EQ(view->summaryLabel()->text(), "2 VENCIDOS EN ENERO");

  // A day of the next month inside the grid: its entries, the month unchanged.
  QTest::mouseClick(view->grid(), Qt::LeftButton, {}, view->grid()->cellRect(QDate(2026, 2, 2)).center());
  flushEvents();
  EXPECT_EQ(page->selectedDay(), QDate(2026, 2, 2));
  // The label has no year while the month is in the clock's year; December below gets its 2025.
  EXPECT_EQ(view->monthLabel()->text(), "enero");
  ASSERT_EQ(view->cards().size(), 1);
  EXPECT_EQ(view->cards()[0]->entry().title, "Imposiciones");

  // While a month is switched: no dots, no summary, the progress line, the day's empty view.
  HeldCalls held(server, kCommitmentPath + "ListCalendarEntries");
  // The calls are held only from here, after the first load, so the December request is the first
  // one held and the page stays in its switching state until answered.
  QTest::mouseClick(view->previousButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(view->monthLabel()->text(), "diciembre 2025");
  EXPECT_TRUE(view->todayButton()->isVisible());
  EXPECT_TRUE(view->progressLine()->isVisible());
  EXPECT_EQ(view->summaryLabel()->text(), "");
  // Leaving the month moved the selection to the first day of the new one, and the empty text
  // already names that day.
  EXPECT_EQ(view->emptyText()->text(), "Nada agendado el 1 de diciembre.");
  ASSERT_TRUE(held.arrived(1));
  // 1 December 2025 is a Monday, so the grid starts on the first itself.
  HeldCalls::answer(held.find(&commitment::ListCalendarEntriesRequest::from, "2025-12-01"),
                    commitment::ListCalendarEntriesResponse());
  ASSERT_TRUE(waitUntil([&] { return !view->progressLine()->isVisible(); }));
  // Once the answer is in and the whole month is known to be empty, the text speaks of the month
  // instead of the selected day.
  EXPECT_EQ(view->emptyText()->text(), "Nada agendado en este mes.");
  EXPECT_EQ(view->summaryLabel()->text(), "NADA AGENDADO EN DICIEMBRE 2025");
}

TEST_F(CommitmentsPagesTest, StackedDayTapScrollsTheHeaderUp) {
  answerCalendar({entryWith("commitment", "2026-03-18", "Arriendo", "c1")});
  // At 900 the layout is stacked, and a height of 700 leaves something to scroll.
  auto* page = openCalendar(900, 700);
  CalendarMonthView* view = page->monthView();
  const int maximum = view->stackedScroll()->verticalScrollBar()->maximum();
  // With nothing to scroll, the target below would be zero and the check would prove little, so
  // the test stops here.
  ASSERT_GT(maximum, 0);
  QTest::mouseClick(view->grid(), Qt::LeftButton, {}, view->grid()->cellRect(QDate(2026, 3, 20)).center());
  flushEvents();
  ASSERT_TRUE(view->lastScrollTarget().has_value());
  // The target is the height of the month block, which brings the day header to the top, limited
  // to how far the view can scroll. If the maximum were 400, the target would be 400.
  EXPECT_EQ(*view->lastScrollTarget(), std::min(662, maximum));
  EXPECT_EQ(page->selectedDay(), QDate(2026, 3, 20));

  // Scrolled past it, the day header stays pinned at the top.
  answerCalendar({entryWith("commitment", "2026-03-18", "Arriendo", "c1"), entryWith("commitment", "2026-03-18", "Luz", "c2"),
                  entryWith("commitment", "2026-03-18", "Agua", "c3"), entryWith("commitment", "2026-03-18", "Gas", "c4"),
                  entryWith("commitment", "2026-03-18", "Internet", "c5")});
  // The first window is closed and a lower one opened, so that five cards in a height of 300 can
  // scroll the day header out of view.
  windows.clear();
  auto* tall = openCalendar(900, 300);
  CalendarMonthView* stacked = tall->monthView();
  // At the top the real header is in its place and the pinned copy stays hidden; it appears only
  // after the scroll.
  EXPECT_FALSE(stacked->pinnedHeader()->isVisible());
  QScrollBar* bar = stacked->stackedScroll()->verticalScrollBar();
  bar->setValue(bar->maximum());
  flushEvents();
  ASSERT_TRUE(stacked->pinnedHeader()->isVisible());
  // The pinned header repeats the text of the day header, with the count of the new answer.
  EXPECT_EQ(stacked->pinnedHeader()->findChild<QLabel*>()->text(), "HOY  ·  5");
}

TEST_F(CommitmentsPagesTest, OpeningEntriesByKind) {
  // One entry of each kind, all on today's date so that their cards are there at once. The last
  // one's source id matches no commitment the server lists.
  answerCalendar({entryWith("invoice_due", "2026-03-18", "Distribuidora Sur", "p1"),
                  entryWith("cert_expiry", "2026-03-18", "Certificado", "x"),
                  entryWith("commitment", "2026-03-18", "Arriendo", "c-missing")});
  commitment::ListCommitmentsResponse none;
  server.reply(kCommitmentPath + "ListCommitments", none);
  auto* page = openCalendar(1400);
  // The indexes below rely on the cards keeping the order in which the server sent the entries.
  auto cards = page->monthView()->cards();
  ASSERT_EQ(cards.size(), 3);
  // A certificate's expiry has nothing to open, and the page stays silent about it.
  page->openEntry(cards[1]->entry());
  flushEvents();
  EXPECT_EQ(SnackBar::current(page), nullptr);
  page->openEntry(cards[2]->entry());  // not among the first 200: nothing opens
  // The lookup is waited for first, because no overlay before the request was sent would prove
  // nothing.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kCommitmentPath + "ListCommitments").size() == 1; }));
  flushEvents();
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
  // An invoice needs no lookup: the message is there at once, and its action leads to the payables
  // page.
  page->openEntry(cards[0]->entry());
  auto* snack = SnackBar::current(page);
  ASSERT_NE(snack, nullptr);
  EXPECT_EQ(snack->text(), "Las facturas se gestionan en Por pagar.");
  QTest::mouseClick(snack->actionButton(), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/commitments/payables");
}

TEST_F(CommitmentsPagesTest, ACommitmentTheServerCannotListSaysWhyAndOpensNothing) {
  answerCalendar({entryWith("commitment", "2026-03-18", "Arriendo", "c1")});
  server.fail(kCommitmentPath + "ListCommitments", grpc::StatusCode::UNAVAILABLE, "");
  auto* page = openCalendar(1400);
  auto cards = page->monthView()->cards();
  ASSERT_EQ(cards.size(), 1);
  // The click goes to the tappable part inside the card, so this test covers the path from the
  // mouse to openEntry, which the others call directly.
  auto* card = cards[0]->findChild<TapCard*>();
  ASSERT_NE(card, nullptr);
  QTest::mouseClick(card, Qt::LeftButton);
  // Here the lookup itself fails, unlike the missing commitment above: the user is told why, and
  // still no form opens.
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(page) != nullptr; }));
  EXPECT_EQ(SnackBar::current(page)->text(), "Sin conexión: los compromisos se consultan en el servidor.");
  EXPECT_EQ(SnackBar::current(page)->kind(), SnackBarKind::error);
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
}

TEST_F(CommitmentsPagesTest, CommitmentFormEditsMarksAndDeletes) {
  // The business's usual notice is in the local database, not on the server. Seven days is what
  // the form must show as one week.
  execOn({QStringLiteral("parameters")}, QStringLiteral("INSERT OR REPLACE INTO parameters (id, commitment_notify_days_before) VALUES (1, 7)"));
  answerCalendar({entryWith("commitment", "2026-03-18", "Arriendo", "c1", 45012345)});
  commitment::ListCommitmentsResponse list;
  auto* c = list.add_commitments();
  c->set_id("c1");
  c->set_title("Arriendo");
  c->set_due_date("2026-03-18");
  // 450,123 pesos and 45 cents. The field shows only whole pesos, so this amount reveals whether a
  // save loses the cents.
  c->set_amount_cents(45012345);
  c->set_category("Arriendo");
  // -1 stands for the business's usual notice: it selects the first item of the box and must go
  // back to the server as -1, not as 7.
  c->set_notify_days_before(-1);
  // The occurrence has the entry's own date and is done, so the form offers to undo it and shows
  // the day it was resolved.
  auto* o = c->add_occurrences();
  o->set_occurrence_date("2026-03-18");
  o->set_status("done");
  o->set_resolved_at("2026-03-16T12:00:00");
  server.reply(kCommitmentPath + "ListCommitments", list);
  auto* page = openCalendar(1400);
  page->openEntry(page->monthView()->cards().at(0)->entry());
  auto* form = openEditor<CommitmentForm>();
  ASSERT_NE(form, nullptr);
  flushEvents();
  EXPECT_EQ(form->amountField()->lineEdit()->text(), "450.123");
  EXPECT_EQ(form->categoryBox()->currentText(), "Arriendo");
  // The text of this item is waited for because the settings are read apart from the commitment.
  EXPECT_TRUE(waitUntil([&] { return form->noticeBox()->itemText(0) == "Lo habitual del negocio (1 semana antes)"; }))
      << form->noticeBox()->itemText(0).toStdString();
  EXPECT_EQ(form->noticeBox()->currentIndex(), 0);
  EXPECT_EQ(form->doneButton()->text(), "Marcar como pendiente");
  EXPECT_EQ(form->doneLine()->text(), "Marcado como pagado el 16 de marzo de 2026.");
  save(QStringLiteral("form-edit"), page->window());

  // Only blanks: "Requerido" and nothing sent.
  form->titleEdit()->setText("   ");
  // The save is made from the keyboard so that the move of the focus can be seen: it starts on the
  // button and must end on the refused field.
  form->saveButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->saveButton(), Qt::Key_Space);
  EXPECT_EQ(form->titleError()->text(), "Requerido");
  // The keyboard goes from Guardar to the refused field.
  EXPECT_EQ(form->window()->focusWidget(), form->titleEdit());
  // A refused save keeps what was typed; the untouched amount keeps its cents.
  server.fail(kCommitmentPath + "UpdateCommitment", grpc::StatusCode::INTERNAL, "Servidor ocupado");
  form->titleEdit()->setText(" Arriendo local ");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // The message belongs to the form, not to the page below it, and its appearance shows that the
  // refused save has ended.
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(form) != nullptr; }));
  EXPECT_EQ(SnackBar::current(form)->text(), "Servidor ocupado");
  EXPECT_EQ(SnackBar::current(form)->kind(), SnackBarKind::error);
  // The blanks are trimmed only in the request. The field keeps them, so the user finds exactly
  // what was typed.
  EXPECT_EQ(form->titleEdit()->text(), " Arriendo local ");
  EXPECT_TRUE(form->saveButton()->isEnabled());
  const auto update = server.callsTo(kCommitmentPath + "UpdateCommitment").back().request<commitment::UpdateCommitmentRequest>();
  EXPECT_EQ(update.title(), "Arriendo local");
  // The amount was not touched, so the stored cents are sent instead of the 45012300 that the
  // shown figure would give.
  EXPECT_EQ(update.amount_cents(), 45012345);
  EXPECT_EQ(update.notify_days_before(), -1);
  EXPECT_EQ(update.due_date(), "2026-03-18");

  // Cancelling the delete confirmation leaves the form as it was.
  QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
  QPushButton* cancel = nullptr;
  // The confirmation is a second overlay above the form. It is found by its name, so that a button
  // with the same text in the form could not be taken for it.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* ov : ModalOverlay::openOverlays())
      if (ov->objectName() == "CommitmentDeleteConfirm") cancel = button(ov, "Cancelar");
    return cancel != nullptr;
  }));
  QTest::mouseClick(cancel, Qt::LeftButton);
  flushEvents();
  EXPECT_TRUE(server.callsTo(kCommitmentPath + "DeleteCommitment").empty());

  // Marking pending sends "pending" for the due date, closes with a change and refreshes.
  server.reply(kCommitmentPath + "ResolveOccurrence", commitment::ResolveOccurrenceResponse());
  // Counted before the click, so that the wait recognises the refresh that follows the change and
  // not the load that opened the page.
  const auto monthCalls = server.callsTo(kCommitmentPath + "ListCalendarEntries").size();
  QTest::mouseClick(form->doneButton(), Qt::LeftButton);
  // The refresh comes after the occurrence has been written, so once it is seen the
  // ResolveOccurrence call is sure to exist.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kCommitmentPath + "ListCalendarEntries").size() > monthCalls; }));
  const auto resolve = server.callsTo(kCommitmentPath + "ResolveOccurrence").back().request<commitment::ResolveOccurrenceRequest>();
  EXPECT_EQ(resolve.status(), "pending");
  EXPECT_EQ(resolve.occurrence_date(), "2026-03-18");
}

// A commitment amount with cents: the field shows the figure the calendar card shows,
// an untouched amount (or the same figure typed again) is sent as stored, a new figure
// as typed, and one that is not an amount is refused under the field with nothing sent.
TEST_F(CommitmentsPagesTest, AnAmountWithCentsIsSentAsStoredUntouched) {
  // A null text means the field is left alone, and -1 for the cents means that no request may be
  // sent.
  struct Case {
    const char* label;
    const char* typed;  // nullptr: untouched
    int64_t sent;       // -1: nothing sent
  };
  // 89050 cents are shown as 890 pesos. Typing 890 again equals the shown figure, so the stored
  // 89050 is sent and not 89000. Typing 900 is a change and gives 90000.
  const Case cases[] = {
      {"untouched", nullptr, 89050},
      {"the same figure typed again", "890", 89050},
      {"a new figure", "900", 90000},
      {"a refused figure", "-1", -1},
  };
  commitment::ListCommitmentsResponse list;
  auto* c = list.add_commitments();
  c->set_id("c1");
  c->set_title("Gas");
  c->set_due_date("2026-03-18");
  c->set_amount_cents(89050);
  c->set_notify_days_before(-1);
  server.reply(kCommitmentPath + "ListCommitments", list);
  answerCalendar({entryWith("commitment", "2026-03-18", "Gas", "c1", 89050)});
  // The lists answered by the server stay as they are whatever a case saves, so each case opens
  // the form at 89050 again.
  commitment::CommitmentResponse stored;
  *stored.mutable_commitment() = *c;
  server.reply(kCommitmentPath + "UpdateCommitment", stored);
  auto* page = openCalendar(1400);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    // Earlier cases have already sent updates, so each case compares with the count at its own
    // start.
    const size_t before = server.callsTo(kCommitmentPath + "UpdateCommitment").size();
    page->openEntry(page->monthView()->cards().at(0)->entry());
    auto* form = openEditor<CommitmentForm>();
    ASSERT_NE(form, nullptr);
    flushEvents();
    EXPECT_EQ("$" + form->amountField()->lineEdit()->text(), formatCLP(89050));
    if (k.typed) {
      QLineEdit* edit = form->amountField()->lineEdit();
      // The old figure is selected, deleted and replaced by key presses, so the field's handling
      // of input takes part. Setting the text from code could pass it by.
      edit->setFocus();
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Backspace);
      QTest::keyClicks(edit, k.typed);
    }
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    if (k.sent < 0) {
      // The refusal is made in the form: the message stands under the field and the count of
      // updates has not moved.
      flushEvents();
      EXPECT_EQ(form->amountField()->errorText(), "El monto va sin signo");
      EXPECT_EQ(server.callsTo(kCommitmentPath + "UpdateCommitment").size(), before);
      // A refused form stays open, so it is closed by hand.
      for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
    } else {
      ASSERT_TRUE(waitUntil([&] { return server.callsTo(kCommitmentPath + "UpdateCommitment").size() > before; }));
      const auto update =
          server.callsTo(kCommitmentPath + "UpdateCommitment").back().request<commitment::UpdateCommitmentRequest>();
      EXPECT_EQ(update.amount_cents(), k.sent);
    }
    // The old form must be gone before the next case, or openEditor could return it.
    ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
    flushEvents();
  }
}

// A monthly commitment whose February occurrence was paid: its March entry, six days
// overdue, is the one the form marks, with its own date, and the calendar then shows it
// paid.
TEST_F(CommitmentsPagesTest, ARepeatingCommitmentMarksTheOccurrenceOpened) {
  // The entry of 12 March is six days overdue on the 18th, and it is kept in a variable so that
  // the same entry can be answered again as paid.
  auto march = entryWith("commitment", "2026-03-12", "Arriendo", "c1", 45000000, /*overdue=*/true);
  answerCalendar({march});
  commitment::ListCommitmentsResponse list;
  auto* c = list.add_commitments();
  c->set_id("c1");
  c->set_title("Arriendo");
  // The commitment's own due date is February's, already paid. A form that went by it would show
  // the wrong state and write to the wrong occurrence.
  c->set_due_date("2026-02-12");
  c->set_amount_cents(45000000);
  auto* february = c->add_occurrences();
  february->set_occurrence_date("2026-02-12");
  february->set_status("done");
  february->set_resolved_at("2026-02-11T12:00:00");
  auto* pending = c->add_occurrences();
  pending->set_occurrence_date("2026-03-12");
  pending->set_status("pending");
  server.reply(kCommitmentPath + "ListCommitments", list);
  auto* page = openCalendar(1400);
  CalendarMonthView* view = page->monthView();
  // The page opens on the 18th, where nothing is due, so the 12th is selected to get its card.
  QTest::mouseClick(view->grid(), Qt::LeftButton, {}, view->grid()->cellRect(QDate(2026, 3, 12)).center());
  flushEvents();
  ASSERT_EQ(view->cards().size(), 1);
  auto* card = view->cards().at(0);
  // The opened entry has to be pending, or the button text below would show nothing about which
  // occurrence was read.
  ASSERT_FALSE(card->entry().isResolved());
  page->openEntry(card->entry());
  auto* form = openEditor<CommitmentForm>();
  ASSERT_NE(form, nullptr);
  flushEvents();
  EXPECT_EQ(form->doneButton()->text(), "Marcar como pagado") << "February's payment is not March's";
  // The line saying when it was paid does not exist for a pending occurrence.
  EXPECT_EQ(form->doneLine(), nullptr);

  server.reply(kCommitmentPath + "ResolveOccurrence", commitment::ResolveOccurrenceResponse());
  // The paid entry is put in place before the click, because marking it makes the calendar ask
  // again at once.
  march.set_status("done");
  march.set_overdue(false);
  answerCalendar({march});
  QTest::mouseClick(form->doneButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !server.callsTo(kCommitmentPath + "ResolveOccurrence").empty(); }));
  const auto resolve = server.callsTo(kCommitmentPath + "ResolveOccurrence").back().request<commitment::ResolveOccurrenceRequest>();
  EXPECT_EQ(resolve.commitment_id(), "c1");
  // The date of the entry that was opened, not the commitment's due date of 12 February.
  EXPECT_EQ(resolve.occurrence_date(), "2026-03-12");
  EXPECT_EQ(resolve.status(), "done");
  ASSERT_TRUE(waitUntil([&] {
    // The cards are fetched afresh on each turn, since the refresh builds new ones and the pointer
    // taken before it may no longer be valid.
    const auto cards = page->monthView()->cards();
    return ModalOverlay::openOverlays().isEmpty() && !cards.isEmpty() && cards.at(0)->entry().isResolved();
  })) << "the form closes and the calendar shows the occurrence paid";
  auto* pill = page->monthView()->cards().at(0)->findChild<EntryStatusPill*>();
  ASSERT_NE(pill, nullptr);
  // The pill has to agree with the label worked out for today's date, and must no longer say that
  // the occurrence is overdue.
  EXPECT_EQ(pill->text(), entryStatusLabel(page->monthView()->cards().at(0)->entry(), QDate(2026, 3, 18)));
  EXPECT_FALSE(pill->text().startsWith("Venció"));
}

TEST_F(CommitmentsPagesTest, NewCommitmentSavesWholePesosAndTheChosenNotice) {
  answerCalendar({});
  commitment::CommitmentResponse stored;
  stored.mutable_commitment()->set_id("c9");
  server.reply(kCommitmentPath + "CreateCommitment", stored);
  auto* page = openCalendar(1400);
  page->newCommitment();
  auto* form = openEditor<CommitmentForm>();
  ASSERT_NE(form, nullptr);
  // A commitment not yet saved has no occurrence to mark, so the button is not created.
  EXPECT_EQ(form->doneButton(), nullptr);
  // The business's days come from the local settings in a read of their own, which may end after the form opens
  EXPECT_TRUE(waitUntil([&] { return form->noticeBox()->itemText(0) == "Lo habitual del negocio (3 días antes)"; }))
      << form->noticeBox()->itemText(0).toStdString();
  // The due date of a new commitment starts as the clock's day.
  EXPECT_EQ(form->dueDateButton()->text(), "18 de marzo de 2026");
  EXPECT_EQ(form->categoryBox()->currentText(), "Sin categoría") << "an empty box reads as a field that failed";
  QTest::keyClicks(form->titleEdit(), "Contribuciones");
  // Whole pesos are typed and cents are sent: 12000 becomes 1200000.
  QTest::keyClicks(form->amountField()->lineEdit(), "12000");
  // The fifth item of the box is the notice of seven days, as the request shows below.
  form->noticeBox()->setCurrentIndex(4);
  form->setDueDate(QDate(2026, 4, 30));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // The form closes only after a successful save, so the request exists once no overlay is left.
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
  const auto create = server.callsTo(kCommitmentPath + "CreateCommitment").back().request<commitment::CreateCommitmentRequest>();
  EXPECT_EQ(create.title(), "Contribuciones");
  EXPECT_EQ(create.amount_cents(), 1200000);
  EXPECT_EQ(create.notify_days_before(), 7);
  EXPECT_EQ(create.due_date(), "2026-04-30");
  // "Sin categoría" is only the text shown; the server gets an empty category.
  EXPECT_EQ(create.category(), "");
}

TEST_F(CommitmentsPagesTest, ACommitmentWithoutADateAsksForOne) {
  answerCalendar({});
  auto* page = openCalendar(1100);
  CommitmentEntity undated;
  undated.id = "c5";
  undated.title = "Patente";
  // The form is opened directly, because a commitment without a date has no calendar entry to open
  // it from. The future it returns later tells whether anything changed.
  auto opened = openCommitmentForm(page, CommitmentEditorDeps::from(scope), undated);
  auto* form = openEditor<CommitmentForm>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->dueDateButton()->text(), "Elige una fecha");
  // The title is filled in, so the date is the one thing missing. It is refused under its own
  // field and no update is sent.
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->dueDateError()->text(), "Requerido");
  EXPECT_TRUE(server.callsTo(kCommitmentPath + "UpdateCommitment").empty());
  // Closing without a change tells the opener nothing changed.
  QTest::mouseClick(form->window()->findChild<QToolButton*>("CommitmentFormClose"), Qt::LeftButton);
  EXPECT_FALSE(await(opened));
}

// The id is made from the number, so a request can be traced to its invoice: OC-2 becomes id-OC-2.
// An empty date means no term or not paid, and an amount of 0 means none is known.
commitment::PayableItem payable(const std::string& number, const std::string& reference, const std::string& due,
                                int64_t cents, const std::string& paid = "", bool overdue = false) {
  commitment::PayableItem p;
  p.set_purchase_id("id-" + number);
  p.set_purchase_number(number);
  p.set_supplier_name("Distribuidora Sur");
  p.set_reference(reference);
  p.set_due_date(due);
  p.set_amount_cents(cents);
  p.set_paid_at(paid);
  p.set_overdue(overdue);
  return p;
}

TEST_F(CommitmentsPagesTest, PayablesListHeaderCardsAndMarkPaid) {
  // The three invoices cover the cases of a card: overdue with everything known, without
  // reference, date or amount, and due today without an amount.
  commitment::ListPayablesResponse answer;
  *answer.add_payables() = payable("OC-1", "F-778", "2026-03-05", 1200000, "", true);
  *answer.add_payables() = payable("OC-2", "", "", 0);
  *answer.add_payables() = payable("OC-3", "F-9", "2026-03-18", 0);
  answer.set_total(3);
  answer.set_total_cents(1200000);
  server.reply(kCommitmentPath + "ListPayables", answer);
  auto* page = new CommitmentsPayablesPage(scope, *router);
  windows.host(page, 1100, 760);
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));
  // 1200000 cents are 12,000 pesos. The two invoices without an amount add nothing to the total,
  // so the count line mentions them.
  EXPECT_EQ(page->totalLabel()->text(), "$12.000");
  EXPECT_EQ(page->countLabel()->text(), "3 facturas · pendientes · 2 sin monto");
  EXPECT_TRUE(page->chips()[0]->isChecked());
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 3; }));  // rows come a few per turn
  const auto cards = page->cards();
  EXPECT_EQ(cards[0]->referenceText(), "Factura F-778 · vence 5 mar");
  // From 5 to 18 March are 13 days.
  EXPECT_EQ(cards[0]->pillText(), "Venció hace 13 días");
  EXPECT_EQ(cards[0]->pillStatus(), EntryStatus::overdue);
  // Without a reference the card falls back on the purchase number.
  EXPECT_EQ(cards[1]->referenceText(), "Factura OC-2");
  EXPECT_EQ(cards[1]->pillText(), "Sin plazo");
  EXPECT_EQ(cards[1]->amountText(), "Sin monto");
  // An invoice due today is still due soon and not overdue.
  EXPECT_EQ(cards[2]->pillText(), "Hoy");
  EXPECT_EQ(cards[2]->pillStatus(), EntryStatus::dueSoon);
  save(QStringLiteral("payables-1100"), page->window());

  // Marking the second invoice paid on today's date.
  server.reply(kMarkPaid, savedOrder());
  // The second invoice has no date or amount, and neither is needed to mark it paid.
  page->open(cards[1]->payable());
  auto* sheet = openEditor<MarkPaidSheet>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->dateButton()->text(), "18 de marzo");
  // An unpaid invoice can only be paid, so the button to reopen it is not created.
  EXPECT_EQ(sheet->reopenButton(), nullptr);
  save(QStringLiteral("mark-paid"), page->window());
  // Counted before paying, so that the wait sees the list being asked for again after the payment.
  const auto listed = server.callsTo(kCommitmentPath + "ListPayables").size();
  QTest::mouseClick(sheet->payButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kCommitmentPath + "ListPayables").size() > listed; }));
  auto request = server.callsTo(kMarkPaid).back().request<purchase::MarkInvoicePaidRequest>();
  EXPECT_EQ(request.id(), "id-OC-2");
  EXPECT_EQ(request.paid_at(), "2026-03-18");
}

TEST_F(CommitmentsPagesTest, PaidInvoiceOnlyReopensAndFiltersAreKept) {
  // The invoice is both paid and flagged overdue, which lets the test show that payment wins in
  // the pill.
  commitment::ListPayablesResponse paid;
  *paid.add_payables() = payable("OC-7", "F-1", "2026-02-01", 500000, "2026-03-02", true);
  paid.set_total(1);
  paid.set_total_cents(500000);
  server.reply(kCommitmentPath + "ListPayables", paid);
  auto* page = new CommitmentsPayablesPage(scope, *router);
  windows.host(page, 700, 760);
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));
  QTest::mouseClick(page->chips()[2], Qt::LeftButton);
  // The view was already loaded under the first filter, so that alone would end the wait too
  // early; the chip must be checked as well.
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded && page->chips()[2]->isChecked(); }));
  EXPECT_EQ(page->countLabel()->text(), "1 factura · pagadas");
  EXPECT_EQ(page->cards()[0]->pillText(), "Pagada 2 mar");
  EXPECT_EQ(page->cards()[0]->pillStatus(), EntryStatus::resolved);

  server.reply(kMarkPaid, savedOrder());
  page->open(page->cards()[0]->payable());
  auto* sheet = openEditor<MarkPaidSheet>();
  ASSERT_NE(sheet, nullptr);
  // For a paid invoice it is the other way round: there is no button to pay, only the one to
  // reopen.
  EXPECT_EQ(sheet->payButton(), nullptr);
  QTest::mouseClick(sheet->reopenButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
  auto request = server.callsTo(kMarkPaid).back().request<purchase::MarkInvoicePaidRequest>();
  EXPECT_EQ(request.id(), "id-OC-7");
  // Reopening uses the same call as paying, with an empty date in place of a day.
  EXPECT_EQ(request.paid_at(), "");

  // A new visit lists the filter chosen last; "Todas" asks with an empty status.
  windows.clear();
  // The new page shares the scope with the closed one, so the filter outlives the page that set
  // it.
  auto* again = new CommitmentsPayablesPage(scope, *router);
  windows.host(again, 700, 760);
  ASSERT_TRUE(waitUntil([&] { return again->body()->shown() == ListStateView::Shown::loaded; }));
  EXPECT_EQ(server.callsTo(kCommitmentPath + "ListPayables").back().request<commitment::ListPayablesRequest>().status(),
            "paid");
  QTest::mouseClick(again->chips()[3], Qt::LeftButton);
  // The view may still show the paid list as loaded, so the request itself is waited for: the last
  // one must carry an empty status.
  ASSERT_TRUE(waitUntil([&] {
    return server.callsTo(kCommitmentPath + "ListPayables").back().request<commitment::ListPayablesRequest>().status().empty();
  }));
}

TEST_F(CommitmentsPagesTest, OfflineErrorAndRetry) {
  server.fail(kCommitmentPath + "ListPayables", grpc::StatusCode::UNAVAILABLE, "");
  auto* page = new CommitmentsPayablesPage(scope, *router);
  windows.host(page, 700, 760);
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::failure; }));
  EXPECT_EQ(page->body()->failureText()->text(), "Sin conexión: los compromisos se consultan en el servidor.");
  // The failed view has a note besides the message when the server cannot be reached.
  EXPECT_TRUE(page->body()->failureNote()->isVisible());
  save(QStringLiteral("payables-offline"), page->window());
  // The answer is changed before the retry, so the button has to send a new request to leave the
  // failure. A list without payables then gives the empty view, not the loaded one.
  server.reply(kCommitmentPath + "ListPayables", commitment::ListPayablesResponse());
  QTest::mouseClick(page->body()->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::empty; }));
}

}  // namespace
}  // namespace morvia::test
