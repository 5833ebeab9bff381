// Report periods and the scope: the preset days and their comparison, the labels, and
// the scope's notifier on a fake clock in Santiago, across both clock changes (the clock
// jumps at local midnight there, so a day is not always 86,400 seconds).
#include "features/reports/domain/sales_period.h"
#include "report_fixture.h"
#include "test_helpers.h"

namespace morvia::test {
namespace {

using P = SalesPeriodPreset;

QDate d(int y, int m, int day) { return QDate(y, m, day); }

TEST(SalesPeriodTest, PresetDaysAndComparison) {
  struct Case {
    const char* name;
    P preset;
    QDate today, from, to, compareFrom, compareTo;
  };
  const Case cases[] = {
      {"this month mid-month", P::thisMonth, d(2026, 3, 15), d(2026, 3, 1), d(2026, 3, 15), d(2026, 2, 1), d(2026, 2, 15)},
      {"this month cut at February's end", P::thisMonth, d(2026, 3, 31), d(2026, 3, 1), d(2026, 3, 31), d(2026, 2, 1),
       d(2026, 2, 28)},
      {"this month in a leap year", P::thisMonth, d(2028, 3, 31), d(2028, 3, 1), d(2028, 3, 31), d(2028, 2, 1),
       d(2028, 2, 29)},
      {"this month in January", P::thisMonth, d(2027, 1, 10), d(2027, 1, 1), d(2027, 1, 10), d(2026, 12, 1),
       d(2026, 12, 10)},
      {"last month in January", P::lastMonth, d(2027, 1, 10), d(2026, 12, 1), d(2026, 12, 31), d(2026, 11, 1),
       d(2026, 11, 30)},
      {"last 7 days", P::last7, d(2026, 11, 13), d(2026, 11, 7), d(2026, 11, 13), d(2026, 10, 31), d(2026, 11, 6)},
      {"today", P::today, d(2026, 11, 13), d(2026, 11, 13), d(2026, 11, 13), d(2026, 11, 12), d(2026, 11, 12)},
      {"yesterday", P::yesterday, d(2026, 11, 13), d(2026, 11, 12), d(2026, 11, 12), d(2026, 11, 11), d(2026, 11, 11)},
      // Santiago's clock changes at midnight: Saturday 4 April 2026 has 25 hours, Sunday 6 September 23.
      {"yesterday on the Monday after April's change", P::yesterday, d(2026, 4, 6), d(2026, 4, 5), d(2026, 4, 5),
       d(2026, 4, 4), d(2026, 4, 4)},
      {"yesterday on the Monday after September's change", P::yesterday, d(2026, 9, 7), d(2026, 9, 6), d(2026, 9, 6),
       d(2026, 9, 5), d(2026, 9, 5)},
      {"last 7 days over September's change", P::last7, d(2026, 9, 8), d(2026, 9, 2), d(2026, 9, 8), d(2026, 8, 26),
       d(2026, 9, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SalesPeriod p = SalesPeriod::ofPreset(c.preset, c.today);
    EXPECT_EQ(p.from, c.from);
    EXPECT_EQ(p.to, c.to);
    EXPECT_EQ(p.compareFrom, c.compareFrom);
    EXPECT_EQ(p.compareTo, c.compareTo);
  }
}

TEST(SalesPeriodTest, CustomRangesAndLabels) {
  const SalesPeriod range = SalesPeriod::custom(d(2026, 6, 3), d(2026, 6, 5));
  EXPECT_EQ(range.compareFrom, d(2026, 5, 31));
  EXPECT_EQ(range.compareTo, d(2026, 6, 2));
  EXPECT_EQ(range.label(), "3–5 jun");
  EXPECT_EQ(range.compareLabel(), "31 may – 2 jun");
  const SalesPeriod one = SalesPeriod::custom(d(2026, 6, 4), d(2026, 6, 4));
  EXPECT_EQ(one.label(), "4 jun");
  EXPECT_EQ(one.compareFrom, d(2026, 6, 3));
  EXPECT_EQ(one.compareTo, d(2026, 6, 3));
  // Picked backwards, the same days.
  EXPECT_EQ(SalesPeriod::custom(d(2026, 6, 5), d(2026, 6, 3)), range);
  // Custom days across September's clock change still count calendar days.
  const SalesPeriod overChange = SalesPeriod::custom(d(2026, 9, 5), d(2026, 9, 7));
  EXPECT_EQ(overChange.compareFrom, d(2026, 9, 2));
  EXPECT_EQ(overChange.compareTo, d(2026, 9, 4));

  EXPECT_EQ(salesRangeText(d(2026, 12, 28), d(2027, 1, 3)), "28 dic – 3 ene");
  EXPECT_EQ(SalesPeriod::ofPreset(P::today, d(2026, 11, 13)).label(), "Hoy");
  EXPECT_EQ(SalesPeriod::ofPreset(P::today, d(2026, 11, 13)).compareLabel(), "ayer");
  EXPECT_EQ(SalesPeriod::ofPreset(P::yesterday, d(2026, 11, 13)).label(), "Ayer");
  EXPECT_EQ(SalesPeriod::ofPreset(P::yesterday, d(2026, 11, 13)).compareLabel(), "el día anterior");
  EXPECT_EQ(SalesPeriod::ofPreset(P::last7, d(2026, 11, 13)).label(), "Últimos 7 días");
  EXPECT_EQ(SalesPeriod::ofPreset(P::thisMonth, d(2026, 11, 13)).compareLabel(), "1–13 oct");
  EXPECT_EQ(SalesPeriod::ofPreset(P::lastMonth, d(2026, 11, 13)).label(), "Mes pasado");
  // Equality ignores the comparison days.
  SalesPeriod moved = range;
  moved.compareFrom = d(2020, 1, 1);
  EXPECT_EQ(moved, range);
}

using SalesScopeTest = ReportFixture;

TEST_F(SalesScopeTest, PresetsUseTheClocksLocalDayAroundClockChanges) {
  // Just after midnight on the Monday after each change: yesterday is the Sunday.
  for (const auto& now : {santiago(2026, 4, 6, 0, 30), santiago(2026, 9, 7, 0, 30)}) {
    SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
    clock->setNow(now);
    scope->setPreset(P::yesterday);
    EXPECT_EQ(scope->state().period.from, now.date().addDays(-1));
    EXPECT_EQ(scope->state().period.compareFrom, now.date().addDays(-2));
  }
  // The Sunday of September's change has no midnight: its first hour is 01:00.
  clock->setNow(santiago(2026, 9, 6, 1, 5));
  scope->setPreset(P::today);
  EXPECT_EQ(scope->state().period.from, d(2026, 9, 6));
  EXPECT_EQ(scope->state().period.compareTo, d(2026, 9, 5));
}

TEST_F(SalesScopeTest, StartsWithThisMonthAndTodayFollowsTheClockPastMidnight) {
  EXPECT_EQ(scope->state().period, SalesPeriod::ofPreset(P::thisMonth, d(2026, 11, 13)));
  EXPECT_TRUE(scope->state().storeId.isEmpty());
  scope->setPreset(P::today);
  int changes = 0;
  QObject::connect(scope.get(), &NotifierBase::changed, [&] { ++changes; });
  clock->setNow(santiago(2026, 11, 13, 23, 59));
  EXPECT_EQ(scope->forLoad().period.from, d(2026, 11, 13));
  EXPECT_EQ(changes, 0);
  clock->setNow(santiago(2026, 11, 14, 0, 1));
  EXPECT_EQ(scope->forLoad().period.from, d(2026, 11, 14));
  EXPECT_EQ(scope->state().period.compareFrom, d(2026, 11, 13));
  EXPECT_EQ(changes, 1);
  // A custom range is the user's own days and never moves.
  scope->setCustom(d(2026, 11, 1), d(2026, 11, 3));
  clock->setNow(santiago(2026, 11, 20));
  EXPECT_EQ(scope->forLoad().period.to, d(2026, 11, 3));
}

TEST_F(SalesScopeTest, ChangingOrganisationDropsTheChosenStore) {
  scope->setStore("st-2");
  scope->setPreset(P::last7);
  EXPECT_EQ(scope->state().storeId, "st-2");
  signIn("o1");  // the same organisation signing in again keeps it
  EXPECT_EQ(scope->state().storeId, "st-2");
  signIn("o2");
  EXPECT_EQ(scope->state().storeId, "");
  EXPECT_EQ(scope->state().period.preset, P::last7);
}

}  // namespace
}  // namespace morvia::test
