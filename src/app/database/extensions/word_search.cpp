/*
 * Turns a search query into LIKE patterns and the SQL fragments that use them. The constructor
 * folds the query into words and wraps each in percent signs. The fragment builders emit one
 * placeholder per pattern, so the patterns are bound once for each fragment, in order of
 * appearance.
 */
#include "database/extensions/word_search.h"

#include "core/utils/search_text.h"

#include <QtCore/QSet>

namespace morvia::db {

namespace {

QString escapedLike(QString word) {
  // The backslash goes first: doubled last, it would turn the escaped 50\% into 50\\%, a literal
  // backslash followed by a live wildcard.
  word.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  word.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  word.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return word;
}

}  // namespace

WordSearch::WordSearch(const QString& query, LikeText likeText) : words(searchWords(query)), text(likeText) {
  for (const QString& word : words)
    patterns << QLatin1Char('%') + (text == LikeText::plain ? escapedLike(word) : word) + QLatin1Char('%');
}

QString WordSearch::trigramMatch() const {
  QStringList terms;
  QSet<QString> seen;
  auto addRun = [&](const QList<char32_t>& run) {
    // The index cuts text into trigrams of code points.
    for (qsizetype i = 0; i + 3 <= run.size(); ++i) {
      QString trigram = QString::fromUcs4(run.constData() + i, 3);
      if (seen.contains(trigram)) continue;
      seen.insert(trigram);
      terms << QLatin1Char('"') + QString(trigram).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
  };
  for (const QString& word : words) {
    QList<char32_t> run;
    for (char32_t c : word.toUcs4()) {
      // With wildcards, ab%cafe splits into ab, too short for a trigram, and cafe, which gives
      // "caf" AND "afe".
      if (text == LikeText::wildcards && (c == U'%' || c == U'_')) {
        addRun(run);
        run.clear();
      } else {
        run.append(c);
      }
    }
    addRun(run);
  }
  return terms.join(QStringLiteral(" AND "));
}

QString WordSearch::likeSql(const QString& column) const {
  return column +
         (text == LikeText::plain ? QStringLiteral(" LIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ?"));
}

QString WordSearch::filterSql(const QString& table) const {
  QString sql;
  for (qsizetype i = 0; i < patterns.size(); ++i) sql += QStringLiteral(" AND ") + likeSql(table + QStringLiteral("search_text"));
  return sql;
}

QString WordSearch::nameHoldsAllSql(const QString& table) const {
  if (patterns.isEmpty()) return {};
  QStringList terms;
  for (qsizetype i = 0; i < patterns.size(); ++i) terms << likeSql(table + QStringLiteral("search_name"));
  return QStringLiteral("(") + terms.join(QStringLiteral(" AND ")) + QStringLiteral(")");
}

QString WordSearch::orderSql(const QString& table) const {
  // Without this return a bare DESC would be left in the ORDER BY. The condition yields 1 or 0, so
  // descending order puts full name matches first.
  if (patterns.isEmpty()) return {};
  return nameHoldsAllSql(table) + QStringLiteral(" DESC, ");
}

}  // namespace morvia::db
