#pragma once
// The time texts exchanged with the server. Uploads of the terminal's own records
// carry UTC with three digits of milliseconds and "Z" ("2026-03-08T02:59:59.000Z");
// the server's texts are ISO-8601 with "Z" or an offset, with or without fractions.
#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace morvia {

// The instant as UTC text "yyyy-MM-ddTHH:mm:ss.zzzZ"; the empty text for an invalid
// date-time. A local date-time is converted with the zone rules in force at it.
QString toServerTime(const QDateTime& time);

// The instant that an ISO-8601 text names, as a local date-time; invalid when the
// text is empty or does not parse. A text without "Z" or offset is a local time.
// Fractions of any length are accepted (kept to the millisecond).
QDateTime fromServerTime(const QString& text);

}  // namespace morvia
