/*
 * Computes the calendar's grid, statuses and texts from the loaded entries and a given "today".
 * daysFromToday is the common measure: entryStatus, relativeDayLabel, dayHeaderText and
 * payablePill all decide from its signed day count. The month views filter the entries by year and
 * month first, because the grid window also covers days of the neighbouring months. Whether
 * something is overdue comes from the record's own flag and is not derived from its date.
 */
#include "features/commitments/domain/calendar_logic.h"
#include "core/utils/number_text.h"

#include "core/utils/date_labels.h"

#include <algorithm>

namespace morvia {

QDate firstOfMonth(QDate date) { return QDate(date.year(), date.month(), 1); }

QList<QDate> monthGridDays(QDate date) {
  const QDate first = firstOfMonth(date);
  // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this steps back to the Monday. 1 March
  // 2025 is a Saturday (6): 1 - 6 = -5 days gives 24 February.
  const QDate start = first.addDays(1 - first.dayOfWeek());
  QList<QDate> days;
  days.reserve(42);
  // Six weeks hold any month: at most 6 leading days plus 31 make 37. The fixed count keeps the
  // grid the same size from month to month.
  for (int i = 0; i < 42; ++i) days.append(start.addDays(i));
  return days;
}

// Must start on the same day as monthGridDays, or the grid would show days that were not asked
// for. The end is inclusive, hence 41: for March 2025 the window is 24 February to 6 April.
std::pair<QDate, QDate> monthGridWindow(QDate date) {
  const QDate first = firstOfMonth(date);
  const QDate start = first.addDays(1 - first.dayOfWeek());
  return {start, start.addDays(41)};
}

QDate selectedDayForMonth(QDate month, QDate today) {
  if (today.year() == month.year() && today.month() == month.month()) return today;
  return firstOfMonth(month);
}

// A width of 30 gives 44, 60 stays 60 and 120 gives 92.
double calendarCellHeight(double width) { return std::clamp(width, 44.0, 92.0); }

int daysFromToday(QDate date, QDate today) { return static_cast<int>(today.daysTo(date)); }

// The order of the tests matters: a resolved entry is not shown as overdue even if its flag is
// set. Seven days ahead is still dueSoon and eight is upcoming; a past date without the overdue
// flag also ends up as dueSoon.
EntryStatus entryStatus(const CalendarEntryEntity& entry, QDate today) {
  if (entry.isResolved()) return EntryStatus::resolved;
  if (entry.overdue) return EntryStatus::overdue;
  if (daysFromToday(entry.date, today) > 7) return EntryStatus::upcoming;
  return EntryStatus::dueSoon;
}

QString relativeDayLabel(QDate date, bool overdue, QDate today) {
  const int d = daysFromToday(date, today);
  if (overdue) {
    // The day count is negative for past dates, so it is negated for display: four days ago is d =
    // -4 and n = 4.
    const int n = -d;
    if (n == 0) return QStringLiteral("Vence hoy");
    if (n == 1) return QStringLiteral("Venció ayer");
    return QStringLiteral("Venció hace %1 días").arg(n);
  }
  if (d == 0) return QStringLiteral("Hoy");
  if (d == 1) return QStringLiteral("Mañana");
  if (d > 1) return QStringLiteral("En %1 días").arg(d);
  // A past date that the record does not flag as overdue.
  return QStringLiteral("Vencido");
}

QString entryStatusLabel(const CalendarEntryEntity& entry, QDate today) {
  if (entry.status == QLatin1String("paid")) return QStringLiteral("Pagada");
  if (entry.status == QLatin1String("done")) return QStringLiteral("Hecho");
  if (entry.status == QLatin1String("skipped")) return QStringLiteral("Saltado");
  return relativeDayLabel(entry.date, entry.overdue, today);
}

DayDotSpec dayDotSpec(const QList<CalendarEntryEntity>& entries, QDate today) {
  DayDotSpec result;
  QList<EntryStatus> statuses;
  for (const auto& entry : entries) statuses.append(entryStatus(entry, today));
  // Sorts by the declaration order of EntryStatus, so reordering that enum changes which dots
  // survive the cut. With five entries the three most urgent become dots and overflow is 2.
  std::stable_sort(statuses.begin(), statuses.end());
  result.dots = statuses.mid(0, 3);
  result.overflow = entries.size() > 3 ? static_cast<int>(entries.size()) - 3 : 0;
  return result;
}

QList<CalendarEntryEntity> entriesInMonth(const QList<CalendarEntryEntity>& entries, QDate month) {
  QList<CalendarEntryEntity> result;
  for (const auto& entry : entries) {
    if (entry.date.year() == month.year() && entry.date.month() == month.month()) result.append(entry);
  }
  return result;
}

QHash<QDate, QList<CalendarEntryEntity>> entriesByDay(const QList<CalendarEntryEntity>& entries) {
  QHash<QDate, QList<CalendarEntryEntity>> result;
  // The index operator creates a day's list on first use, and entries keep their order within it.
  // Days without entries have no key.
  for (const auto& entry : entries) result[entry.date].append(entry);
  return result;
}

int overdueCount(const QList<CalendarEntryEntity>& entries, QDate month) {
  const auto inMonth = entriesInMonth(entries, month);
  return static_cast<int>(std::count_if(inMonth.begin(), inMonth.end(), [](const auto& e) { return e.overdue; }));
}

// Overdue entries take precedence over the plain count: a month with three entries, one of them
// overdue, reports only the one.
MonthSummary monthSummary(const QList<CalendarEntryEntity>& entries, QDate month, bool switching, QDate today) {
  if (switching) return {};
  const QString label = monthLabel(month, today).toUpper();
  const int overdue = overdueCount(entries, month);
  if (overdue >= 1) {
    return {countText(overdue, QStringLiteral("VENCIDO EN"), QStringLiteral("VENCIDOS EN")) + QLatin1Char(' ') + label,
            true};
  }
  const auto inMonth = entriesInMonth(entries, month).size();
  if (inMonth >= 1) {
    return {countText(static_cast<int64_t>(inMonth), QStringLiteral("COMPROMISO EN"), QStringLiteral("COMPROMISOS EN")) +
                QLatin1Char(' ') + label,
            false};
  }
  return {QStringLiteral("NADA AGENDADO EN ") + label, false};
}

QString dayHeaderText(QDate day, int count, QDate today) {
  QString label;
  switch (daysFromToday(day, today)) {
    case 0: label = QStringLiteral("Hoy"); break;
    case 1: label = QStringLiteral("Mañana"); break;
    case -1: label = QStringLiteral("Ayer"); break;
    default: label = longDayLabel(day); break;
  }
  // Upper-cased before the count is added, so only the day label is affected.
  label = label.toUpper();
  if (count >= 1) label += QStringLiteral("  ·  ") + countNumber(count);
  return label;
}

// A payment date settles the pill before anything else, and a missing due date comes next because
// the later steps dereference it. The limit of seven days is the same as in entryStatus; change
// both together.
StatusPillSpec payablePill(const PayableEntity& payable, QDate today) {
  if (payable.paidAt) return {EntryStatus::resolved, QStringLiteral("Pagada ") + shortDateLabel(*payable.paidAt)};
  if (!payable.dueDate) return {EntryStatus::upcoming, QStringLiteral("Sin plazo")};
  EntryStatus status = EntryStatus::dueSoon;
  if (payable.overdue) status = EntryStatus::overdue;
  else if (daysFromToday(*payable.dueDate, today) > 7) status = EntryStatus::upcoming;
  return {status, relativeDayLabel(*payable.dueDate, payable.overdue, today)};
}

QString shortDateLabel(QDate date) { return QString::number(date.day()) + QLatin1Char(' ') + shortMonthName(date.month()); }

}  // namespace morvia
