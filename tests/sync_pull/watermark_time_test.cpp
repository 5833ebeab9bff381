/*
 * Checks how watermark texts are parsed, written back and compared. A text becomes a time or
 * nothing; the time is written in UTC when it had a zone, and keeps its microseconds, which a
 * millisecond date type would lose.
 */
#include "features/sync_engine/data/stores/watermark_time.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

struct WatermarkTextCase {
  const char* text;
  const char* written;  // nullptr: does not parse
};

TEST(WatermarkTime, KeepsMicrosecondsAndWritesZonedTimesInUtc) {
  // The fraction is written with three digits, or six when there are microseconds: .2501 becomes
  // .250100, and .250123789 is cut to .250123. An offset can change the date: 01:00 at +05 on 1
  // January is 20:00 on 31 December.
  const WatermarkTextCase cases[] = {
      {"2025-03-01T10:00:00Z", "2025-03-01T10:00:00.000Z"},
      {"2025-03-02T09:30:00.250Z", "2025-03-02T09:30:00.250Z"},
      {"2025-03-02T09:30:00.250123Z", "2025-03-02T09:30:00.250123Z"},
      {"2025-03-02T09:30:00.250123789Z", "2025-03-02T09:30:00.250123Z"},
      {"2025-03-02T09:30:00.2501Z", "2025-03-02T09:30:00.250100Z"},
      {"2025-03-01T10:00:00-03:00", "2025-03-01T13:00:00.000Z"},
      {"2025-03-01T23:30:00.000001+0200", "2025-03-01T21:30:00.000001Z"},
      {"2025-01-01T01:00:00+05", "2024-12-31T20:00:00.000Z"},
      {"2025-03-01 10:00:00z", "2025-03-01T10:00:00.000Z"},
      {"2025-03-01T10:00Z", "2025-03-01T10:00:00.000Z"},
      // Without a zone the time stays a local wall-clock time, written without designator.
      {"2025-03-01T10:00:00.123456", "2025-03-01T10:00:00.123456"},
      {"2025-03-01T10:00:00", "2025-03-01T10:00:00.000"},
      {"", nullptr},
      {"mañana", nullptr},
      {"2025-02-30T10:00:00Z", nullptr},
      {"2025-03-01T24:00:00Z", nullptr},
      {"2025-03-01T10:00:00.Z", nullptr},
      {"2025-03-01T10:00:00+3", nullptr},
      {"2025-03-01T10:00:00Zjunk", nullptr},
  };
  for (const auto& c : cases) {
    const auto time = parseWatermarkTime(QString::fromUtf8(c.text));
    if (!c.written) {
      EXPECT_FALSE(time) << c.text;
      // There is no time to write back, so the checks below must not be reached.
      continue;
    }
    ASSERT_TRUE(time) << c.text;
    EXPECT_EQ(time->toText(), QString::fromUtf8(c.written)) << c.text;
  }
}

TEST(WatermarkTime, OrdersByInstantAndKeepsTheFirstOfEqualTimes) {
  const QStringList texts = {QStringLiteral("2025-03-01T10:00:00Z"), QStringLiteral("sin fecha"),
                             QStringLiteral("2025-03-02T09:30:00.250001Z"),
                             QStringLiteral("2025-03-02T06:30:00.250001-03:00"),
                             QStringLiteral("2025-03-02T09:30:00.250Z")};
  // The text that does not parse is passed over, and .250001 wins over .250 by one microsecond.
  const auto newest = newestWatermarkTime(texts, [](const QString& t) { return t; });
  ASSERT_TRUE(newest);
  // The third and fourth name one instant: the first of them is kept, as written.
  EXPECT_EQ(newest->toText(), QStringLiteral("2025-03-02T09:30:00.250001Z"));
  EXPECT_FALSE(newestWatermarkTime(QStringList{QString(), QStringLiteral("x")}, [](const QString& t) { return t; }));
}

TEST(WatermarkTime, GivesTheRowTimeToTheMillisecond) {
  const auto time = parseWatermarkTime(QStringLiteral("2025-03-01T10:00:00.250999Z"));
  ASSERT_TRUE(time);
  // The microseconds are cut, not rounded: .250999 gives 250 ms, not 251.
  EXPECT_EQ(time->toDateTime().toUTC(), QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 250), Qt::UTC));
}

}  // namespace
}  // namespace morvia
