/*
 * Creates the table descriptors on demand from the one table list, which is expanded into a
 * guarded slot per table, the getter that fills it, and the ordered list. Asking for that list
 * calls the getters in turn, so it also creates the descriptors still missing.
 */
#include "database/tables/app_database_base.h"

#include "database/tables/schema.h"

#include <mutex>

namespace morvia::db {

struct AppDatabaseBase::Tables {
#define MORVIA_DB_SLOT(getter, Plural, ...)  \
  std::once_flag getter##Once;               \
  std::unique_ptr<Plural##Table> getter;
  MORVIA_DB_TABLES(MORVIA_DB_SLOT)
#undef MORVIA_DB_SLOT
};

AppDatabaseBase::AppDatabaseBase() : tables_(std::make_unique<Tables>()) {}
// Defaulted here, where Tables is complete, because unique_ptr cannot delete an incomplete type.
AppDatabaseBase::~AppDatabaseBase() = default;

// If a descriptor's constructor throws, call_once leaves the flag unset and the next call tries
// again.
#define MORVIA_DB_GETTER_DEF(getter, Plural, ...)                                                       \
  const Plural##Table& AppDatabaseBase::getter() const {                                               \
    std::call_once(tables_->getter##Once, [this] { tables_->getter = std::make_unique<Plural##Table>(this); }); \
    return *tables_->getter;                                                                           \
  }
MORVIA_DB_TABLES(MORVIA_DB_GETTER_DEF)
#undef MORVIA_DB_GETTER_DEF

std::vector<const TableDescriptor*> AppDatabaseBase::allSchemaEntities() const {
  return {
#define MORVIA_DB_ENTRY(getter, ...) &getter(),
      MORVIA_DB_TABLES(MORVIA_DB_ENTRY)
#undef MORVIA_DB_ENTRY
  };
}

std::vector<const TableDescriptor*> AppDatabaseBase::allTables() const { return allSchemaEntities(); }

}  // namespace morvia::db
