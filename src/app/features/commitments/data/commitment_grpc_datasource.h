#pragma once
// The client of the server's commitment service: one call per operation on a fresh
// service client, answers mapped to the commitment records, every gRPC refusal replaced
// by the commitment exception of its status (other failures pass unchanged). Dates
// travel as local calendar dates "yyyy-MM-dd".
#include "core/providers/scope.h"
#include "features/commitments/domain/commitment_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class ApiClients;

namespace commitment {
class CalendarEntry;
class CommitmentItem;
class PayableItem;
}  // namespace commitment

// "2025-03-05": the date's own fields, the year padded to four digits.
QString commitmentDateText(QDate date);
// None for an empty or unreadable text; a date-time gives its local calendar date.
std::optional<QDate> commitmentDateFromText(const QString& text);

// None when the kind is not one the client knows or the date does not read.
std::optional<CalendarEntryEntity> calendarEntryFromMessage(const commitment::CalendarEntry& entry);
CommitmentEntity commitmentFromMessage(const commitment::CommitmentItem& item);
PayableEntity payableFromMessage(const commitment::PayableItem& item);

class CommitmentGrpcDatasource {
 public:
  explicit CommitmentGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // Entries from `from` to `to`, in the server's order.
  [[nodiscard]] Future<QList<CalendarEntryEntity>> listCalendarEntries(QDate from, QDate to);
  // The first 200 commitments.
  [[nodiscard]] Future<CommitmentPage> listCommitments();
  [[nodiscard]] Future<CommitmentEntity> createCommitment(const CommitmentInput& input);
  [[nodiscard]] Future<CommitmentEntity> updateCommitment(const QString& id, const CommitmentInput& input);
  [[nodiscard]] Future<void> deleteCommitment(const QString& id);
  // Marks the occurrence on `day` "done" or "pending" again.
  [[nodiscard]] Future<void> resolveOccurrence(const QString& commitmentId, QDate day, const QString& status);
  // The first 50 payables of a status ("pending", "overdue", "paid", or "" for all).
  [[nodiscard]] Future<PayablePage> listPayables(const QString& status);

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<CommitmentGrpcDatasource> commitmentGrpcDatasourceProvider;

}  // namespace morvia
