/*
 * Joins and splits comma-separated text; the number versions build on the text ones, so trimming
 * and dropping happen in one place.
 */
#include "core/utils/comma_list.h"

namespace morvia {

// Items are not quoted, so they must not contain a comma: "a,b" would read back as two items.
QString joinCsv(const QStringList& items) {
  QStringList kept;
  kept.reserve(items.size());
  for (const QString& item : items) {
    const QString t = item.trimmed();
    if (!t.isEmpty()) kept << t;
  }
  return kept.isEmpty() ? QString(QLatin1String("")) : kept.join(QLatin1Char(','));
}

QStringList splitCsv(const QString& text) {
  QStringList out;
  for (const QString& item : text.split(QLatin1Char(','))) {
    const QString t = item.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

QString joinCsv(const QList<int>& numbers) {
  QStringList items;
  items.reserve(numbers.size());
  for (int n : numbers) items << QString::number(n);
  return joinCsv(items);
}

QList<int> splitCsvInts(const QString& text) {
  QList<int> out;
  for (const QString& item : splitCsv(text)) {
    bool ok = false;
    // A number too large for an int also fails here and is dropped.
    const int n = item.toInt(&ok);
    if (ok) out << n;
  }
  return out;
}

}  // namespace morvia
