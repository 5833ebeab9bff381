/*
 * Turns each commitment operation into a request message, sends it through a service client made
 * for that call, and maps the answer to domain records or its failure through
 * throwCommitmentFailure. Text from the server passes through text() and dates through
 * commitmentDateFromText, so an unreadable date becomes none rather than a wrong day. The list
 * operations also hand mappedCall the background pool, while the single-record ones do not. The
 * mapping functions capture nothing, so they do not depend on the datasource still existing when
 * the answer arrives.
 */
#include "features/commitments/data/commitment_grpc_datasource.h"

#include "core/grpc/clients/commitment_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "core/grpc/requests/commitment_requests.h"
#include "core/session/api_clients.h"
#include "core/utils/server_time.h"
#include "core/utils/wire_text.h"
#include "features/commitments/domain/commitment_exception.h"
#include "platform/background_pool.h"

namespace morvia {

namespace {

// The single way in for server strings in this file, so that the cap of cappedFromWire applies to
// each of them.
QString text(const std::string& s) { return cappedFromWire(s); }

// A template because the create and update requests are separate message types that share these
// setters; a field added here goes out with both.
template <class Request>
void fill(Request& request, const CommitmentInput& input) {
  request.set_title(input.title.toStdString());
  request.set_notes(input.notes.toStdString());
  request.set_due_date(commitmentDateText(input.dueDate).toStdString());
  request.set_amount_cents(input.amountCents);
  request.set_category(input.category.toStdString());
  // No choice travels as -1, since 0 is a real value meaning the same day. commitmentFromMessage
  // turns -1 back into none, so the two must agree.
  request.set_notify_days_before(input.notifyDaysBefore.value_or(-1));
}

}  // namespace

// Built from the numeric fields, so no locale or time zone can alter the text. An invalid date has
// zero fields and gives "0000-00-00", so callers should pass a valid one.
QString commitmentDateText(QDate date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> commitmentDateFromText(const QString& value) {
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // Ten characters is the length of "2025-03-05": a plain date is taken as written, with no zone
  // conversion that could move it to a neighbouring day. An impossible date such as "2025-02-30"
  // gives none.
  if (trimmed.size() == 10) {
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
  }
  // Longer text is read as an instant, whose day depends on the local zone: 02:00 UTC on 5 March
  // is still 4 March on a machine three hours behind UTC.
  const QDateTime at = fromServerTime(trimmed);
  if (!at.isValid()) return std::nullopt;
  return at.toLocalTime().date();
}

// Kind and date are checked before the other fields are filled, because an entry without either
// cannot be placed on the calendar. Amount, status and the overdue flag are taken as the server
// sent them, not worked out here.
std::optional<CalendarEntryEntity> calendarEntryFromMessage(const commitment::CalendarEntry& entry) {
  CalendarEntryEntity result;
  const std::string& kind = entry.kind();
  if (kind == "commitment") result.kind = CalendarEntryKind::commitment;
  else if (kind == "invoice_due") result.kind = CalendarEntryKind::invoiceDue;
  else if (kind == "cert_expiry") result.kind = CalendarEntryKind::certExpiry;
  else return std::nullopt;
  const auto date = commitmentDateFromText(text(entry.date()));
  if (!date) return std::nullopt;
  result.date = *date;
  result.title = text(entry.title());
  result.subtitle = text(entry.subtitle());
  result.amountCents = entry.amount_cents();
  result.status = text(entry.status());
  result.overdue = entry.overdue();
  result.sourceId = text(entry.source_id());
  return result;
}

// Unlike a calendar entry, a commitment without a readable date is kept, with dueDate left empty.
// The same holds for its occurrences, which stay in the list but can then match no day.
CommitmentEntity commitmentFromMessage(const commitment::CommitmentItem& item) {
  CommitmentEntity result;
  result.id = text(item.id());
  result.title = text(item.title());
  result.notes = text(item.notes());
  result.category = text(item.category());
  result.amountCents = item.amount_cents();
  result.dueDate = commitmentDateFromText(text(item.due_date()));
  if (item.notify_days_before() != -1) result.notifyDaysBefore = item.notify_days_before();
  for (const auto& o : item.occurrences()) {
    OccurrenceEntity occurrence;
    occurrence.occurrenceDate = commitmentDateFromText(text(o.occurrence_date()));
    occurrence.status = text(o.status());
    // An empty or unreadable time leaves resolvedAt unset; the occurrence itself is still appended
    // with its status.
    if (!o.resolved_at().empty()) {
      // A time with a zone designator stays that instant; fromString keeps its offset.
      const QDateTime at = QDateTime::fromString(text(o.resolved_at()), Qt::ISODateWithMs);
      if (at.isValid()) occurrence.resolvedAt = at;
    }
    result.occurrences.append(occurrence);
  }
  return result;
}

// An empty paid_at yields no paidAt, which is how payablePill tells an unpaid invoice from a paid
// one.
PayableEntity payableFromMessage(const commitment::PayableItem& item) {
  PayableEntity result;
  result.purchaseId = text(item.purchase_id());
  result.purchaseNumber = text(item.purchase_number());
  result.supplierName = text(item.supplier_name());
  result.reference = text(item.reference());
  result.amountCents = item.amount_cents();
  result.overdue = item.overdue();
  result.dueDate = commitmentDateFromText(text(item.due_date()));
  result.paidAt = commitmentDateFromText(text(item.paid_at()));
  return result;
}

Future<QList<CalendarEntryEntity>> CommitmentGrpcDatasource::listCalendarEntries(QDate from, QDate to) {
  commitment::ListCalendarEntriesRequest request;
  request.set_from(commitmentDateText(from).toStdString());
  request.set_to(commitmentDateText(to).toStdString());
  return mappedCall(clients_->make<CommitmentServiceClient>().listCalendarEntries(request), throwCommitmentFailure,
                [](const commitment::ListCalendarEntriesResponse& answer) {
                  QList<CalendarEntryEntity> entries;
                  for (const auto& e : answer.entries()) {
                    // One entry that cannot be mapped is skipped rather than failing the whole
                    // month, so the result may hold fewer entries than the answer.
                    if (auto entry = calendarEntryFromMessage(e)) entries.append(*entry);
                  }
                  return entries;
                }, backgroundPool());
}

Future<CommitmentPage> CommitmentGrpcDatasource::listCommitments() {
  return mappedCall(clients_->make<CommitmentServiceClient>().listCommitments(requests::listCommitments()), throwCommitmentFailure,
                [](const commitment::ListCommitmentsResponse& answer) {
                  CommitmentPage page;
                  page.commitments = mappedList<CommitmentEntity>(answer.commitments(), commitmentFromMessage);
                  // The total is worked out from the server's count and the number of rows mapped
                  // here, as the page may hold only the first part of the list.
                  page.total = listedCount(answer.total(), page.commitments.size());
                  return page;
                }, backgroundPool());
}

Future<CommitmentEntity> CommitmentGrpcDatasource::createCommitment(const CommitmentInput& input) {
  commitment::CreateCommitmentRequest request;
  fill(request, input);
  return mappedCall(clients_->make<CommitmentServiceClient>().createCommitment(request), throwCommitmentFailure,
                [](const commitment::CommitmentResponse& answer) { return commitmentFromMessage(answer.commitment()); });
}

// Sends the whole input, not just what changed, so the caller must fill in the fields it wants to
// keep as well.
Future<CommitmentEntity> CommitmentGrpcDatasource::updateCommitment(const QString& id, const CommitmentInput& input) {
  commitment::UpdateCommitmentRequest request;
  request.set_id(id.toStdString());
  fill(request, input);
  return mappedCall(clients_->make<CommitmentServiceClient>().updateCommitment(request), throwCommitmentFailure,
                [](const commitment::CommitmentResponse& answer) { return commitmentFromMessage(answer.commitment()); });
}

Future<void> CommitmentGrpcDatasource::deleteCommitment(const QString& id) {
  commitment::DeleteCommitmentRequest request;
  request.set_id(id.toStdString());
  return mappedCall(clients_->make<CommitmentServiceClient>().deleteCommitment(request), throwCommitmentFailure,
                [](const commitment::DeleteCommitmentResponse&) {});
}

Future<void> CommitmentGrpcDatasource::resolveOccurrence(const QString& commitmentId, QDate day, const QString& status) {
  commitment::ResolveOccurrenceRequest request;
  request.set_commitment_id(commitmentId.toStdString());
  request.set_occurrence_date(commitmentDateText(day).toStdString());
  request.set_status(status.toStdString());
  // This method takes no amount, so the override is sent as 0 for each occurrence.
  request.set_amount_cents_override(0);
  return mappedCall(clients_->make<CommitmentServiceClient>().resolveOccurrence(request), throwCommitmentFailure,
                [](const commitment::ResolveOccurrenceResponse&) {});
}

Future<PayablePage> CommitmentGrpcDatasource::listPayables(const QString& status) {
  return mappedCall(clients_->make<CommitmentServiceClient>().listPayables(requests::listPayables(status)), throwCommitmentFailure,
                [](const commitment::ListPayablesResponse& answer) {
                  PayablePage page;
                  page.payables = mappedList<PayableEntity>(answer.payables(), payableFromMessage);
                  page.total = listedCount(answer.total(), page.payables.size());
                  // Taken from the server rather than summed over the rows, which cover only the
                  // first page of the payables.
                  page.totalCents = answer.total_cents();
                  return page;
                }, backgroundPool());
}

// The header's extern declaration gives this const object external linkage; without it the
// definition would be private to this file.
const Provider<CommitmentGrpcDatasource> commitmentGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<CommitmentGrpcDatasource>(scope.read(apiClientsProvider)); },
    "commitmentGrpcDatasourceProvider"};

}  // namespace morvia
