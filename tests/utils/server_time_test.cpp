#include "core/utils/server_time.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

namespace morvia {
namespace {

// Santiago's clock changes in 2026: back from -03 to -04 at 00:00 on 5 April (23:00 to
// 23:59 of the 4th happen twice), forward from -04 to -03 at 00:00 on 6 September.
const QTimeZone santiago("America/Santiago");

QDateTime local(int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), santiago);
}

TEST(ServerTime, UploadsAreUtcWithMillisecondsAndZ) {
  ASSERT_TRUE(santiago.isValid());
  struct Case {
    QDateTime time;
    const char* text;
  };
  const Case cases[] = {
      {local(2026, 1, 15, 12, 0), "2026-01-15T15:00:00.000Z"},         // summer, -03
      {local(2026, 7, 15, 12, 0), "2026-07-15T16:00:00.000Z"},         // winter, -04
      {local(2026, 4, 4, 22, 30), "2026-04-05T01:30:00.000Z"},         // the evening before the change back
      {local(2026, 4, 5, 0, 30), "2026-04-05T04:30:00.000Z"},          // just after it
      {local(2026, 9, 5, 23, 30), "2026-09-06T03:30:00.000Z"},         // before the change forward
      {local(2026, 9, 6, 1, 30), "2026-09-06T04:30:00.000Z"},          // after it
      {local(2026, 12, 31, 21, 59, 59, 7), "2027-01-01T00:59:59.007Z"}, // into the next year, ms padded
      {QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc()), "2026-03-01T10:00:00.000Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(toServerTime(c.time), QString::fromUtf8(c.text)) << c.text;
  EXPECT_EQ(toServerTime(QDateTime()), QString());
}

TEST(ServerTime, ServerTextsWithZOrOffsetAndAnyFraction) {
  struct Case {
    const char* text;
    QDateTime instant;  // invalid: the text is refused
  };
  const QDateTime noon = local(2026, 1, 15, 12, 0);
  const Case cases[] = {
      {"2026-01-15T15:00:00Z", noon},
      {"2026-01-15T15:00:00.000Z", noon},
      {"2026-01-15T15:00:00.123456789Z", noon.addMSecs(123)},
      {"2026-01-15T15:00:00.5Z", noon.addMSecs(500)},
      {"2026-01-15T12:00:00-03:00", noon},
      {"2026-01-15T12:00:00.250-0300", noon.addMSecs(250)},
      {"2026-01-15T18:00:00+03", noon},
      {"2026-01-15T15:00Z", noon},
      {"2026-01-15 15:00:00Z", noon},
      // both 23:30 of 4 April in Santiago, one hour apart
      {"2026-04-05T02:30:00Z", QDateTime(QDate(2026, 4, 5), QTime(2, 30), QTimeZone::utc())},
      {"2026-04-05T03:30:00Z", QDateTime(QDate(2026, 4, 5), QTime(3, 30), QTimeZone::utc())},
      {"2026-09-06T03:59:59.999Z", local(2026, 9, 5, 23, 59, 59, 999)},
      {"", {}},
      {"ayer", {}},
      {"2026-02-30T10:00:00Z", {}},
      {"2026-01-15T25:00:00Z", {}},
      {"2026-01-15T10:00:00+24:00", {}},
      {"2026-01-15", {}},
      // spaces around, a comma before the fraction, a zone of four digits or a small z
      {"  2026-01-15T15:00:00Z \t", noon},
      {"2026-01-15T15:00:00,75Z", noon.addMSecs(750)},
      {"2026-01-15T15:30:00+0330", noon.addSecs(-3 * 3600)},
      {"2026-01-15T15:00:00z", noon},
      // cut short or with something after
      {"2026-01-15T15:00:00.Z", {}},
      {"2026-01-15T15:00:00+03:", {}},
      {"2026-01-15T15:00:00+033", {}},
      {"2026-01-15T15:00:00ZZ", {}},
      {"2026-01-15T15:00:00 x", {}},
      {"2026-1-15T15:00:00Z", {}},
      {"2026-01-15T15:0:00Z", {}},
      {"2026-01-15T15:00:60Z", {}},
  };
  for (const Case& c : cases) {
    const QDateTime got = fromServerTime(QString::fromUtf8(c.text));
    if (!c.instant.isValid()) {
      EXPECT_FALSE(got.isValid()) << c.text;
      continue;
    }
    ASSERT_TRUE(got.isValid()) << c.text;
    EXPECT_EQ(got.toMSecsSinceEpoch(), c.instant.toMSecsSinceEpoch()) << c.text;
    EXPECT_EQ(got.timeSpec(), Qt::LocalTime) << c.text;
  }
}

TEST(ServerTime, TheRepeatedHourKeepsBothInstantsThroughARoundTrip) {
  for (const char* text : {"2026-04-05T02:30:00.000Z", "2026-04-05T03:30:00.000Z", "2026-09-06T03:30:00.000Z",
                           "2026-09-06T04:30:00.000Z"})
    EXPECT_EQ(toServerTime(fromServerTime(QString::fromUtf8(text)).toTimeZone(santiago)), QString::fromUtf8(text));
  // A text without zone is a local time of the machine.
  EXPECT_EQ(fromServerTime(QStringLiteral("2026-03-01T10:00:00")), QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
}

}  // namespace
}  // namespace morvia
