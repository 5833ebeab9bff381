#pragma once
// The typed layer between SQL and C++ values for the terminal's SQLite file: for each
// of the 26 tables (schema_tables.h) a row record, a change set and a descriptor.
// Qt Core and the SQLite C API only; everything lives in morvia::db.
//
// Usage, for the database object and the data-access objects:
//
//   AppDatabase db;                          // derives from AppDatabaseBase (app_database_base.h)
//   for (const TableDescriptor* t : db.allSchemaEntities())   // creation order
//     exec(t->createTableStatement());       // CREATE TABLE IF NOT EXISTS "products" (...);
//   exec(db.products().addColumnStatement(*db.products().columnNamed("sale_type")));
//
//   // change set: each entry absent, present-null or present-value (Value<T>)
//   ProductsCompanion c{.id = id, .orgId = org, .sku = sku, .name = name,
//                       .barcode = std::nullopt,           // present null
//                       .unitPriceCents = 129000, .createdAt = now, .updatedAt = now};
//   c = c.copyWith(folded(name), searchText);              // products, services, brands
//   auto shift = LocalShiftsCompanion::insert(id, store, device, cashier, now,
//                                             {.cashierName = name});  // other entries optional
//
//   // before every write (nothing is sent to SQLite when it throws InvalidDataException):
//   const ColumnMap columns = db.products().columnsForWrite(c, /*isInserting=*/true);
//   for (const auto& [name, value] : columns) ...          // present entries, column order
//     bindSqlValue(stmt, ++i, value);                      // booleans 1/0, date-times seconds
//   db.products().validateIntegrity(c, true).findings();   // the same check, as a report
//
//   // reading: by column name, never by position
//   StatementRowReader row(stmt);
//   while (sqlite3_step(stmt) == SQLITE_ROW) list.push_back(db.products().map(row));
//   db.products().map(row, "p");             // joins: columns selected as "p.id", "p.org_id", ...
//   auto excluded = db.appStatus().createAlias("excluded");  // upserts
//   excluded.status().tableName() == "excluded"
//
//   // row records: value equality over all fields, hash, toString, toJson, toColumns
//   // (a null nullable field is left out of toColumns), toCompanion(nullToAbsent)

#include "database/tables/column_kind.h"
#include "database/tables/row_reader.h"
#include "database/tables/schema_decl.h"
#include "database/tables/schema_tables.h"
#include "database/tables/sql_value.h"
#include "database/tables/table_descriptor.h"
#include "database/tables/value.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace morvia::db {

// The C++ type of a row record's field: the kind's type, optional when nullable.
template <ColumnKind K, bool Nullable>
using FieldType = std::conditional_t<Nullable, std::optional<typename KindTraits<K>::Type>, typename KindTraits<K>::Type>;

template <ColumnKind K>
using EntryType = Value<typename KindTraits<K>::Type>;

// Marks the insert constructor called with its required columns only.
struct NoOtherEntries {};

namespace detail {
template <class T>
Value<T> toValue(const T& v, bool) { return Value<T>(v); }
template <class T>
Value<T> toValue(const std::optional<T>& v, bool nullToAbsent) {
  if (!v && nullToAbsent) return Value<T>();
  return Value<T>(v);
}
}  // namespace detail

}  // namespace morvia::db

// ---- generation helpers (internal) -------------------------------------------------
#define MORVIA_DB_IGNORE(...)
#define MORVIA_DB_UNPAREN(...) __VA_ARGS__

#define MORVIA_DB_NULLABLE_Req false
#define MORVIA_DB_NULLABLE_Opt true
#define MORVIA_DB_NULLABLE_Def(v) false
#define MORVIA_DB_DEFAULT_Req ::morvia::db::DefaultValue{}
#define MORVIA_DB_DEFAULT_Opt ::morvia::db::DefaultValue{}
#define MORVIA_DB_DEFAULT_Def(v) ::morvia::db::DefaultValue::of(v)

#define MORVIA_DB_COLUMN_DECL(field, sql, kind, presence, ref)                                          \
  ::morvia::db::ColumnDecl{#field, sql, ::morvia::db::ColumnKind::kind, MORVIA_DB_NULLABLE_##presence, \
                           MORVIA_DB_DEFAULT_##presence, ref},
#define MORVIA_DB_RECORD_FIELD(field, sql, kind, presence, ref) \
  ::morvia::db::FieldType<::morvia::db::ColumnKind::kind, MORVIA_DB_NULLABLE_##presence> field{};
#define MORVIA_DB_COMPANION_ENTRY(field, sql, kind, presence, ref) \
  ::morvia::db::EntryType<::morvia::db::ColumnKind::kind> field{};
#define MORVIA_DB_VISIT(field, sql, kind, presence, ref) f(self.field);
#define MORVIA_DB_VISIT_PAIR(field, sql, kind, presence, ref) f(a.field, b.field);
#define MORVIA_DB_TO_COMPANION(field, sql, kind, presence, ref) \
  c.field = ::morvia::db::detail::toValue(field, nullToAbsent);

#define MORVIA_DB_ROWID_WithRowid ::morvia::db::Value<qint64> rowid{};
#define MORVIA_DB_ROWID_NoRowid
#define MORVIA_DB_HAS_ROWID_WithRowid true
#define MORVIA_DB_HAS_ROWID_NoRowid false

// insert(required columns..., every other entry in `others`)
#define MORVIA_DB_INSERT_PARAM_Req(kind, field) ::morvia::db::KindTraits<::morvia::db::ColumnKind::kind>::Type field,
#define MORVIA_DB_INSERT_PARAM_Opt(kind, field)
#define MORVIA_DB_INSERT_PARAM_Def(v) MORVIA_DB_IGNORE
#define MORVIA_DB_INSERT_SET_Req(field) c.field = std::move(field);
#define MORVIA_DB_INSERT_SET_Opt(field)
#define MORVIA_DB_INSERT_SET_Def(v) MORVIA_DB_IGNORE
#define MORVIA_DB_INSERT_ARG_Req(field) std::move(field),
#define MORVIA_DB_INSERT_ARG_Opt(field)
#define MORVIA_DB_INSERT_ARG_Def(v) MORVIA_DB_IGNORE
#define MORVIA_DB_INSERT_PARAM(field, sql, kind, presence, ref) MORVIA_DB_INSERT_PARAM_##presence(kind, field)
#define MORVIA_DB_INSERT_SET(field, sql, kind, presence, ref) MORVIA_DB_INSERT_SET_##presence(field)
#define MORVIA_DB_INSERT_ARG(field, sql, kind, presence, ref) MORVIA_DB_INSERT_ARG_##presence(field)
#define MORVIA_DB_INSERT_NoInsert(Companion, COLUMNS)
#define MORVIA_DB_INSERT_WithInsert(Companion, COLUMNS)                                    \
  /* Every required column as an argument; any other entry may be given in `others`. */   \
  static Companion insert(COLUMNS(MORVIA_DB_INSERT_PARAM) Companion others) {             \
    Companion c = std::move(others);                                                      \
    COLUMNS(MORVIA_DB_INSERT_SET)                                                         \
    c.rowid = {};                                                                         \
    return c;                                                                             \
  }                                                                                       \
  static Companion insert(COLUMNS(MORVIA_DB_INSERT_PARAM)::morvia::db::NoOtherEntries = {}) { \
    return insert(COLUMNS(MORVIA_DB_INSERT_ARG) Companion());                             \
  }

// copyWith: each given (present) value replaces the old one; the copy's rowid is absent.
#define MORVIA_DB_COPY_NoCopy(Companion)
#define MORVIA_DB_COPY_CopySearchName(Companion)                           \
  Companion copyWith(::morvia::db::Value<QString> searchName = {}) const { \
    Companion c = *this;                                                   \
    if (searchName.isPresent()) c.searchName = std::move(searchName);      \
    c.rowid = {};                                                          \
    return c;                                                              \
  }
#define MORVIA_DB_COPY_CopySearchNameText(Companion)                                   \
  Companion copyWith(::morvia::db::Value<QString> searchName = {},                     \
                     ::morvia::db::Value<QString> searchText = {}) const {             \
    Companion c = *this;                                                               \
    if (searchName.isPresent()) c.searchName = std::move(searchName);                  \
    if (searchText.isPresent()) c.searchText = std::move(searchText);                  \
    c.rowid = {};                                                                      \
    return c;                                                                          \
  }

#define MORVIA_DB_DECLARE_TABLE(getter, Plural, Record, sql, COLUMNS, pk, uks, rowid, insert, copy)              \
  namespace detail {                                                                                            \
  inline constexpr ColumnDecl Plural##_columns[] = {COLUMNS(MORVIA_DB_COLUMN_DECL)};                            \
  inline constexpr TableDecl Plural##_decl{sql,                                                                 \
                                           #Record,                                                             \
                                           #Plural "Companion",                                                 \
                                           #Plural "Table",                                                     \
                                           Plural##_columns,                                                    \
                                           KeyDecl{{MORVIA_DB_UNPAREN pk}},                                     \
                                           std::array<KeyDecl, 2>{MORVIA_DB_UNPAREN uks},                       \
                                           MORVIA_DB_HAS_ROWID_##rowid};                                        \
  static_assert(decl::isWellFormed(Plural##_decl), "malformed declaration of " sql);                           \
  }                                                                                                             \
                                                                                                                \
  /* The change set: one Value per column, in column order (then rowid, never written). */                     \
  struct Plural##Companion {                                                                                    \
    COLUMNS(MORVIA_DB_COMPANION_ENTRY)                                                                          \
    MORVIA_DB_ROWID_##rowid                                                                                     \
                                                                                                                \
    static constexpr std::string_view kTypeName = #Plural "Companion";                                          \
    static constexpr bool kHasRowid = MORVIA_DB_HAS_ROWID_##rowid;                                              \
    static const TableDecl& tableDecl() { return detail::Plural##_decl; }                                       \
    /* The present entries by SQL name, in column order; a present null is NULL. */                            \
    ColumnMap toColumns() const;                                                                                \
    /* Plural##Companion(id: Value(x), name: Value.absent(), ..., rowid: Value.absent()) */                    \
    QString toString() const;                                                                                   \
    std::size_t hashCode() const;                                                                               \
    /* Equal when the column maps are equal. */                                                                 \
    friend bool operator==(const Plural##Companion& a, const Plural##Companion& b);                             \
    template <class Self, class F>                                                                              \
    static void visitEntries(Self& self, F&& f) {                                                               \
      COLUMNS(MORVIA_DB_VISIT)                                                                                  \
    }                                                                                                           \
    MORVIA_DB_INSERT_##insert(Plural##Companion, COLUMNS) MORVIA_DB_COPY_##copy(Plural##Companion)              \
  };                                                                                                            \
                                                                                                                \
  /* The row record: one field per column, optional where the column is nullable. */                           \
  struct Record {                                                                                               \
    COLUMNS(MORVIA_DB_RECORD_FIELD)                                                                             \
                                                                                                                \
    static constexpr std::string_view kTypeName = #Record;                                                      \
    static const TableDecl& tableDecl() { return detail::Plural##_decl; }                                       \
    /* Every NOT NULL column, and each nullable column whose value is not null. */                              \
    ColumnMap toColumns() const;                                                                                \
    /* One member per column keyed by field name; date-times as epoch milliseconds. */                          \
    nlohmann::ordered_json toJson() const;                                                                      \
    /* Record(field: value, ...) */                                                                             \
    QString toString() const;                                                                                   \
    std::size_t hashCode() const;                                                                               \
    Plural##Companion toCompanion(bool nullToAbsent) const {                                                    \
      Plural##Companion c;                                                                                      \
      COLUMNS(MORVIA_DB_TO_COMPANION)                                                                           \
      return c;                                                                                                 \
    }                                                                                                           \
    /* Every field equal in column order (reals numerically, date-times by instant and zone). */               \
    friend bool operator==(const Record& a, const Record& b);                                                   \
    template <class Self, class F>                                                                              \
    static void visitFields(Self& self, F&& f) {                                                                \
      COLUMNS(MORVIA_DB_VISIT)                                                                                  \
    }                                                                                                           \
    template <class F>                                                                                          \
    static void visitFieldPairs(const Record& a, const Record& b, F&& f) {                                      \
      COLUMNS(MORVIA_DB_VISIT_PAIR)                                                                             \
    }                                                                                                           \
  };                                                                                                            \
  inline std::size_t qHash(const Record& r, std::size_t seed = 0) { return r.hashCode() ^ seed; }               \
  inline std::size_t qHash(const Plural##Companion& c, std::size_t seed = 0) { return c.hashCode() ^ seed; }    \
                                                                                                                \
  /* The descriptor: schema of the table and reading of its rows. */                                            \
  class Plural##Table final : public TableDescriptor {                                                          \
   public:                                                                                                      \
    using RowRecord = Record;                                                                                   \
    using ChangeSet = Plural##Companion;                                                                        \
    static constexpr std::span<const ColumnDecl> kColumns = detail::Plural##_columns;                          \
    explicit Plural##Table(const AppDatabaseBase* database = nullptr, std::optional<QString> alias = {})        \
        : TableDescriptor(detail::Plural##_decl, database, std::move(alias)) {}                                 \
    COLUMNS(MORVIA_DB_COLUMN_GETTER)                                                                            \
    /* Reads a row by SQL names (or "<prefix>.<sql name>"); throws RowReadError. */                             \
    Record map(const RowReader& row, std::string_view prefix = {}) const;                                       \
    /* map as a value; it keeps its own copy of the descriptor. */                                             \
    std::function<Record(const RowReader&)> mapper(std::string prefix = {}) const {                             \
      return [self = *this, prefix = std::move(prefix)](const RowReader& row) { return self.map(row, prefix); };\
    }                                                                                                           \
    /* The same table on the same database under another name ("excluded" in upserts). */                     \
    Plural##Table createAlias(const QString& alias) const { return Plural##Table(database(), alias); }          \
    IntegrityReport validateIntegrity(const Plural##Companion& data, bool isInserting = false) const;           \
    IntegrityReport validateIntegrity(const Record& data, bool isInserting = false) const;                      \
    /* The column map to bind, after the integrity check (InvalidDataException when it */                       \
    /* fails): one conversion of the data for both.                                     */                      \
    ColumnMap columnsForWrite(const Plural##Companion& data, bool isInserting) const;                           \
    ColumnMap columnsForWrite(const Record& data, bool isInserting) const;                                      \
  };

#define MORVIA_DB_COLUMN_GETTER(field, sql, kind, presence, ref)                                       \
  const ColumnDef& field() const {                                                                     \
    static constexpr std::size_t index = decl::indexOfSql(kColumns, sql);       \
    return columns()[index];                                                                           \
  }

namespace morvia::db {
MORVIA_DB_TABLES(MORVIA_DB_DECLARE_TABLE)
}  // namespace morvia::db

#define MORVIA_DB_STD_HASH(getter, Plural, Record, ...)                                                         \
  template <>                                                                                                   \
  struct hash<::morvia::db::Record> {                                                                           \
    std::size_t operator()(const ::morvia::db::Record& r) const noexcept { return r.hashCode(); }              \
  };                                                                                                            \
  template <>                                                                                                   \
  struct hash<::morvia::db::Plural##Companion> {                                                                \
    std::size_t operator()(const ::morvia::db::Plural##Companion& c) const noexcept { return c.hashCode(); }   \
  };
namespace std {
MORVIA_DB_TABLES(MORVIA_DB_STD_HASH)
}  // namespace std
