#pragma once
// What the commitment screens share: the organisation's own dated obligations, the
// calendar entries the server merges from them, supplier invoices and certificate
// expiries, and the supplier invoices that are payable. Everything lives on the server.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

struct OccurrenceEntity {
  std::optional<QDate> occurrenceDate;  // none when the server's text does not read
  QString status;                       // "done", "pending" or the server's own text
  std::optional<QDateTime> resolvedAt;

  bool isDone() const { return status == QLatin1String("done"); }
  friend bool operator==(const OccurrenceEntity&, const OccurrenceEntity&) = default;
};

struct CommitmentEntity {
  QString id;
  QString title;
  QString notes;
  // None when the server sent no readable date: the form then asks for one rather than
  // quietly moving the commitment to today.
  std::optional<QDate> dueDate;
  int64_t amountCents = 0;  // 0: amount not known yet
  QString category;         // empty for none
  std::optional<int> notifyDaysBefore;  // none: the organisation's default
  QList<OccurrenceEntity> occurrences;  // server order

  // The first occurrence that falls on `day`, or none.
  std::optional<OccurrenceEntity> occurrenceOn(QDate day) const;
  friend bool operator==(const CommitmentEntity&, const CommitmentEntity&) = default;
};

enum class CalendarEntryKind { commitment, invoiceDue, certExpiry };

struct CalendarEntryEntity {
  CalendarEntryKind kind = CalendarEntryKind::commitment;
  QDate date;
  QString title;
  QString subtitle;
  int64_t amountCents = 0;
  QString status;  // the server's text ("done", "paid", "skipped", ...)
  bool overdue = false;
  QString sourceId;  // for a commitment entry, the commitment's id

  bool isResolved() const { return status == QLatin1String("done") || status == QLatin1String("paid"); }
  friend bool operator==(const CalendarEntryEntity&, const CalendarEntryEntity&) = default;
};

struct PayableEntity {
  QString purchaseId;
  QString purchaseNumber;
  QString supplierName;
  QString reference;  // the supplier invoice's number, may be empty
  std::optional<QDate> dueDate;
  int64_t amountCents = 0;  // below 1: no amount declared
  std::optional<QDate> paidAt;
  bool overdue = false;
  friend bool operator==(const PayableEntity&, const PayableEntity&) = default;
};

struct CommitmentPage {
  QList<CommitmentEntity> commitments;
  int total = 0;
  friend bool operator==(const CommitmentPage&, const CommitmentPage&) = default;
};

struct PayablePage {
  QList<PayableEntity> payables;
  int total = 0;
  int64_t totalCents = 0;
  friend bool operator==(const PayablePage&, const PayablePage&) = default;
};

// The values a commitment is created or updated with.
struct CommitmentInput {
  QString title;
  QString notes;
  QDate dueDate;
  int64_t amountCents = 0;
  QString category;
  std::optional<int> notifyDaysBefore;
  friend bool operator==(const CommitmentInput&, const CommitmentInput&) = default;
};

}  // namespace morvia
