#pragma once
// The server's update times as the pulls keep them for their watermarks. Qt's
// date-time stops at milliseconds; the server writes microseconds, and a watermark cut
// to the millisecond would ask again for rows already received. So the text is read
// here to the microsecond, remembering whether it named a zone.
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <chrono>
#include <optional>

namespace morvia {

struct WatermarkTime {
  using Micros = std::chrono::microseconds;
  // The instant, for ordering (a text without zone is read in the local zone).
  std::chrono::sys_time<Micros> instant;
  // The wall-clock time as written, for a text without zone.
  std::chrono::local_time<Micros> wall;
  // Whether the text carried "Z" or an offset.
  bool zoned = false;

  // ISO-8601 "yyyy-MM-ddTHH:mm:ss.zzz", three more digits when the time has
  // microseconds, then "Z" (in UTC) for a zoned time; a time without zone is written
  // as it was read, without designator.
  QString toText() const;
  // The same instant as a Qt date-time (to the millisecond), for the row columns.
  QDateTime toDateTime() const;

  bool isAfter(const WatermarkTime& other) const { return instant > other.instant; }
};

// Reads "yyyy-MM-ddTHH:mm[:ss[.f...]]" followed by "Z", "+HH:MM", "+HHMM", "+HH" or
// nothing ("T" may be a blank). Fractions beyond microseconds are cut. None for an
// empty text or one that does not parse.
std::optional<WatermarkTime> parseWatermarkTime(const QString& text);

// The newest of the parsed times of `texts`; texts without a time are skipped and on
// equal times the first one wins.
template <class Range, class TextOf>
std::optional<WatermarkTime> newestWatermarkTime(const Range& items, TextOf textOf) {
  std::optional<WatermarkTime> newest;
  for (const auto& item : items) {
    auto time = parseWatermarkTime(textOf(item));
    if (time && (!newest || time->isAfter(*newest))) newest = time;
  }
  return newest;
}

}  // namespace morvia
