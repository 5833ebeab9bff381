/*
 * Prepares text for the printer by replacing, encoding, cutting and wrapping it. Widths count
 * QString characters, so text should go through toTicketText before it is cut or wrapped to
 * printed columns.
 */
#include "features/tickets/domain/ticket_text.h"

#include "core/utils/latin1_text.h"

#include <QtCore/QRegularExpression>

#include <utility>

namespace morvia {

QString toTicketText(const QString& text) { return toLatin1Text(text); }

QByteArray encodeTicketText(const QString& text) { return toTicketText(text).toLatin1(); }

QString fitText(const QString& text, int length) { return text.size() > length ? text.left(length) : text; }

QStringList wrapTicketText(const QString& text, int width) {
  // A width of 0 would never shorten the word in the cutting loop below, which would then run
  // forever.
  if (width < 1) return {text};
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  const QStringList words = text.trimmed().split(spaces, Qt::SkipEmptyParts);
  QStringList lines;
  QString current;
  for (QString word : words) {
    if (word.size() > width) {
      if (!current.isEmpty()) lines.append(std::exchange(current, QString()));
      while (word.size() > width) {
        lines.append(word.left(width));
        word.remove(0, width);
      }
      // The rest of a cut word stays open for the next one: at width 6, "abcdefgh ij" gives
      // "abcdef" and "gh ij".
      current = word;
      continue;
    }
    if (current.isEmpty()) {
      current = word;
    } else if (current.size() + 1 + word.size() <= width) {
      current += QLatin1Char(' ') + word;
    } else {
      lines.append(std::exchange(current, word));
    }
  }
  if (!current.isEmpty() || lines.isEmpty()) lines.append(current);
  return lines;
}

}  // namespace morvia
