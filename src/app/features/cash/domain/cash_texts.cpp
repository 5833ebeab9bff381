/*
 * Turns amounts and times into the short Spanish texts of the cash screens. Both open-span texts
 * start from the same count of whole minutes, so they agree on where hours and days begin.
 */
#include "features/cash/domain/cash_texts.h"

#include "core/utils/money.h"

namespace morvia {

namespace {

const QChar kMinus(0x2212);

// Whole minutes from `from` to `to`; 0 when `to` is earlier (a clock set back).
int64_t minutesBetween(const QDateTime& from, const QDateTime& to) {
  return std::max<int64_t>(0, from.secsTo(to) / 60);
}

}  // namespace

QString formatSignedCLP(int64_t cents) {
  if (cents > 0) return QLatin1Char('+') + formatCLP(cents);
  // INT64_MIN has no positive counterpart and negating it would overflow, so INT64_MAX stands in
  // for its absolute value.
  if (cents < 0) return kMinus + formatCLP(cents == INT64_MIN ? INT64_MAX : -cents);
  return formatCLP(0);
}

QString openSpanShort(const QDateTime& openedAt, const QDateTime& now) {
  const int64_t minutes = minutesBetween(openedAt, now);
  const int64_t hours = minutes / 60;
  if (hours >= 24) return QString::number(hours / 24) + QStringLiteral(" d");
  if (hours < 1) return QString::number(minutes) + QStringLiteral(" min");
  return QString::number(hours) + QStringLiteral(" h");
}

QString openSpanLong(const QDateTime& openedAt, const QDateTime& now) {
  const int64_t minutes = minutesBetween(openedAt, now);
  const int64_t hours = minutes / 60;
  // Only spans from 1 h up to 24 h carry minutes: 187 minutes give 187 / 60 = 3 and 187 % 60 = 7.
  if (hours >= 24 || hours < 1) return openSpanShort(openedAt, now);
  return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60);
}

QString cashDateTimeLabel(const QDateTime& at) {
  return at.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString cashHistoryTitle(const QDateTime& openedAt, const QDateTime& closedAt) {
  return openedAt.toString(QStringLiteral("dd/MM HH:mm")) + QStringLiteral(" → ") +
         closedAt.toString(QStringLiteral("HH:mm"));
}

}  // namespace morvia
