#include "database/extensions/word_search.h"

#include "core/utils/search_text.h"

namespace morvia::db {

WordSearch::WordSearch(const QString& query) {
  for (const QString& word : searchWords(query)) patterns << QLatin1Char('%') + word + QLatin1Char('%');
}

QString WordSearch::filterSql() const {
  QString sql;
  for (qsizetype i = 0; i < patterns.size(); ++i) sql += QStringLiteral(" AND search_text LIKE ?");
  return sql;
}

QString WordSearch::orderSql() const {
  if (patterns.isEmpty()) return {};
  QStringList terms;
  for (qsizetype i = 0; i < patterns.size(); ++i) terms << QStringLiteral("search_name LIKE ?");
  return QStringLiteral("(") + terms.join(QStringLiteral(" AND ")) + QStringLiteral(") DESC, ");
}

}  // namespace morvia::db
