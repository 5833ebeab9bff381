// The calendar and payables arithmetic on fixed dates: the six-week grid, the status and
// day label of an entry, the dots of a day, the views of a loaded month and the pill of
// a supplier invoice.
#include "features/commitments/domain/calendar_logic.h"
#include "features/commitments/domain/commitment_form_texts.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Every rule under test takes today as an argument, so this fixed Wednesday keeps the results
// independent of the clock.
const QDate kToday(2026, 3, 18);

// Sets just the fields that the status rules, dots and month views depend on here; the rest keep
// their defaults.
CalendarEntryEntity entry(QDate date, const QString& status = {}, bool overdue = false) {
  CalendarEntryEntity e;
  e.date = date;
  e.status = status;
  e.overdue = overdue;
  return e;
}

// The grid always has 42 days, even when fewer weeks would do. February 2027 starts on a Monday
// and fills exactly four weeks, yet its grid runs on to 14 March. When the 1st is a Sunday, as in
// March 2026, the grid goes back six days, to 23 February.
TEST(MonthGrid, SixWeeksFromTheMondayOnOrBeforeTheFirst) {
  struct Case {
    QDate anyDayOfMonth;
    QDate first;
    QDate last;
  };
  const Case cases[] = {
      {QDate(2026, 6, 17), QDate(2026, 6, 1), QDate(2026, 7, 12)},     // the 1st is a Monday
      {QDate(2026, 3, 31), QDate(2026, 2, 23), QDate(2026, 4, 5)},     // the 1st is a Sunday
      {QDate(2027, 2, 10), QDate(2027, 2, 1), QDate(2027, 3, 14)},     // four weeks would fit
      {QDate(2026, 1, 1), QDate(2025, 12, 29), QDate(2026, 2, 8)},     // across the year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anyDayOfMonth.toString(Qt::ISODate).toStdString());
    const auto days = monthGridDays(c.anyDayOfMonth);
    // Stops here on a wrong size, since front() and back() need a list that is not empty.
    ASSERT_EQ(days.size(), 42);
    EXPECT_EQ(days.front(), c.first);
    EXPECT_EQ(days.back(), c.last);
    EXPECT_EQ(days.front().dayOfWeek(), 1);
    // With the right first day and 42 entries, steps of exactly one day rule out any skipped or
    // repeated date.
    for (int i = 1; i < days.size(); ++i) ASSERT_EQ(days[i - 1].daysTo(days[i]), 1);
    // The window must match the ends of the grid, because it bounds the entries that can be drawn
    // on it.
    EXPECT_EQ(monthGridWindow(c.anyDayOfMonth), std::make_pair(c.first, c.last));
  }
}

TEST(MonthGrid, DefaultDayAndCellHeight) {
  // Today is chosen only when both month and year match. March 2025 shares the month number with
  // today but not the year, so it falls back to its first day.
  EXPECT_EQ(selectedDayForMonth(QDate(2026, 3, 1), kToday), kToday);
  EXPECT_EQ(selectedDayForMonth(QDate(2026, 4, 1), kToday), QDate(2026, 4, 1));
  EXPECT_EQ(selectedDayForMonth(QDate(2025, 3, 1), kToday), QDate(2025, 3, 1));
  // The height follows the cell width between 44 and 92: 288 / 7 is about 41.1 and is raised to
  // 44, 70 passes unchanged, and 688 / 7 is about 98.3 and is cut to 92.
  EXPECT_EQ(calendarCellHeight((320 - 32) / 7.0), 44);
  EXPECT_EQ(calendarCellHeight(70), 70);
  EXPECT_EQ(calendarCellHeight((720 - 32) / 7.0), 92);
}

// "paid" and "done" resolve an entry even when the overdue flag is set. Otherwise the flag decides
// first, and then the distance: up to 7 days is due soon, 8 is upcoming. "skipped" replaces only
// the label, so the status still follows the flag and the date.
TEST(EntryStatusRules, StatusAndLabelByDaysAndServerFlags) {
  struct Case {
    int days;
    QString status;
    bool overdue;
    EntryStatus expected;
    QString label;
  };
  const Case cases[] = {
      {0, "", false, EntryStatus::dueSoon, "Hoy"},
      {1, "pending", false, EntryStatus::dueSoon, "Mañana"},
      {7, "", false, EntryStatus::dueSoon, "En 7 días"},
      {8, "", false, EntryStatus::upcoming, "En 8 días"},
      {-2, "", false, EntryStatus::dueSoon, "Vencido"},  // past, not flagged by the server
      {0, "", true, EntryStatus::overdue, "Vence hoy"},
      {-1, "", true, EntryStatus::overdue, "Venció ayer"},
      {-4, "", true, EntryStatus::overdue, "Venció hace 4 días"},
      {-4, "paid", true, EntryStatus::resolved, "Pagada"},
      {30, "done", false, EntryStatus::resolved, "Hecho"},
      {-3, "skipped", true, EntryStatus::overdue, "Saltado"},
      {20, "skipped", false, EntryStatus::upcoming, "Saltado"},
  };
  for (const auto& c : cases) {
    // The label names the failing row in the output.
    SCOPED_TRACE(c.label.toStdString());
    const auto e = entry(kToday.addDays(c.days), c.status, c.overdue);
    EXPECT_EQ(entryStatus(e, kToday), c.expected);
    EXPECT_EQ(entryStatusLabel(e, kToday), c.label);
  }
}

TEST(EntryStatusRules, DaysCountCalendarDaysAcrossAClockChange) {
  // Chile moves its clocks in April and September; a day count never slips by one.
  EXPECT_EQ(daysFromToday(QDate(2026, 4, 6), QDate(2026, 4, 3)), 3);
  // The sign tells the direction: a date before today is negative. Under Chilean time this span
  // holds a 23-hour day, so 119 hours divided by 24 would give 4 whole days instead of 5.
  EXPECT_EQ(daysFromToday(QDate(2026, 9, 3), QDate(2026, 9, 8)), -5);
  EXPECT_EQ(daysFromToday(QDate(2027, 1, 2), QDate(2026, 12, 30)), 3);
}

// At most three dots are kept, sorted by urgency and not by input order; the number is what was
// left out. Of the five entries, the overdue one and the two due today take the dots, and the two
// resolved ones make up the 2.
TEST(DayDots, MostUrgentFirstAndTheOverflow) {
  EXPECT_EQ(dayDotSpec({}, kToday), DayDotSpec{});
  const QList<CalendarEntryEntity> three{entry(kToday, "done"), entry(kToday.addDays(20)), entry(kToday)};
  EXPECT_EQ(dayDotSpec(three, kToday),
            (DayDotSpec{{EntryStatus::dueSoon, EntryStatus::upcoming, EntryStatus::resolved}, 0}));
  const QList<CalendarEntryEntity> five{entry(kToday, "paid"), entry(kToday), entry(kToday, "", true),
                                        entry(kToday, "done"), entry(kToday)};
  EXPECT_EQ(dayDotSpec(five, kToday),
            (DayDotSpec{{EntryStatus::overdue, EntryStatus::dueSoon, EntryStatus::dueSoon}, 2}));
}

// The grid of March also covers days of February and April. Grouping by day keeps those entries so
// that their cells can show them, while the month's count and overdue count leave them out: four
// entries go in, two belong to March and one of these is overdue.
TEST(MonthViews, NeighbouringGridDaysAreDrawnButNotCounted) {
  const QDate march(2026, 3, 1);
  const QList<CalendarEntryEntity> entries{entry(QDate(2026, 2, 27), "", true), entry(QDate(2026, 3, 5), "", true),
                                           entry(QDate(2026, 3, 5)), entry(QDate(2026, 4, 2))};
  EXPECT_EQ(entriesInMonth(entries, march).size(), 2);
  EXPECT_EQ(overdueCount(entries, march), 1);
  const auto byDay = entriesByDay(entries);
  EXPECT_EQ(byDay.value(QDate(2026, 2, 27)).size(), 1);
  EXPECT_EQ(byDay.value(QDate(2026, 3, 5)).size(), 2);
  // value() returns an empty list for a day without entries, so callers need no lookup first.
  EXPECT_TRUE(byDay.value(QDate(2026, 3, 6)).isEmpty());
}

TEST(MonthViews, SummaryAndDayHeader) {
  const QDate march(2026, 3, 1);
  const QList<CalendarEntryEntity> twoOverdue{entry(QDate(2026, 3, 2), "", true), entry(QDate(2026, 3, 3), "", true)};
  // Overdue entries take over the summary and set its flag; without them it counts all entries of
  // the month. The year is added only when it differs from today's, as for December 2025.
  EXPECT_EQ(monthSummary(twoOverdue, march, false, kToday), (MonthSummary{"2 VENCIDOS EN MARZO", true}));
  EXPECT_EQ(monthSummary({entry(QDate(2026, 3, 30))}, march, false, kToday), (MonthSummary{"1 COMPROMISO EN MARZO", false}));
  EXPECT_EQ(monthSummary({}, QDate(2025, 12, 1), false, kToday), (MonthSummary{"NADA AGENDADO EN DICIEMBRE 2025", false}));
  // A true third argument blanks the summary even though the entries hold two overdue ones.
  EXPECT_EQ(monthSummary(twoOverdue, march, true, kToday), MonthSummary{});
  // A count of zero adds no suffix. The day next to today gets a word, any further one its date.
  EXPECT_EQ(dayHeaderText(kToday, 0, kToday), "HOY");
  EXPECT_EQ(dayHeaderText(kToday.addDays(1), 2, kToday), "MAÑANA  ·  2");
  EXPECT_EQ(dayHeaderText(kToday.addDays(-1), 0, kToday), "AYER");
  EXPECT_EQ(dayHeaderText(QDate(2026, 3, 5), 1, kToday), "5 DE MARZO  ·  1");
}

TEST(PayablePills, PaidFirstThenDueDateThenTheServerFlag) {
  struct Case {
    std::optional<QDate> due;
    std::optional<QDate> paid;
    bool overdue;
    StatusPillSpec expected;
  };
  // The first row is past due and flagged, yet payment wins and the label carries the payment
  // date. A missing due date counts as upcoming, and the remaining rows follow the same day limits
  // as calendar entries.
  const Case cases[] = {
      {kToday.addDays(-10), QDate(2026, 3, 4), true, {EntryStatus::resolved, "Pagada 4 mar"}},
      {std::nullopt, std::nullopt, false, {EntryStatus::upcoming, "Sin plazo"}},
      {kToday, std::nullopt, false, {EntryStatus::dueSoon, "Hoy"}},
      {kToday.addDays(-3), std::nullopt, true, {EntryStatus::overdue, "Venció hace 3 días"}},
      {kToday.addDays(9), std::nullopt, false, {EntryStatus::upcoming, "En 9 días"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.label.toStdString());
    PayableEntity p;
    p.dueDate = c.due;
    p.paidAt = c.paid;
    p.overdue = c.overdue;
    EXPECT_EQ(payablePill(p, kToday), c.expected);
  }
  EXPECT_EQ(shortDateLabel(QDate(2026, 12, 31)), "31 dic");
}

TEST(FormTexts, NoticeDefaultDoneVerbAndInvoiceLine) {
  // No value and zero are different answers: none names the business default without a figure,
  // zero says the same day. Seven days read as one week.
  EXPECT_EQ(noticeDefaultLabel(std::nullopt), "Lo habitual del negocio");
  EXPECT_EQ(noticeDefaultLabel(0), "Lo habitual del negocio (el mismo día)");
  EXPECT_EQ(noticeDefaultLabel(1), "Lo habitual del negocio (1 día antes)");
  EXPECT_EQ(noticeDefaultLabel(3), "Lo habitual del negocio (3 días antes)");
  EXPECT_EQ(noticeDefaultLabel(7), "Lo habitual del negocio (1 semana antes)");
  EXPECT_EQ(doneVerb(0), "hecho");
  EXPECT_EQ(doneVerb(1), "pagado");
  PayableEntity p;
  p.purchaseNumber = "OC-0012";
  // The purchase number stands in only while there is no supplier reference.
  EXPECT_EQ(invoiceLine(p), "Factura OC-0012");
  p.reference = "F-778";
  EXPECT_EQ(invoiceLine(p), "Factura F-778");

  CommitmentEntity c;
  c.dueDate = QDate(2026, 3, 10);
  EXPECT_FALSE(commitmentIsDone(c));
  // A done occurrence on the 9th does not complete a commitment due on the 10th; the occurrence on
  // the due date has to be done.
  c.occurrences = {{QDate(2026, 3, 9), "done", std::nullopt}, {QDate(2026, 3, 10), "pending", std::nullopt}};
  EXPECT_FALSE(commitmentIsDone(c));
  c.occurrences[1].status = "done";
  EXPECT_TRUE(commitmentIsDone(c));
}

}  // namespace
}  // namespace morvia::test
