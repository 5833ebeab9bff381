#pragma once
// What the commitments calendar and the payables compute rather than draw: the month
// grid (six weeks from the Monday on or before the 1st, also the window asked from the
// server), the display status of an entry with its Spanish day label, and the dots of a
// day. Pure functions of dates; "today" is always passed in (the clock's date), and all
// day arithmetic is in calendar days, so a clock change never shifts a count.
#include "features/commitments/domain/commitment_entities.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <utility>

namespace morvia {

// Most urgent first; also the order of the dots.
enum class EntryStatus { overdue, dueSoon, upcoming, resolved };

QDate firstOfMonth(QDate date);
// The 42 days of the grid of the date's month.
QList<QDate> monthGridDays(QDate date);
// The first and the last grid day.
std::pair<QDate, QDate> monthGridWindow(QDate date);
// Today when it lies in the month of `month`, else that month's 1st.
QDate selectedDayForMonth(QDate month, QDate today);
// A grid row's height for a cell `width` wide: between 44 and 92.
double calendarCellHeight(double width);

// Calendar days from today to `date`, negative for past dates.
int daysFromToday(QDate date, QDate today);
EntryStatus entryStatus(const CalendarEntryEntity& entry, QDate today);
// "Hoy", "Mañana", "En 3 días", "Vencido"; overdue: "Vence hoy", "Venció ayer",
// "Venció hace 4 días".
QString relativeDayLabel(QDate date, bool overdue, QDate today);
// The pill text of an entry: "Pagada", "Hecho", "Saltado", else its day label.
QString entryStatusLabel(const CalendarEntryEntity& entry, QDate today);

struct DayDotSpec {
  QList<EntryStatus> dots;  // at most three, most urgent first
  int overflow = 0;         // entries beyond three
  friend bool operator==(const DayDotSpec&, const DayDotSpec&) = default;
};
DayDotSpec dayDotSpec(const QList<CalendarEntryEntity>& entries, QDate today);

// Views of one loaded month.
QList<CalendarEntryEntity> entriesInMonth(const QList<CalendarEntryEntity>& entries, QDate month);
QHash<QDate, QList<CalendarEntryEntity>> entriesByDay(const QList<CalendarEntryEntity>& entries);
int overdueCount(const QList<CalendarEntryEntity>& entries, QDate month);

// The one-line summary under the month bar: empty while switching; "2 VENCIDOS EN
// MARZO" (overdue set) when something is overdue; else "1 COMPROMISO EN MARZO" or
// "NADA AGENDADO EN MARZO". The month label carries the year when it is not this year's.
struct MonthSummary {
  QString text;
  bool overdue = false;
  friend bool operator==(const MonthSummary&, const MonthSummary&) = default;
};
MonthSummary monthSummary(const QList<CalendarEntryEntity>& entries, QDate month, bool switching, QDate today);
// The header of the selected day: "HOY", "MAÑANA", "AYER" or "5 DE MARZO", then
// "  ·  " and the count when the day has entries.
QString dayHeaderText(QDate day, int count, QDate today);

// The status pill of a supplier invoice.
struct StatusPillSpec {
  EntryStatus status = EntryStatus::upcoming;
  QString label;
  friend bool operator==(const StatusPillSpec&, const StatusPillSpec&) = default;
};
StatusPillSpec payablePill(const PayableEntity& payable, QDate today);
// "5 mar".
QString shortDateLabel(QDate date);

}  // namespace morvia
