/*
 * Expands the schema's table macro into one shared list of descriptors, built on first use, and
 * finds a table by scanning it for an exact name match.
 */
#include "database/extensions/table_refs.h"

namespace morvia::db::tables {

const std::vector<const TableDescriptor*>& inCreationOrder() {
#define MORVIA_DB_LIST_DESCRIPTOR(getter, ...) &getter(),
  static const std::vector<const TableDescriptor*> all{MORVIA_DB_TABLES(MORVIA_DB_LIST_DESCRIPTOR)};
#undef MORVIA_DB_LIST_DESCRIPTOR
  return all;
}

const TableDescriptor* named(std::string_view sqlName) {
  for (const TableDescriptor* t : inCreationOrder())
    if (t->tableDecl().sqlName == sqlName) return t;
  return nullptr;
}

}  // namespace morvia::db::tables
