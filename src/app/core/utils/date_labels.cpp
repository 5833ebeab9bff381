/*
 * Builds Spanish date labels from fixed name tables. The labels relative to now first move the
 * value into the time zone of now and then compare calendar dates; the others work straight from a
 * QDate. Longer labels are put together from shorter ones, so a change to dayLabel or longDayLabel
 * also shows in dayTimeLabel or longDateLabel.
 */
#include "core/utils/date_labels.h"

#include <QtCore/QTimeZone>

namespace morvia {

namespace {

const char16_t* const kMonths[] = {u"enero", u"febrero", u"marzo",     u"abril",   u"mayo",      u"junio",
                                   u"julio", u"agosto",  u"septiembre", u"octubre", u"noviembre", u"diciembre"};
const char16_t* const kShortMonths[] = {u"ene", u"feb", u"mar", u"abr", u"may", u"jun",
                                        u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"};
// Monday comes first, in the order QDate::dayOfWeek counts.
const char16_t* const kShortWeekdays[] = {u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb", u"dom"};

// `value` seen in the time zone (or offset, or local time) of `reference`.
QDateTime inZoneOf(const QDateTime& value, const QDateTime& reference) {
  // The instant stays the same but its date may not: 02:00 UTC on 6 March is 23:00 on 5 March at
  // an offset of -3 hours.
  switch (reference.timeSpec()) {
    case Qt::TimeZone: return value.toTimeZone(reference.timeZone());
    case Qt::UTC: return value.toUTC();
    case Qt::OffsetFromUTC: return value.toOffsetFromUtc(reference.offsetFromUtc());
    case Qt::LocalTime: break;
  }
  return value.toLocalTime();
}

}  // namespace

// The check keeps the index inside the table, also for the month 0 that an invalid QDate reports.
QString monthName(int month) { return month >= 1 && month <= 12 ? QString::fromUtf16(kMonths[month - 1]) : QString(); }

QString shortMonthName(int month) {
  return month >= 1 && month <= 12 ? QString::fromUtf16(kShortMonths[month - 1]) : QString();
}

QString shortWeekdayName(int weekday) {
  return weekday >= 1 && weekday <= 7 ? QString::fromUtf16(kShortWeekdays[weekday - 1]) : QString();
}

QString dayLabel(const QDateTime& value, const QDateTime& now) {
  if (!value.isValid()) return QString();
  const QDate today = now.date();
  const QDate day = inZoneOf(value, now).date();
  // Calendar days, not 24-hour spans: the day a clock change shortens to 23 hours
  // would otherwise still read as today.
  const qint64 days = day.daysTo(today);
  if (days == 0) return QStringLiteral("Hoy");
  // The count is positive for past days. Tomorrow gives -1 and so falls through to the dated form.
  if (days == 1) return QStringLiteral("Ayer");
  QString label = shortWeekdayName(day.dayOfWeek()) + QLatin1Char(' ') + QString::number(day.day()) +
                  QLatin1Char(' ') + shortMonthName(day.month());
  if (day.year() != today.year()) label += QLatin1Char(' ') + QString::number(day.year());
  return label;
}

QString dayTimeLabel(const QDateTime& value, const QDateTime& now) {
  // Checked here as well, since an empty dayLabel would otherwise still be followed by a time.
  if (!value.isValid()) return QString();
  // Uses the same conversion as dayLabel, so the day and the time belong to the same zone.
  const QTime time = inZoneOf(value, now).time();
  return dayLabel(value, now) + QStringLiteral(" %1:%2")
                                    .arg(time.hour(), 2, 10, QLatin1Char('0'))
                                    .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString longDayLabel(QDate date) { return QString::number(date.day()) + QStringLiteral(" de ") + monthName(date.month()); }

QString longDateLabel(QDate date) { return longDayLabel(date) + QStringLiteral(" de ") + QString::number(date.year()); }

QString monthLabel(QDate date, QDate reference) {
  QString label = monthName(date.month());
  // Only the reference's year matters: December 2024 seen from January 2025 reads "diciembre
  // 2024", though just a month has passed.
  if (date.year() != reference.year()) label += QLatin1Char(' ') + QString::number(date.year());
  return label;
}

}  // namespace morvia
