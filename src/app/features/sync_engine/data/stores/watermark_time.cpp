/*
 * Turns the server's update times into microsecond instants that can be ordered, and writes them
 * back as text. parseWatermarkTime reads fixed digit positions, then the optional seconds and
 * fraction, then the zone; a time without zone gets its instant from the local zone's offset.
 * toText starts from the instant for a zoned time and from the wall-clock time otherwise, so the
 * two fields and the zoned flag must stay together.
 */
#include "features/sync_engine/data/stores/watermark_time.h"

#include <QtCore/QTimeZone>

namespace morvia {

namespace {

// Reads exactly `count` digits at `pos`; -1 when they are not all digits.
int watermarkDigits(const QString& text, qsizetype pos, int count) {
  if (pos + count > text.size()) return -1;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const QChar c = text.at(pos + i);
    // isDigit() also accepts digits of other scripts, whose code minus '0' would give a wrong
    // number; the bound at '9' leaves just the ASCII ones.
    if (!c.isDigit() || c.unicode() > '9') return -1;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

QString watermarkTwoDigits(long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Seconds east of UTC that the local zone has at a local wall-clock time.
std::chrono::seconds watermarkLocalOffsetAt(std::chrono::local_time<std::chrono::microseconds> wall) {
  using namespace std::chrono;
  const auto day = floor<days>(wall);
  const year_month_day ymd{day};
  const hh_mm_ss<microseconds> tod{wall - day};
  const QDateTime local(QDate(int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day())),
                        QTime(int(tod.hours().count()), int(tod.minutes().count()), int(tod.seconds().count())),
                        Qt::LocalTime);
  // A local time that Qt finds invalid counts as offset 0, so the wall-clock time is then taken as
  // UTC.
  return seconds(local.isValid() ? local.offsetFromUtc() : 0);
}

}  // namespace

std::optional<WatermarkTime> parseWatermarkTime(const QString& raw) {
  using namespace std::chrono;
  const QString text = raw.trimmed();
  // 16 is the length of "yyyy-MM-ddTHH:mm"; the separator checks below index the text without
  // testing its size again.
  if (text.size() < 16) return std::nullopt;
  const int y = watermarkDigits(text, 0, 4);
  const int mo = watermarkDigits(text, 5, 2);
  const int d = watermarkDigits(text, 8, 2);
  const int h = watermarkDigits(text, 11, 2);
  const int mi = watermarkDigits(text, 14, 2);
  if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0) return std::nullopt;
  if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') || text.at(13) != QLatin1Char(':'))
    return std::nullopt;
  const QChar sep = text.at(10);
  if (sep != QLatin1Char('T') && sep != QLatin1Char('t') && sep != QLatin1Char(' ')) return std::nullopt;

  qsizetype pos = 16;
  int s = 0;
  long long micros = 0;
  if (pos < text.size() && text.at(pos) == QLatin1Char(':')) {
    s = watermarkDigits(text, pos + 1, 2);
    if (s < 0) return std::nullopt;
    pos += 3;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('.') || text.at(pos) == QLatin1Char(','))) {
      ++pos;
      int count = 0;
      while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() <= '9') {
        // Digits after the sixth are passed over but not kept: ".1234567" gives 123456.
        if (count < 6) micros = micros * 10 + (text.at(pos).unicode() - '0');
        ++count;
        ++pos;
      }
      if (count == 0) return std::nullopt;
      // Short fractions are scaled up to microseconds: ".5" leaves 5 with a count of 1, and five
      // multiplications make it 500000.
      for (int i = count; i < 6; ++i) micros *= 10;
    }
  }

  // ok() refuses dates that the calendar lacks, such as 30 February, before local_days turns them
  // into a day count.
  const year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
  // 24:00 and leap seconds are not times the server writes.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  const auto wall = local_days(ymd) + hours(h) + minutes(mi) + seconds(s) + microseconds(micros);

  WatermarkTime time;
  time.wall = wall;
  if (pos == text.size()) {
    time.zoned = false;
    time.instant = sys_time<microseconds>((wall - watermarkLocalOffsetAt(wall)).time_since_epoch());
    return time;
  }
  seconds offset{0};
  const QChar z = text.at(pos);
  if (z == QLatin1Char('Z') || z == QLatin1Char('z')) {
    if (pos + 1 != text.size()) return std::nullopt;
  } else if (z == QLatin1Char('+') || z == QLatin1Char('-')) {
    const QString rest = text.mid(pos + 1);
    // Stays -1 when the rest has none of the accepted lengths, so "+4" is refused below.
    int oh = -1;
    int om = 0;
    if (rest.size() == 2) {
      oh = watermarkDigits(rest, 0, 2);
    } else if (rest.size() == 4) {
      oh = watermarkDigits(rest, 0, 2);
      om = watermarkDigits(rest, 2, 2);
    } else if (rest.size() == 5 && rest.at(2) == QLatin1Char(':')) {
      oh = watermarkDigits(rest, 0, 2);
      om = watermarkDigits(rest, 3, 2);
    }
    if (oh < 0 || om < 0 || oh > 23 || om > 59) return std::nullopt;
    // The offset is positive east of UTC and is subtracted from the wall-clock time: 10:00-04:30
    // gives minus 4 h 30 min, and so the instant 14:30 UTC.
    offset = hours(oh) + minutes(om);
    if (z == QLatin1Char('-')) offset = -offset;
  } else {
    return std::nullopt;
  }
  time.zoned = true;
  time.instant = sys_time<microseconds>((wall - offset).time_since_epoch());
  return time;
}

QString WatermarkTime::toText() const {
  using namespace std::chrono;
  const local_time<microseconds> shown =
      zoned ? local_time<microseconds>(instant.time_since_epoch()) : wall;
  // floor rounds down for times before 1970 too, so the time of day left over is not negative.
  const auto day = floor<days>(shown);
  const year_month_day ymd{day};
  const hh_mm_ss<microseconds> tod{shown - day};
  const long long micros = tod.subseconds().count();
  QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                    .arg(int(ymd.year()), 4, 10, QLatin1Char('0'))
                    .arg(watermarkTwoDigits(unsigned(ymd.month())), watermarkTwoDigits(unsigned(ymd.day())),
                         watermarkTwoDigits(tod.hours().count()), watermarkTwoDigits(tod.minutes().count()),
                         watermarkTwoDigits(tod.seconds().count()))
                    .arg(micros / 1000, 3, 10, QLatin1Char('0'));
  // Written only when there is something below the millisecond, with leading zeros: 123007 becomes
  // ".123007" and 123000 stays ".123".
  if (micros % 1000 != 0) out += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
  if (zoned) out += QLatin1Char('Z');
  return out;
}

QDateTime WatermarkTime::toDateTime() const {
  using namespace std::chrono;
  // Two times that differ by less than a millisecond can become equal here, so ordering has to use
  // the instant and not this result.
  const auto ms = duration_cast<milliseconds>(instant.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

}  // namespace morvia
