// The calendar, payables and form notifiers against the loopback test server, with calls
// held open and answered in the order each case needs: only the outcome of the newest
// request for what is still selected reaches the screen.
#include "commitment_test_server.h"
#include "features/purchases/data/purchase_grpc_datasource.h"
#include "features/commitments/presentation/providers/calendar_notifier.h"
#include "features/commitments/presentation/providers/commitment_form_notifier.h"
#include "features/commitments/presentation/providers/payables_notifier.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using CalendarKind = CalendarState::Kind;
using PayablesKind = PayablesState::Kind;
using WindowRequest = commitment::ListCalendarEntriesRequest;
using PayablesRequest = commitment::ListPayablesRequest;

// One entry is enough here: its title says which held call's answer ended up in the state, so each
// answer in a case is given its own title.
commitment::ListCalendarEntriesResponse entriesOn(const std::string& date, const std::string& title) {
  commitment::ListCalendarEntriesResponse answer;
  *answer.add_entries() = wireEntry("commitment", date, title);
  return answer;
}

// The supplier name marks the answer, so a case can tell which filter's list is on screen.
commitment::ListPayablesResponse payablesNamed(const std::string& supplier) {
  commitment::ListPayablesResponse answer;
  answer.add_payables()->set_supplier_name(supplier);
  answer.set_total(1);
  return answer;
}

// Each case builds its own notifiers over one real gRPC channel to the loopback server. The fake
// clock stands at 18 March 2026, which is why a new calendar begins on 1 March without being told
// a month.
class NotifierTest : public ::testing::Test {
 protected:
  NotifierTest()
      : datasource(std::make_shared<CommitmentGrpcDatasource>(
            std::make_shared<ApiClients>(server.channel(), InterceptorList{}))),
        clock(std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 18), QTime(10, 0)))) {}

  // The server has to be declared before the datasource: members are built in declaration order,
  // and the datasource's constructor argument already asks the server for its channel.
  GrpcTestServer server;
  std::shared_ptr<CommitmentGrpcDatasource> datasource;
  std::shared_ptr<FakeClock> clock;
};

TEST_F(NotifierTest, CalendarDropsTheAnswerOfAMonthLeftBehind) {
  HeldCalls calls(server, kCommitmentPath + "ListCalendarEntries");
  CalendarNotifier calendar(datasource, clock);
  EXPECT_EQ(calendar.month(), QDate(2026, 3, 1));
  calendar.load("org");
  EXPECT_EQ(calendar.state().kind, CalendarKind::loading);
  ASSERT_TRUE(calls.arrived(1));
  // The call is recognised by the first day of its grid, not by the month. 1 March 2026 is a
  // Sunday, so a grid whose weeks begin on Monday starts on 23 February.
  HeldCalls::answer(calls.find(&WindowRequest::from, "2026-02-23"), entriesOn("2026-03-05", "Arriendo"));
  ASSERT_TRUE(waitUntil([&] { return calendar.state().kind == CalendarKind::loaded; }));
  EXPECT_EQ(calendar.state().entries.size(), 1);

  // To April: the layout stays, empty and switching, with the new month's name at once.
  calendar.showMonth("org", QDate(2026, 4, 20));
  // Checked right after the call, before any answer could be handled: 20 April has become the
  // first of the month, the entries are empty and the last argument marks the switch.
  EXPECT_EQ(calendar.state(), CalendarState::loaded({}, QDate(2026, 4, 1), true));
  calendar.showMonth("org", QDate(2026, 3, 1));
  // Three calls by now: the first March one, April and March again. The last two may arrive in
  // either order, so they are picked by their dates.
  ASSERT_TRUE(calls.arrived(3));
  // April is claimed now but answered later. Its range runs from Monday 30 March to 10 May, six
  // full weeks or 42 days.
  const auto april = calls.find(&WindowRequest::from, "2026-03-30");
  ASSERT_TRUE(april);
  EXPECT_EQ(april->received().request<WindowRequest>().to(), "2026-05-10");
  // The first March call was claimed earlier, so the same date now finds the second one. Answering
  // it before April makes April's answer the late one.
  HeldCalls::answer(calls.find(&WindowRequest::from, "2026-02-23"), entriesOn("2026-03-09", "Luz"));
  ASSERT_TRUE(waitUntil([&] { return !calendar.state().switching; }));
  HeldCalls::answer(april, entriesOn("2026-04-02", "Agua"));
  flushEvents();
  // The late answer must have its chance to do harm before the state is read. The loop is
  // therefore turned, the open calls are waited out, and the loop is turned again.
  waitUntil([&] { return server.openCalls().empty(); });
  flushEvents();
  EXPECT_EQ(calendar.state().month, QDate(2026, 3, 1));
  ASSERT_EQ(calendar.state().entries.size(), 1);
  EXPECT_EQ(calendar.state().entries[0].title, "Luz");

  // A failure for a month left behind changes nothing either.
  calendar.showMonth("org", QDate(2026, 5, 1));
  calendar.showMonth("org", QDate(2026, 6, 1));
  ASSERT_TRUE(calls.arrived(5));
  // May's grid starts on 27 April and June's on 1 June itself, a Monday. The failure is sent while
  // June is still open, so a notifier that took it would show an error here.
  HeldCalls::fail(calls.find(&WindowRequest::from, "2026-04-27"), grpc::StatusCode::INTERNAL, "caído");
  HeldCalls::answer(calls.find(&WindowRequest::from, "2026-06-01"), entriesOn("2026-06-01", "Impuestos"));
  ASSERT_TRUE(waitUntil([&] { return !calendar.state().switching; }));
  EXPECT_EQ(calendar.state().kind, CalendarKind::loaded);
  EXPECT_EQ(calendar.state().month, QDate(2026, 6, 1));

  // Coming back: load fetches the month last shown, not the current one.
  calendar.load("org");
  ASSERT_TRUE(calls.arrived(6));
  // The earlier June call is already claimed, so this finds the one that load just sent.
  HeldCalls::fail(calls.find(&WindowRequest::from, "2026-06-01"), grpc::StatusCode::UNAVAILABLE, "");
  ASSERT_TRUE(waitUntil([&] { return calendar.state().kind == CalendarKind::error; }));
  // With no message from the server, the text comes from the status code. The flag is true for
  // UNAVAILABLE, while NOT_FOUND in the next case gives false.
  EXPECT_EQ(calendar.state(), CalendarState::error("Sin conexión: los compromisos se consultan en el servidor.", true));
}

TEST_F(NotifierTest, RefreshKeepsTheViewUntilTheAnswerAndErrorsKeepTheirKind) {
  CalendarNotifier calendar(datasource, clock);
  server.reply(kCommitmentPath + "ListCalendarEntries", entriesOn("2026-03-05", "Arriendo"));
  calendar.load("org");
  ASSERT_TRUE(waitUntil([&] { return calendar.state().kind == CalendarKind::loaded; }));
  server.fail(kCommitmentPath + "ListCalendarEntries", grpc::StatusCode::NOT_FOUND, "");
  calendar.refresh("org");
  // Read before the loop turns: refresh leaves the loaded view up while its call is out, and only
  // the answer replaces it.
  EXPECT_EQ(calendar.state().kind, CalendarKind::loaded);
  ASSERT_TRUE(waitUntil([&] { return calendar.state().kind == CalendarKind::error; }));
  EXPECT_EQ(calendar.state(), CalendarState::error("Compromiso no encontrado.", false));
}

TEST_F(NotifierTest, NoOrganisationAsksNothing) {
  CalendarNotifier calendar(datasource, clock);
  PayablesNotifier payables(datasource);
  calendar.load("");
  calendar.showMonth("", QDate(2026, 5, 1));
  payables.load("", PayableFilter::paid);
  // These states are read with no waiting, since an empty organisation is refused before a call is
  // made. The server's empty call list confirms it.
  EXPECT_EQ(calendar.state(), CalendarState::error("Sin organización activa.", false));
  EXPECT_EQ(payables.state(), PayablesState::error("Sin organización activa.", false));
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(NotifierTest, PayablesShowOnlyTheFilterStillChosen) {
  HeldCalls calls(server, kCommitmentPath + "ListPayables");
  PayablesNotifier payables(datasource);
  EXPECT_EQ(payables.filter(), PayableFilter::pending);
  payables.load("org", PayableFilter::overdue);
  payables.load("org", PayableFilter::paid);
  ASSERT_TRUE(calls.arrived(2));
  // Overdue is claimed first and answered last, so the filter left behind is the one whose answer
  // comes late.
  const auto overdue = calls.find(&PayablesRequest::status, "overdue");
  HeldCalls::answer(calls.find(&PayablesRequest::status, "paid"), payablesNamed("Pagada SpA"));
  ASSERT_TRUE(waitUntil([&] { return payables.state().kind == PayablesKind::loaded; }));
  HeldCalls::answer(overdue, payablesNamed("Vencida SpA"));
  waitUntil([&] { return server.openCalls().empty(); });
  flushEvents();
  EXPECT_EQ(payables.state().filter, PayableFilter::paid);
  EXPECT_EQ(payables.state().page.payables.at(0).supplierName, "Pagada SpA");

  // Without a filter the chosen one stays; "all" sends an empty status.
  payables.load("org");
  payables.load("org", PayableFilter::all);
  // The count covers the whole case: two calls from the first part, one for the kept filter and
  // one for "all".
  ASSERT_TRUE(calls.arrived(4));
  // The first "paid" call was used up above, so this is the one sent by the load without a filter.
  const auto paidAgain = calls.find(&PayablesRequest::status, "paid");
  HeldCalls::fail(calls.find(&PayablesRequest::status, ""), grpc::StatusCode::DEADLINE_EXCEEDED, "");
  ASSERT_TRUE(waitUntil([&] { return payables.state().kind == PayablesKind::error; }));
  EXPECT_EQ(payables.state(), PayablesState::error("La solicitud tardó demasiado. Intenta de nuevo.", false));
  // A late success must not replace the newer request's error, just as a late answer could not
  // replace the newer list above.
  HeldCalls::answer(paidAgain, payablesNamed("Tarde SpA"));
  waitUntil([&] { return server.openCalls().empty(); });
  flushEvents();
  EXPECT_EQ(payables.state().kind, PayablesKind::error);
}

TEST_F(NotifierTest, FormGuardShowsTheOutcomeOfEachWrite) {
  CommitmentFormNotifier form(
      datasource, std::make_shared<PurchaseGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{})));
  commitment::CommitmentResponse stored;
  stored.mutable_commitment()->set_id("c1");
  server.reply(kCommitmentPath + "CreateCommitment", stored);
  const CommitmentInput input{"Arriendo", "", QDate(2026, 4, 1), 0, "", std::nullopt};
  form.save("", input);
  // The saving state is set within save itself, so it can be read before the loop turns. The wait
  // below then ends on any outcome, and the exact one is checked after it.
  EXPECT_EQ(form.state(), CommitmentFormState::saving());
  ASSERT_TRUE(waitUntil([&] { return form.state() != CommitmentFormState::saving(); }));
  EXPECT_EQ(form.state(), CommitmentFormState::success());
  EXPECT_EQ(server.callsTo(kCommitmentPath + "CreateCommitment").size(), 1u);

  // Each case sets the server's refusal, starts one write and names the message the form must
  // show.
  struct Case {
    std::function<void()> configure;
    std::function<void()> act;
    QString expected;
  };
  // A message sent by the server is shown as it is. An empty one is replaced by a text for the
  // status, and that text depends on the service: NOT_FOUND reads differently for a commitment and
  // for an invoice payment.
  const Case cases[] = {
      {[&] { server.fail(kCommitmentPath + "UpdateCommitment", grpc::StatusCode::ALREADY_EXISTS, "Repetido"); },
       [&] { form.save("c1", input); }, "Repetido"},
      {[&] { server.fail(kCommitmentPath + "DeleteCommitment", grpc::StatusCode::NOT_FOUND, ""); },
       [&] { form.deleteCommitment("c1"); }, "Compromiso no encontrado."},
      {[&] { server.fail(kCommitmentPath + "ResolveOccurrence", grpc::StatusCode::UNAVAILABLE, ""); },
       [&] { form.resolve("c1", QDate(2026, 4, 1), "done"); },
       "Sin conexión: los compromisos se consultan en el servidor."},
      // Invoice payments show the purchase service's own refusal.
      {[&] { server.fail("/purchase.PurchaseService/MarkInvoicePaid", grpc::StatusCode::NOT_FOUND, ""); },
       [&] { form.markInvoicePaid("p1", QDate(2026, 3, 1)); }, "Orden de compra no encontrada."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    // Without the reset, the failure left by the previous case would satisfy the wait below before
    // this case's write had ended.
    form.reset();
    c.configure();
    c.act();
    ASSERT_TRUE(waitUntil([&] { return form.state().kind == CommitmentFormState::Kind::failure; }));
    EXPECT_EQ(form.state().message, c.expected);
  }
  // After a failure the next write runs normally.
  form.reset();
  // This replaces the ALREADY_EXISTS refusal that the first case left on the same path.
  server.reply(kCommitmentPath + "UpdateCommitment", stored);
  form.save("c1", input);
  ASSERT_TRUE(waitUntil([&] { return form.state().kind == CommitmentFormState::Kind::success; }));
}

}  // namespace
}  // namespace morvia::test
