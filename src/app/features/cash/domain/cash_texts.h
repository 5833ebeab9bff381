#pragma once
// The texts the cash screens build from amounts and times.
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>

namespace morvia {

// formatCLP with its sign: "+" before a positive amount, "−" (U+2212) before the
// absolute value of a negative one, no sign for 0.
QString formatSignedCLP(int64_t cents);

// How long a session has been open, for the status chip: whole days and " d" from 24
// hours on, whole minutes and " min" below one hour, otherwise whole hours and " h".
QString openSpanShort(const QDateTime& openedAt, const QDateTime& now);
// The same for the closing screen's header, with the minutes after the hours:
// "3 h 7 min".
QString openSpanLong(const QDateTime& openedAt, const QDateTime& now);

// "05/03/2026 09:03".
QString cashDateTimeLabel(const QDateTime& at);
// A history card's title: "05/03 09:03 → 18:40".
QString cashHistoryTitle(const QDateTime& openedAt, const QDateTime& closedAt);

}  // namespace morvia
