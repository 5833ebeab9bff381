#pragma once
// Spanish (Chile) date labels. Month and weekday names are fixed here, never taken from
// the system locale. Days are calendar days (QDate::daysTo), so a 23- or 25-hour day
// around a clock change still counts as one day.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace morvia {

// "enero" .. "diciembre" for month 1..12; empty for any other number.
QString monthName(int month);
// "ene" .. "dic" for month 1..12; empty for any other number.
QString shortMonthName(int month);
// "lun" .. "dom" for weekday 1 (Monday) .. 7 (Sunday); empty for any other number.
QString shortWeekdayName(int weekday);

// "Hoy", "Ayer", or "mié 5 mar" (other days, future ones too), with " 2025" added when
// the year is not the one of `now`. `value` is read in the time zone of `now`. `now` is
// the clock's (`clockProvider`), never the wall clock's, so a test on a fake clock
// reads the same "Hoy" whatever day it runs. An invalid value gives an empty text.
QString dayLabel(const QDateTime& value, const QDateTime& now);

// dayLabel, a blank and the time as HH:mm: "Ayer 09:05".
QString dayTimeLabel(const QDateTime& value, const QDateTime& now);

// "5 de marzo".
QString longDayLabel(QDate date);

// "5 de marzo de 2025".
QString longDateLabel(QDate date);

// "diciembre", or "diciembre 2025" when the year differs from the reference's year.
QString monthLabel(QDate date, QDate reference);

}  // namespace morvia
