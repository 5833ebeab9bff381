#pragma once
// The word search shared by products and services: every folded word of the query
// must occur in `search_text`; rows whose `search_name` holds every word come first.
// Words are bound as LIKE patterns and not escaped, so "%" and "_" act as wildcards.
#include "database/worker/sqlite_connection.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia::db {

struct WordSearch {
  explicit WordSearch(const QString& query);

  bool hasWords() const { return !patterns.isEmpty(); }
  // " AND search_text LIKE ? ..." (empty without words).
  QString filterSql() const;
  // "(search_name LIKE ? AND ...) DESC, " (empty without words), before the name order.
  QString orderSql() const;
  // Binds the filter patterns from `index`; returns the next free index.
  int bindFilter(Statement& st, int index) const { return st.bindList(index, patterns); }
  int bindOrder(Statement& st, int index) const { return st.bindList(index, patterns); }

  QStringList patterns;  // "%word%" per word, in query order
};

}  // namespace morvia::db
