/*
 * Pins the Spanish day, date and month labels. The relative ones take the current moment as an
 * argument, so the tests choose both the value and "now" and never depend on the machine's clock.
 * The fixture builds moments in Santiago time, which lets the later tests cross real 23-hour and
 * 25-hour days.
 */
#include "core/utils/date_labels.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

namespace morvia {
namespace {

// Every case runs in Santiago time, whatever the machine's zone, so that clock changes
// are real ones.
class DateLabels : public ::testing::Test {
 protected:
  const QTimeZone zone{"America/Santiago"};
  // Noon by default keeps cases that name just a date away from midnight, which a clock change can
  // skip or repeat.
  QDateTime at(int y, int m, int d, int h = 12, int min = 0) const { return QDateTime(QDate(y, m, d), QTime(h, min), zone); }
};

TEST_F(DateLabels, TodayYesterdayAndOtherDays) {
  // With no data for the zone, every moment built from it would be invalid; stopping here gives
  // one clear failure.
  ASSERT_TRUE(zone.isValid());
  const QDateTime now = at(2026, 3, 4, 10, 30);  // a Wednesday
  struct Case {
    QDateTime value;
    const char* expected;
  };
  // The year appears once it differs from that of now: 31 December 2025 carries it, 2 March 2026
  // does not. Tomorrow has no word of its own and gets the plain date.
  const Case cases[] = {
      {at(2026, 3, 4, 0, 0), "Hoy"},
      {at(2026, 3, 4, 23, 59), "Hoy"},  // later today
      {at(2026, 3, 3, 23, 59), "Ayer"},
      {at(2026, 3, 3, 0, 0), "Ayer"},
      {at(2026, 3, 5, 0, 1), "jue 5 mar"},  // tomorrow
      {at(2026, 3, 2), "lun 2 mar"},
      {at(2025, 12, 31), "mié 31 dic 2025"},
      {at(2027, 1, 2), "sáb 2 ene 2027"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(dayLabel(c.value, now), QString::fromUtf8(c.expected));
  }
  // Earlier today is "Hoy" at any hour of the clock.
  EXPECT_EQ(dayLabel(at(2026, 3, 4, 0, 0), at(2026, 3, 4, 0, 1)), QStringLiteral("Hoy"));
  // One minute apart, yet on two dates: the date decides, not the time elapsed.
  EXPECT_EQ(dayLabel(at(2026, 3, 3, 23, 59), at(2026, 3, 4, 0, 0)), QStringLiteral("Ayer"));
  EXPECT_EQ(dayLabel(QDateTime(), now), QString());
}

TEST_F(DateLabels, EveryWeekdayAndMonthName) {
  const char* weekdays[] = {"lun 1 ene", "mar 2 ene", "mié 3 ene", "jue 4 ene", "vie 5 ene", "sáb 6 ene", "dom 7 ene"};
  // 1 January 2024 was a Monday, so i from 0 to 6 walks the array from "lun" to "dom".
  for (int i = 0; i < 7; ++i) EXPECT_EQ(dayLabel(at(2024, 1, 1 + i), at(2024, 6, 1)), QString::fromUtf8(weekdays[i]));

  const char* full[] = {"enero", "febrero", "marzo",  "abril",     "mayo",      "junio",
                        "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  const char* shortNames[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(monthName(m), QString::fromUtf8(full[m - 1]));
    EXPECT_EQ(shortMonthName(m), QString::fromUtf8(shortNames[m - 1]));
    // section(' ', 2) keeps everything from the third word on: "lun 15 ene" gives "ene", and a
    // stray year after it would fail the comparison.
    EXPECT_EQ(dayLabel(at(2024, m, 15), at(2024, 12, 31, 23, 0)).section(' ', 2), QString::fromUtf8(shortNames[m - 1]));
  }
  EXPECT_EQ(monthName(13), QString());
  EXPECT_EQ(shortWeekdayName(0), QString());
}

// On 8 September 2024 Santiago's clock jumped from 00:00 to 01:00: that day had 23 hours.
// Counting 24-hour spans between midnights would call it "Hoy" on the 9th.
TEST_F(DateLabels, CountsCalendarDaysAcrossClockChanges) {
  ASSERT_EQ(at(2024, 9, 7).secsTo(at(2024, 9, 8)), 23 * 3600);  // the short day is real here
  EXPECT_EQ(dayLabel(at(2024, 9, 8, 12, 0), at(2024, 9, 9, 0, 30)), QStringLiteral("Ayer"));
  EXPECT_EQ(dayLabel(at(2024, 9, 8, 1, 0), at(2024, 9, 8, 23, 59)), QStringLiteral("Hoy"));
  // Only 23 h 31 min passed between these two moments, but they lie two dates apart, so "Ayer"
  // would be wrong.
  EXPECT_EQ(dayLabel(at(2024, 9, 7, 23, 59), at(2024, 9, 9, 0, 30)), QStringLiteral("sáb 7 sep"));
  // 6 April 2024 had 25 hours.
  EXPECT_EQ(dayLabel(at(2024, 4, 6, 23, 30), at(2024, 4, 7, 0, 10)), QStringLiteral("Ayer"));
  // 23:50 occurred twice that night, both times on the 6th, so the label is the same whichever one
  // Qt picks.
  EXPECT_EQ(dayLabel(at(2024, 4, 6, 0, 10), at(2024, 4, 6, 23, 50)), QStringLiteral("Hoy"));
}

TEST_F(DateLabels, ReadsTheValueInTheZoneOfNow) {
  // 02:00 UTC on the 9th is 23:00 on the 8th in Santiago.
  const QDateTime utc(QDate(2024, 9, 9), QTime(2, 0), Qt::UTC);
  // Read in its own zone, the value would fall on the 9th and give "Hoy 02:00".
  EXPECT_EQ(dayTimeLabel(utc, at(2024, 9, 9, 10, 0)), QStringLiteral("Ayer 23:00"));
}

TEST_F(DateLabels, DayAndTime) {
  const QDateTime now = at(2026, 3, 4, 10, 30);
  EXPECT_EQ(dayTimeLabel(at(2026, 3, 3, 9, 5), now), QStringLiteral("Ayer 09:05"));
  EXPECT_EQ(dayTimeLabel(at(2026, 3, 4, 0, 0), now), QStringLiteral("Hoy 00:00"));
  EXPECT_EQ(dayTimeLabel(at(2026, 3, 2, 23, 7), now), QStringLiteral("lun 2 mar 23:07"));
}

TEST_F(DateLabels, LongLabelsAndMonths) {
  EXPECT_EQ(longDayLabel(QDate(2025, 3, 5)), QStringLiteral("5 de marzo"));
  EXPECT_EQ(longDayLabel(QDate(2025, 9, 30)), QStringLiteral("30 de septiembre"));
  EXPECT_EQ(longDateLabel(QDate(2025, 3, 5)), QStringLiteral("5 de marzo de 2025"));
  EXPECT_EQ(monthLabel(QDate(2025, 12, 10), QDate(2026, 1, 5)), QStringLiteral("diciembre 2025"));
  EXPECT_EQ(monthLabel(QDate(2026, 12, 10), QDate(2026, 1, 5)), QStringLiteral("diciembre"));
}

}  // namespace
}  // namespace morvia
