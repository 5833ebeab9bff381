#pragma once
#include "database/tables/column_kind.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace morvia::db {

// The static description of one column, as schema_tables.h declares it.
struct ColumnDecl {
  std::string_view field;    // lowerCamelCase: record field, change-set entry, finding name
  std::string_view sqlName;  // snake_case
  ColumnKind kind;
  bool nullable;
  DefaultValue defaultValue;
  std::string_view references;  // parent table of a foreign key ("" when none); the key is its id

  // Not nullable and without default: an insert must give it.
  constexpr bool isRequired() const { return !nullable && !defaultValue.isSet(); }
};

// Up to three column names (SQL names); unused places are empty.
struct KeyDecl {
  std::array<std::string_view, 3> columns{};
  constexpr std::size_t size() const {
    std::size_t n = 0;
    while (n < columns.size() && !columns[n].empty()) ++n;
    return n;
  }
};

struct TableDecl {
  std::string_view sqlName;
  std::string_view recordName;     // "Product"
  std::string_view companionName;  // "ProductsCompanion"
  std::string_view descriptorName; // "ProductsTable"
  std::span<const ColumnDecl> columns;
  KeyDecl primaryKey;
  std::array<KeyDecl, 2> uniqueKeys;  // empty entries are unused
  bool hasRowid;                      // the change set's trailing `rowid` entry

  constexpr std::size_t uniqueKeyCount() const {
    std::size_t n = 0;
    for (const auto& k : uniqueKeys) n += k.size() > 0 ? 1 : 0;
    return n;
  }
};

namespace decl {

// Position of the column with this SQL name, or columns.size().
constexpr std::size_t indexOfSql(std::span<const ColumnDecl> columns, std::string_view sqlName) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].sqlName == sqlName) return i;
  return columns.size();
}

constexpr std::size_t indexOfField(std::span<const ColumnDecl> columns, std::string_view field) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return i;
  return columns.size();
}

// The SQL name is the field name with each capital turned into "_" and its lower case.
constexpr bool isSnakeOf(std::string_view field, std::string_view sqlName) {
  std::size_t j = 0;
  for (char c : field) {
    if (c >= 'A' && c <= 'Z') {
      if (j + 1 >= sqlName.size() || sqlName[j] != '_' || sqlName[j + 1] != static_cast<char>(c - 'A' + 'a'))
        return false;
      j += 2;
    } else {
      if (j >= sqlName.size() || sqlName[j] != c) return false;
      ++j;
    }
  }
  return j == sqlName.size();
}

// Everything the conventions fix about a declaration that the compiler can check.
constexpr bool isWellFormed(const TableDecl& t) {
  if (t.columns.empty() || t.primaryKey.size() == 0) return false;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const ColumnDecl& c = t.columns[i];
    if (!isSnakeOf(c.field, c.sqlName)) return false;
    if (!c.defaultValue.fits(c.kind)) return false;
    if (c.nullable && c.defaultValue.isSet()) return false;  // no nullable column has a default
    if (!c.references.empty() && (c.nullable || c.kind != ColumnKind::Text)) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (t.columns[j].sqlName == c.sqlName) return false;
  }
  for (std::size_t k = 0; k < t.primaryKey.size(); ++k)
    if (indexOfSql(t.columns, t.primaryKey.columns[k]) == t.columns.size()) return false;
  for (const KeyDecl& u : t.uniqueKeys)
    for (std::size_t k = 0; k < u.size(); ++k)
      if (indexOfSql(t.columns, u.columns[k]) == t.columns.size()) return false;
  return true;
}

}  // namespace decl
}  // namespace morvia::db
