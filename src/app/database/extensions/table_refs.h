#pragma once
// One descriptor of each table for the code that runs on the database worker (the
// data-access cores and the schema set-up). Descriptors are immutable, so the worker
// reads them without locks; the database object hands out its own for the UI side.
#include "database/tables/schema.h"

#include <string_view>
#include <vector>

namespace morvia::db::tables {

#define MORVIA_DB_STATIC_DESCRIPTOR(getter, Plural, ...) \
  inline const Plural##Table& getter() {                 \
    static const Plural##Table descriptor;               \
    return descriptor;                                   \
  }
MORVIA_DB_TABLES(MORVIA_DB_STATIC_DESCRIPTOR)
#undef MORVIA_DB_STATIC_DESCRIPTOR

// The 26 tables in creation order.
const std::vector<const TableDescriptor*>& inCreationOrder();
// The table with that SQL name, or nullptr.
const TableDescriptor* named(std::string_view sqlName);

}  // namespace morvia::db::tables
