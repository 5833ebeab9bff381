#include "database/worker/column_writes.h"

#include <sqlite3.h>

#include <QtCore/QString>

#include <string>
#include <vector>
#include <unordered_map>

namespace morvia::db {

namespace {

void appendQuoted(std::string& sql, std::string_view name) {
  sql += '"';
  sql += name;
  sql += '"';
}

std::string insertHead(std::string_view table, const ColumnMap& values, OnConflict onConflict) {
  std::string sql = onConflict == OnConflict::Ignore ? "INSERT OR IGNORE INTO " : "INSERT INTO ";
  appendQuoted(sql, table);
  if (values.isEmpty()) return sql + " DEFAULT VALUES";
  sql += " (";
  bool first = true;
  for (const auto& e : values) {
    if (!first) sql += ", ";
    first = false;
    appendQuoted(sql, e.name);
  }
  sql += ") VALUES (";
  for (std::size_t i = 0; i < values.size(); ++i) sql += i == 0 ? "?" : ", ?";
  sql += ')';
  return sql;
}

// The statement text of a write depends only on its table, its kind and which columns
// are present; column names are the schema's static strings, so their addresses make
// a cheap key. Each worker thread keeps its own texts.
template <class Build>
const std::string& cachedText(char kind, std::string_view table, const ColumnMap& values, std::string_view extra,
                              Build build) {
  thread_local std::unordered_map<std::string, std::string> texts;
  std::string key;
  key.reserve(2 + (values.size() + 2) * sizeof(const char*) + extra.size());
  key += kind;
  const char* t = table.data();
  key.append(reinterpret_cast<const char*>(&t), sizeof t);
  for (const auto& e : values) {
    const char* n = e.name.data();
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
  }
  key += extra;
  auto it = texts.find(key);
  if (it == texts.end()) it = texts.emplace(std::move(key), build()).first;
  return it->second;
}

// Writes the text as UTF-8 from `out` on and returns the end. Every unit that is not
// part of a valid surrogate pair becomes "?", the same bytes QString::toUtf8 gives, so
// what is stored does not depend on which path bound it.
char* appendUtf8(char* out, const QString& text) {
  const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* const end = in + text.size();
  auto put = [&out](unsigned v) { *out++ = static_cast<char>(v); };
  while (in != end) {
    const char32_t u = *in++;
    if (u < 0x80) {
      put(u);
    } else if (u < 0x800) {
      put(0xC0 | (u >> 6));
      put(0x80 | (u & 0x3F));
    } else if (u < 0xD800 || u > 0xDFFF) {
      put(0xE0 | (u >> 12));
      put(0x80 | ((u >> 6) & 0x3F));
      put(0x80 | (u & 0x3F));
    } else if (u < 0xDC00 && in != end && *in >= 0xDC00 && *in <= 0xDFFF) {
      const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (*in++ - 0xDC00);
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put('?');
    }
  }
  return out;
}

// Texts are bound from one UTF-8 buffer that `utf8` holds until the statement has run,
// sized once for the whole row, so SQLite need not copy each text again and a row costs
// one allocation instead of one per text (the bulk writes bind millions of them).
void bindValues(Statement& st, const ColumnMap& values, std::string& utf8) {
  std::size_t room = 0;  // at most three bytes per UTF-16 unit
  for (const auto& e : values)
    if (e.value.type() == SqlValue::Type::Text) room += 3 * static_cast<std::size_t>(e.value.text().size());
  utf8.resize(room);
  char* out = utf8.data();
  int i = 0;
  for (const auto& e : values) {
    ++i;
    if (e.value.type() == SqlValue::Type::Text) {
      char* const start = out;
      out = appendUtf8(out, e.value.text());
      const int rc = sqlite3_bind_text(st.handle(), i, start, static_cast<int>(out - start), SQLITE_STATIC);
      if (rc != SQLITE_OK) st.bind(i, e.value);  // reports the error as any bind does
    } else {
      st.bind(i, e.value);
    }
  }
}

}  // namespace

std::int64_t insertColumns(SqliteConnection& c, std::string_view table, const ColumnMap& values,
                           OnConflict onConflict) {
  const std::string& sql = cachedText(onConflict == OnConflict::Ignore ? 'I' : 'i', table, values, {},
                                      [&] { return insertHead(table, values, onConflict); });
  std::string utf8;
  Statement st = c.prepare(sql);
  bindValues(st, values, utf8);
  return st.run();
}

std::int64_t upsertColumns(SqliteConnection& c, std::string_view table, const ColumnMap& values,
                           std::initializer_list<std::string_view> conflictKey) {
  std::string keyText;
  for (auto k : conflictKey) keyText.append(k).append(1, ',');
  const std::string& sql = cachedText('u', table, values, keyText, [&] {
    std::string text = insertHead(table, values, OnConflict::Fail);
    text += " ON CONFLICT (";
    bool first = true;
    for (auto k : conflictKey) {
      if (!first) text += ", ";
      first = false;
      appendQuoted(text, k);
    }
    text += ") DO ";
    std::string sets;
    for (const auto& e : values) {
      bool isKey = false;
      for (auto k : conflictKey) isKey = isKey || k == e.name;
      if (isKey) continue;
      if (!sets.empty()) sets += ", ";
      appendQuoted(sets, e.name);
      sets += " = excluded.";
      appendQuoted(sets, e.name);
    }
    text += sets.empty() ? "NOTHING" : "UPDATE SET " + sets;
    return text;
  });
  std::string utf8;
  Statement st = c.prepare(sql);
  bindValues(st, values, utf8);
  return st.run();
}

std::int64_t updateColumns(SqliteConnection& c, std::string_view table, const ColumnMap& values,
                           std::string_view keyColumn, const SqlValue& key) {
  if (values.isEmpty()) return 0;
  const std::string& sql = cachedText('U', table, values, keyColumn, [&] {
    std::string text = "UPDATE ";
    appendQuoted(text, table);
    text += " SET ";
    bool first = true;
    for (const auto& e : values) {
      if (!first) text += ", ";
      first = false;
      appendQuoted(text, e.name);
      text += " = ?";
    }
    text += " WHERE ";
    appendQuoted(text, keyColumn);
    text += " = ?";
    return text;
  });
  std::string utf8;
  Statement st = c.prepare(sql);
  bindValues(st, values, utf8);
  st.bind(static_cast<int>(values.size()) + 1, key);
  return st.run();
}

}  // namespace morvia::db
