// The commitment client against the loopback test server: the requests it sends, the
// answers it maps (entries it cannot place are left out), and the exception of each
// refusal.
#include "commitment_test_server.h"
#include "core/grpc/grpc_error.h"
#include "features/commitments/domain/commitment_exception.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Each test gets its own server and client, so canned answers and recorded calls do not leak
// between tests. Calls run through real gRPC messages, which lets a test check both the request
// that was sent and the entity mapped from the answer.
class CommitmentClientTest : public ::testing::Test {
 protected:
  CommitmentClientTest() : client(std::make_shared<ApiClients>(server.channel(), InterceptorList{})) {}

  // Reads back the latest recorded call to a method, given by its bare name, as the requested
  // message type. The method must have been called at least once, because back() needs an element.
  template <class Request>
  Request lastRequest(const std::string& method) {
    return server.callsTo(kCommitmentPath + method).back().request<Request>();
  }

  // Declared before the client on purpose: members are built in this order and the client's
  // constructor asks the server for its channel. Destruction runs in reverse, so the client goes
  // first.
  GrpcTestServer server;
  CommitmentGrpcDatasource client;
};

TEST_F(CommitmentClientTest, DatesTravelAsLocalCalendarDays) {
  EXPECT_EQ(commitmentDateText(QDate(2025, 3, 5)), "2025-03-05");
  // The year is padded to four digits, which keeps the text in the fixed ISO shape.
  EXPECT_EQ(commitmentDateText(QDate(987, 11, 20)), "0987-11-20");
  // One minute before midnight is already 2 January in UTC for a zone behind it, so a conversion
  // on the way would send the wrong day.
  EXPECT_EQ(commitmentDateText(QDateTime(QDate(2026, 1, 1), QTime(23, 59)).date()), "2026-01-01");
  EXPECT_EQ(commitmentDateFromText("2025-03-05"), QDate(2025, 3, 5));
  // A time after the date is ignored and does not shift the day.
  EXPECT_EQ(commitmentDateFromText("2025-03-05T12:00:00"), QDate(2025, 3, 5));
  // The last value has the right shape but no such month or day exists. It yields no date, just
  // like blank text.
  for (const char* unreadable : {"", "   ", "mañana", "2025-13-40"}) {
    EXPECT_EQ(commitmentDateFromText(unreadable), std::nullopt) << unreadable;
  }
}

// Six entries go in and three come out. An unknown kind is dropped, and so is an entry whose date
// is empty or unreadable, without failing the whole call. The survivors keep the server's order: 4
// March stays ahead of 2 March.
TEST_F(CommitmentClientTest, CalendarKeepsTheEntriesItCanPlaceInAnswerOrder) {
  commitment::ListCalendarEntriesResponse answer;
  *answer.add_entries() = wireEntry("invoice_due", "2026-03-04", "Factura F-1", true);
  *answer.add_entries() = wireEntry("holiday", "2026-03-05", "Feriado");
  *answer.add_entries() = wireEntry("commitment", "", "Sin fecha");
  *answer.add_entries() = wireEntry("commitment", "ayer", "Fecha ilegible");
  // The assignment replaces the whole message, so the fields below must be set after it. This
  // entry fills in the optional fields too, which lets one comparison check the full mapping.
  auto* full = answer.add_entries();
  *full = wireEntry("commitment", "2026-03-02", "Arriendo");
  full->set_subtitle("Local");
  full->set_amount_cents(45000000);
  full->set_status("done");
  full->set_source_id("c1");
  *answer.add_entries() = wireEntry("cert_expiry", "2026-03-31", "Certificado");
  server.reply(kCommitmentPath + "ListCalendarEntries", answer);

  auto got = client.listCalendarEntries(QDate(2026, 2, 23), QDate(2026, 4, 5));
  // Rules out a failure first, since the result is only meaningful after a successful call.
  ASSERT_FALSE(failureOf(got));
  const auto request = lastRequest<commitment::ListCalendarEntriesRequest>("ListCalendarEntries");
  EXPECT_EQ(request.from(), "2026-02-23");
  EXPECT_EQ(request.to(), "2026-04-05");
  const auto entries = got.result();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].kind, CalendarEntryKind::invoiceDue);
  EXPECT_TRUE(entries[0].overdue);
  EXPECT_EQ(entries[1], (CalendarEntryEntity{CalendarEntryKind::commitment, QDate(2026, 3, 2), "Arriendo", "Local",
                                             45000000, "done", false, "c1"}));
  EXPECT_EQ(entries[2].kind, CalendarEntryKind::certExpiry);
}

// Covers the values that have to stay distinct after mapping: no notice setting against a notice
// of zero days, and a missing or unreadable date against a real one.
TEST_F(CommitmentClientTest, MapsCommitmentsWithTheirNoticeAndOccurrences) {
  commitment::ListCommitmentsResponse answer;
  // Far more than the five commitments added below, which shows that the total is taken from the
  // answer and not counted from the list.
  answer.set_total(240);
  struct Notice {
    bool set;
    int wire;
    std::optional<int> expected;
  };
  // On the wire -1 means that the commitment has no notice setting of its own and maps to none. A
  // field that was not set reads as 0 in protobuf, so it gives the same result as an explicit 0.
  const Notice notices[] = {{true, -1, std::nullopt}, {true, 0, 0}, {false, 0, 0}, {true, 7, 7}};
  for (const auto& n : notices) {
    auto* item = answer.add_commitments();
    item->set_id("c");
    item->set_due_date("2026-03-10");
    if (n.set) item->set_notify_days_before(n.wire);
  }
  auto* rich = answer.add_commitments();
  rich->set_id("c9");
  rich->set_title("Luz");
  rich->set_notes("Cuenta 12");
  rich->set_category("Servicios básicos");
  rich->set_amount_cents(3456789);
  rich->set_due_date("");
  // The resolution times are empty, valid and unreadable in turn. The third occurrence has the
  // same day and status as the second, so only the time tells the two apart.
  for (const auto& [date, status, resolved] :
       {std::tuple{"2026-03-10", "pending", ""}, {"2026-03-12", "done", "2026-03-12T15:30:00Z"},
        {"2026-03-12", "done", "no"}}) {
    auto* o = rich->add_occurrences();
    o->set_occurrence_date(date);
    o->set_status(status);
    o->set_resolved_at(resolved);
  }
  server.reply(kCommitmentPath + "ListCommitments", answer);

  auto got = client.listCommitments();
  ASSERT_FALSE(failureOf(got));
  const auto request = lastRequest<commitment::ListCommitmentsRequest>("ListCommitments");
  EXPECT_EQ(request.search(), "");
  // Called without arguments, the client asks for the first page of 200 with no search text.
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.page_size(), 200);
  const CommitmentPage page = got.result();
  EXPECT_EQ(page.total, 240);
  ASSERT_EQ(page.commitments.size(), 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page.commitments[i].notifyDaysBefore, notices[i].expected) << i;
  const CommitmentEntity& c = page.commitments[4];
  EXPECT_EQ(c.amountCents, 3456789);
  EXPECT_EQ(c.category, "Servicios básicos");
  // No readable due date stays none; the form asks for one.
  EXPECT_EQ(c.dueDate, std::nullopt);
  // An unreadable resolution time costs an occurrence only that field; the occurrence itself stays
  // in the list.
  ASSERT_EQ(c.occurrences.size(), 3);
  EXPECT_FALSE(c.occurrences[0].resolvedAt.has_value());
  ASSERT_TRUE(c.occurrences[1].resolvedAt.has_value());
  // The time keeps its UTC marking, so 15:30Z is still 15:30 here and any shift to local time is
  // left to whoever shows it.
  EXPECT_EQ(c.occurrences[1].resolvedAt->timeSpec(), Qt::UTC);
  EXPECT_EQ(c.occurrences[1].resolvedAt->time(), QTime(15, 30));
  EXPECT_FALSE(c.occurrences[2].resolvedAt.has_value());
  // Two occurrences on one day: the first of them.
  const auto on12 = c.occurrenceOn(QDate(2026, 3, 12));
  ASSERT_TRUE(on12.has_value());
  // Only the first of the two occurrences on the 12th has a readable time, so its presence proves
  // which one was returned.
  EXPECT_TRUE(on12->resolvedAt.has_value());
  EXPECT_TRUE(on12->isDone());
  EXPECT_FALSE(c.occurrenceOn(QDate(2026, 3, 11)).has_value());
}

// The input has no recurrence to pass on, so those request fields must arrive with their protobuf
// defaults: empty text and zero.
TEST_F(CommitmentClientTest, WritesSendTheValuesAndNeverARecurrence) {
  commitment::CommitmentResponse stored;
  stored.mutable_commitment()->set_id("c1");
  stored.mutable_commitment()->set_due_date("2026-04-01");
  server.reply(kCommitmentPath + "CreateCommitment", stored);
  server.reply(kCommitmentPath + "UpdateCommitment", stored);
  server.reply(kCommitmentPath + "DeleteCommitment", commitment::DeleteCommitmentResponse());
  server.reply(kCommitmentPath + "ResolveOccurrence", commitment::ResolveOccurrenceResponse());

  const CommitmentInput noDefault{"Arriendo", "Local 3", QDate(2026, 4, 1), 45000000, "Arriendo", std::nullopt};
  auto created = client.createCommitment(noDefault);
  ASSERT_FALSE(failureOf(created));
  EXPECT_EQ(created.result().id, "c1");
  const auto create = lastRequest<commitment::CreateCommitmentRequest>("CreateCommitment");
  EXPECT_EQ(create.title(), "Arriendo");
  EXPECT_EQ(create.notes(), "Local 3");
  EXPECT_EQ(create.due_date(), "2026-04-01");
  EXPECT_EQ(create.amount_cents(), 45000000);
  EXPECT_EQ(create.category(), "Arriendo");
  // The absent notice goes out as -1, the reverse of the mapping in the list. Sending 0 would
  // instead ask for a notice on the same day.
  EXPECT_EQ(create.notify_days_before(), -1);
  EXPECT_EQ(create.recurrence_kind(), "");
  EXPECT_EQ(create.recurrence_day(), 0);
  EXPECT_EQ(create.recurrence_until(), "");

  // Differs from the first input only in the notice, so the 7 checked below can come from nowhere
  // else.
  CommitmentInput week = noDefault;
  week.notifyDaysBefore = 7;
  ASSERT_FALSE(failureOf(client.updateCommitment("c1", week)));
  const auto update = lastRequest<commitment::UpdateCommitmentRequest>("UpdateCommitment");
  EXPECT_EQ(update.id(), "c1");
  EXPECT_EQ(update.notify_days_before(), 7);
  EXPECT_EQ(update.recurrence_kind(), "");

  ASSERT_FALSE(failureOf(client.deleteCommitment("c1")));
  EXPECT_EQ(lastRequest<commitment::DeleteCommitmentRequest>("DeleteCommitment").id(), "c1");

  // An occurrence is addressed by its commitment and its date, as it has no id of its own in the
  // request. The override amount and the new date stay at their defaults because this call only
  // sets a status.
  ASSERT_FALSE(failureOf(client.resolveOccurrence("c1", QDate(2026, 4, 1), "done")));
  const auto resolve = lastRequest<commitment::ResolveOccurrenceRequest>("ResolveOccurrence");
  EXPECT_EQ(resolve.commitment_id(), "c1");
  EXPECT_EQ(resolve.occurrence_date(), "2026-04-01");
  EXPECT_EQ(resolve.status(), "done");
  EXPECT_EQ(resolve.amount_cents_override(), 0);
  EXPECT_EQ(resolve.moved_to_date(), "");
}

// The same canned answer serves both statuses, and both payables come back each time. Choosing by
// status is therefore left to the server; the client passes the text on and does not filter.
TEST_F(CommitmentClientTest, PayablesAskTheFirstPageOfAStatus) {
  commitment::ListPayablesResponse answer;
  // Both totals describe more than this page: 73 payables against two listed, and a sum well above
  // the 1200000 cents of the first one.
  answer.set_total(73);
  answer.set_total_cents(98765400);
  auto* paid = answer.add_payables();
  paid->set_purchase_id("p1");
  paid->set_purchase_number("OC-0012");
  paid->set_supplier_id("s1");
  paid->set_supplier_name("Distribuidora Sur");
  paid->set_reference("F-778");
  paid->set_due_date("2026-03-05");
  paid->set_amount_cents(1200000);
  paid->set_paid_at("2026-03-04");
  auto* open = answer.add_payables();
  open->set_purchase_id("p2");
  // Unlike a calendar entry, a payable without a readable due date is kept, with the date left
  // empty.
  open->set_due_date("pronto");
  open->set_overdue(true);
  server.reply(kCommitmentPath + "ListPayables", answer);

  // A null QString travels as an empty status.
  for (const QString& status : {QString(), QStringLiteral("paid")}) {
    auto got = client.listPayables(status);
    ASSERT_FALSE(failureOf(got));
    const auto request = lastRequest<commitment::ListPayablesRequest>("ListPayables");
    EXPECT_EQ(QString::fromStdString(request.status()), status);
    EXPECT_EQ(request.from(), "");
    EXPECT_EQ(request.to(), "");
    EXPECT_EQ(request.page(), 1);
    EXPECT_EQ(request.page_size(), 50);
    const PayablePage page = got.result();
    EXPECT_EQ(page.total, 73);
    EXPECT_EQ(page.totalCents, 98765400);
    ASSERT_EQ(page.payables.size(), 2);
    EXPECT_EQ(page.payables[0], (PayableEntity{"p1", "OC-0012", "Distribuidora Sur", "F-778", QDate(2026, 3, 5), 1200000,
                                               QDate(2026, 3, 4), false}));
    EXPECT_EQ(page.payables[1].dueDate, std::nullopt);
    EXPECT_EQ(page.payables[1].paidAt, std::nullopt);
    // The flag is taken from the server as sent. With no due date there would be nothing to work
    // it out from.
    EXPECT_TRUE(page.payables[1].overdue);
  }
}

// Three refusals get a fixed text that hides the server's message: not found, unavailable and
// timed out. A conflict or an invalid argument shows the server's own words. An internal error
// without a message falls back to a generic text with its number, 13 being the gRPC code INTERNAL.
TEST_F(CommitmentClientTest, EachRefusalBecomesItsCommitmentException) {
  struct Case {
    grpc::StatusCode code;
    std::string serverMessage;
    QString expected;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    bool (*kind)(const Failure&);
  };
  const Case cases[] = {
      {grpc::StatusCode::NOT_FOUND, "no está", "Compromiso no encontrado.",
       [](const Failure& f) { return f.callFailure() == CallFailure::NotFound; }},
      {grpc::StatusCode::UNAVAILABLE, "down", "Sin conexión: los compromisos se consultan en el servidor.",
       [](const Failure& f) { return f.callFailure() == CallFailure::Unavailable; }},
      {grpc::StatusCode::DEADLINE_EXCEEDED, "slow", "La solicitud tardó demasiado. Intenta de nuevo.",
       [](const Failure& f) { return f.callFailure() == CallFailure::Timeout; }},
      // A conflict has no text of its own.
      {grpc::StatusCode::ALREADY_EXISTS, "Ya existe un compromiso igual", "Ya existe un compromiso igual",
       [](const Failure& f) { return f.callFailure() == CallFailure::AlreadyExists; }},
      {grpc::StatusCode::INTERNAL, "", "Error desconocido (13)",
       [](const Failure& f) { return f.callFailure() == CallFailure::Other; }},
      {grpc::StatusCode::INVALID_ARGUMENT, "Título requerido", "Título requerido",
       [](const Failure& f) { return f.callFailure() == CallFailure::InvalidArgument; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    // Set again on each pass, so the same method refuses with the code of the current row.
    server.fail(kCommitmentPath + "ListPayables", c.code, c.serverMessage);
    const auto failure = failureOf(client.listPayables("pending"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), c.expected);
    EXPECT_TRUE(failure->is<CommitmentException>());
    EXPECT_TRUE(c.kind(*failure));
    // The numeric gRPC code stays available next to the mapped kind, so no detail is lost for
    // codes that end up as Other.
    EXPECT_EQ(failure->code(), static_cast<int>(c.code));
  }
  // The writes map the same way.
  server.fail(kCommitmentPath + "DeleteCommitment", grpc::StatusCode::NOT_FOUND, "");
  // The server message is empty here, so the kind has to come from the status code alone.
  EXPECT_EQ(failureOf(client.deleteCommitment("c1"))->callFailure(), CallFailure::NotFound);
}

}  // namespace
}  // namespace morvia::test
