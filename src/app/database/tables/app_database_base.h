#pragma once
// Only the list of tables (macros) and forward declarations: the descriptors, records
// and change sets themselves are in schema.h, which users of a table include.
#include "database/tables/schema_tables.h"

#include <memory>
#include <vector>

namespace morvia::db {

class TableDescriptor;
#define MORVIA_DB_FORWARD_DECL(getter, Plural, Record, ...) \
  class Plural##Table;                                        \
  struct Plural##Companion;                                   \
  struct Record;
MORVIA_DB_TABLES(MORVIA_DB_FORWARD_DECL)
#undef MORVIA_DB_FORWARD_DECL

// The registry of the database object: one descriptor per table, created without an
// alias on first use (thread-safe) and kept for the object's life, and the list of the
// 26 tables in creation order. AppDatabase derives from it and adds the connection,
// the worker and the data-access objects.
class AppDatabaseBase {
 public:
  AppDatabaseBase();
  virtual ~AppDatabaseBase();
  AppDatabaseBase(const AppDatabaseBase&) = delete;
  AppDatabaseBase& operator=(const AppDatabaseBase&) = delete;

#define MORVIA_DB_GETTER_DECL(getter, Plural, ...) const Plural##Table& getter() const;
  MORVIA_DB_TABLES(MORVIA_DB_GETTER_DECL)
#undef MORVIA_DB_GETTER_DECL

  // The 26 descriptors in creation order: products first, brands last. Schema
  // creation walks it; so does emptying every table.
  std::vector<const TableDescriptor*> allSchemaEntities() const;
  // The same list: the schema holds tables only (no index, trigger or view).
  std::vector<const TableDescriptor*> allTables() const;

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
};

}  // namespace morvia::db
