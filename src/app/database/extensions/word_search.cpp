#include "database/extensions/word_search.h"

#include "core/utils/search_text.h"

namespace morvia::db {

namespace {

QString escapedLike(QString word) {
  word.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  word.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  word.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return word;
}

}  // namespace

WordSearch::WordSearch(const QString& query, LikeText likeText) : text(likeText) {
  for (const QString& word : searchWords(query))
    patterns << QLatin1Char('%') + (text == LikeText::plain ? escapedLike(word) : word) + QLatin1Char('%');
}

QString WordSearch::likeSql(const char* column) const {
  return QLatin1String(column) +
         (text == LikeText::plain ? QStringLiteral(" LIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ?"));
}

QString WordSearch::filterSql() const {
  QString sql;
  for (qsizetype i = 0; i < patterns.size(); ++i) sql += QStringLiteral(" AND ") + likeSql("search_text");
  return sql;
}

QString WordSearch::orderSql() const {
  if (patterns.isEmpty()) return {};
  QStringList terms;
  for (qsizetype i = 0; i < patterns.size(); ++i) terms << likeSql("search_name");
  return QStringLiteral("(") + terms.join(QStringLiteral(" AND ")) + QStringLiteral(") DESC, ");
}

}  // namespace morvia::db
