#include "core/utils/server_time.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

namespace morvia {

QString toServerTime(const QDateTime& time) {
  if (!time.isValid()) return QString(QLatin1String(""));
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QDateTime fromServerTime(const QString& text) {
  // date, time, optional fraction, optional zone ("Z", "+hh:mm", "+hhmm", "+hh").
  static const QRegularExpression form(QStringLiteral(
      R"(^\s*(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2})?)(?:[.,](\d+))?(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return {};
  const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
  QString clock = m.captured(2);
  if (clock.size() == 5) clock += QStringLiteral(":00");
  QTime time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
  if (!date.isValid() || !time.isValid()) return {};
  const QString fraction = m.captured(3);
  if (!fraction.isEmpty()) time = time.addMSecs((fraction + QStringLiteral("00")).left(3).toInt());
  const QString zone = m.captured(4);
  if (zone.isEmpty()) {
    const QDateTime local(date, time);
    return local.isValid() ? local : QDateTime();
  }
  int offsetSeconds = 0;
  if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59) return {};
    offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
  }
  const QDateTime instant(date, time, QTimeZone(offsetSeconds));
  return instant.isValid() ? instant.toLocalTime() : QDateTime();
}

}  // namespace morvia
