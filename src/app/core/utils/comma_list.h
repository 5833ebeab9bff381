#pragma once
// Lists stored as one text column (promotion days, tags and ids, customer tags):
// each item trimmed, empty items dropped, joined by "," without blanks; an empty list
// is the empty text. Reading splits on ",", trims each item and drops the empty ones.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia {

QString joinCsv(const QStringList& items);
QStringList splitCsv(const QString& text);

// Weekday numbers (1 Monday to 7 Sunday) as stored; an item that is not a whole
// number is dropped when reading ("1, 3,,x,5" reads as 1, 3, 5).
QString joinCsv(const QList<int>& numbers);
QList<int> splitCsvInts(const QString& text);

}  // namespace morvia
