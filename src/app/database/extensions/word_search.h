#pragma once
// The word search shared by products and services: every folded word of the query
// must occur in `search_text`; rows whose `search_name` holds every word come first.
// Words are bound as LIKE patterns; with `LikeText::wildcards` they are not escaped, so
// "%" and "_" act as wildcards; with `LikeText::plain` they are escaped and match only
// themselves (what a cashier types or a scanner sends is text, never a pattern).
// Products can narrow the LIKE conditions through their trigram index first.
#include "database/worker/sqlite_connection.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia::db {

enum class LikeText { wildcards, plain };

struct WordSearch {
  explicit WordSearch(const QString& query, LikeText text = LikeText::wildcards);

  bool hasWords() const { return !patterns.isEmpty(); }
  // " AND search_text LIKE ? ..." (empty without words); `table` qualifies the column
  // ("products." in a join).
  QString filterSql(const QString& table = {}) const;
  // "(search_name LIKE ? AND ...) DESC, " (empty without words), before the name order.
  QString orderSql(const QString& table = {}) const;
  // "(search_name LIKE ? AND ...)": whether the name holds every word (bound like the
  // order's patterns); empty without words.
  QString nameHoldsAllSql(const QString& table = {}) const;
  // Binds the filter patterns from `index`; returns the next free index.
  int bindFilter(Statement& st, int index) const { return st.bindList(index, patterns); }
  int bindOrder(Statement& st, int index) const { return st.bindList(index, patterns); }

  // "<column> LIKE ?", with the escape clause for plain text.
  QString likeSql(const QString& column) const;
  // The condition for the products' trigram index: every trigram of every run of three or
  // more literal characters of the words (a wildcard ends a run), each a quoted term,
  // joined by AND; "" when no word has such a run. A row that holds every word holds
  // every one of these trigrams, so the index only narrows the rows, and the LIKE
  // conditions still decide: the rows are exactly those of the LIKE conditions alone.
  QString trigramMatch() const;

  QStringList words;     // the folded words, in query order
  QStringList patterns;  // "%word%" per word, in query order
  LikeText text = LikeText::wildcards;
};

}  // namespace morvia::db
