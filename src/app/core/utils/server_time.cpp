#include "core/utils/server_time.h"

namespace morvia {

QString toServerTime(const QDateTime& time) {
  if (!time.isValid()) return QString(QLatin1String(""));
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

namespace {

// Reads the text left to right, one field at a time. Answers carry a time on every item
// (100,000 items, several times each): a regular expression and Qt's format parsers cost
// some ten microseconds a text, a second or more per answer; reading the digits in place
// costs a small part of that.
class TimeText {
 public:
  explicit TimeText(const QString& text) : at_(text.constData()), end_(text.constData() + text.size()) {}

  void skipSpaces() {
    while (at_ < end_ && at_->isSpace()) ++at_;
  }
  bool atEnd() const { return at_ == end_; }
  bool next(char c) {
    if (at_ == end_ || at_->unicode() != static_cast<char16_t>(c)) return false;
    ++at_;
    return true;
  }
  bool nextIsDigit() const { return at_ < end_ && at_->unicode() >= u'0' && at_->unicode() <= u'9'; }
  // Exactly `count` digits as a number; -1 when they are not there.
  int digits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!nextIsDigit()) return -1;
      value = value * 10 + (at_++->unicode() - u'0');
    }
    return value;
  }
  // Digits of any number, at least one: the first three as milliseconds.
  int fraction() {
    if (!nextIsDigit()) return -1;
    int ms = 0;
    int read = 0;
    for (; nextIsDigit(); ++at_, ++read)
      if (read < 3) ms = ms * 10 + (at_->unicode() - u'0');
    for (; read < 3; ++read) ms *= 10;
    return ms;
  }

 private:
  const QChar* at_;
  const QChar* end_;
};

}  // namespace

QDateTime fromServerTime(const QString& text) {
  // date, time, optional fraction, optional zone ("Z", "+hh:mm", "+hhmm", "+hh"), with
  // spaces around.
  TimeText in(text);
  in.skipSpaces();
  const int year = in.digits(4);
  if (year < 0 || !in.next('-')) return {};
  const int month = in.digits(2);
  if (month < 0 || !in.next('-')) return {};
  const int day = in.digits(2);
  if (day < 0 || !(in.next('T') || in.next(' '))) return {};
  const int hour = in.digits(2);
  if (hour < 0 || !in.next(':')) return {};
  const int minute = in.digits(2);
  if (minute < 0) return {};
  int second = 0;
  if (in.next(':') && (second = in.digits(2)) < 0) return {};
  int ms = 0;
  if ((in.next('.') || in.next(',')) && (ms = in.fraction()) < 0) return {};
  bool hasZone = false;
  int offsetSeconds = 0;
  if (in.next('Z') || in.next('z')) {
    hasZone = true;
  } else if (const bool plus = in.next('+'); plus || in.next('-')) {
    hasZone = true;
    const int hours = in.digits(2);
    if (hours < 0) return {};
    int minutes = 0;
    const bool colon = in.next(':');
    if (colon || in.nextIsDigit()) {
      minutes = in.digits(2);
      if (minutes < 0) return {};
    }
    if (hours > 23 || minutes > 59) return {};
    offsetSeconds = (hours * 60 + minutes) * 60 * (plus ? 1 : -1);
  }
  in.skipSpaces();
  if (!in.atEnd()) return {};
  const QDate date(year, month, day);
  if (!date.isValid() || !QTime::isValid(hour, minute, second)) return {};
  const QTime time(hour, minute, second, ms);
  if (!hasZone) {
    const QDateTime local(date, time);
    return local.isValid() ? local : QDateTime();
  }
  // The instant counted from the epoch, as the machine's local time.
  constexpr qint64 kEpochDay = 2440588;  // 1970-01-01
  const qint64 sinceEpoch = (date.toJulianDay() - kEpochDay) * 86400000 + time.msecsSinceStartOfDay() -
                            qint64(offsetSeconds) * 1000;
  const QDateTime instant = QDateTime::fromMSecsSinceEpoch(sinceEpoch);
  return instant.isValid() ? instant : QDateTime();
}

}  // namespace morvia
