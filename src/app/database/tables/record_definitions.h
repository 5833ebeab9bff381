#pragma once
// The members of the row records, change sets and descriptors, written once as a macro
// over the shared templates of record_support.h. The tables are defined in a few
// translation units (records_*.cpp), half of the tables each, so that no one unit
// compiles all 26 at once; a table left out of every group fails to link.
#include "database/tables/record_support.h"

namespace morvia::db {

namespace detail {
// The data's text form is made only when there is something to report.
template <class Data>
IntegrityReport validate(const TableDescriptor& table, const Data& data, const ColumnMap& columns, bool isInserting) {
  auto findings = table.integrityFindings(columns, isInserting);
  if (findings.empty()) return {};
  return IntegrityReport(std::move(findings), data.toString());
}
}  // namespace detail

#define MORVIA_DB_DEFINE_TABLE(getter, Plural, Record, ...)                                                  \
  ColumnMap Plural##Companion::toColumns() const { return detail::companionToColumns(*this); }              \
  QString Plural##Companion::toString() const { return detail::companionToString(*this); }                  \
  std::size_t Plural##Companion::hashCode() const { return toColumns().hash(); }                            \
  bool operator==(const Plural##Companion& a, const Plural##Companion& b) {                                 \
    return &a == &b || a.toColumns() == b.toColumns();                                                      \
  }                                                                                                          \
  ColumnMap Record::toColumns() const { return detail::recordToColumns(*this); }                            \
  nlohmann::ordered_json Record::toJson() const { return detail::recordToJson(*this); }                     \
  QString Record::toString() const { return detail::recordToString(*this); }                                \
  std::size_t Record::hashCode() const { return detail::recordHash(*this); }                                \
  bool operator==(const Record& a, const Record& b) { return detail::recordEquals(a, b); }                  \
  Record Plural##Table::map(const RowReader& row, std::string_view prefix) const {                          \
    return detail::mapRecord<Record>(row, prefix);                                                          \
  }                                                                                                          \
  IntegrityReport Plural##Table::validateIntegrity(const Plural##Companion& data, bool isInserting) const { \
    return detail::validate(*this, data, data.toColumns(), isInserting);                                    \
  }                                                                                                          \
  IntegrityReport Plural##Table::validateIntegrity(const Record& data, bool isInserting) const {            \
    return detail::validate(*this, data, data.toColumns(), isInserting);                                    \
  }                                                                                                          \
  ColumnMap Plural##Table::columnsForWrite(const Plural##Companion& data, bool isInserting) const {         \
    ColumnMap columns = data.toColumns();                                                                   \
    detail::validate(*this, data, columns, isInserting).throwIfInvalid();                                   \
    return columns;                                                                                         \
  }                                                                                                          \
  ColumnMap Plural##Table::columnsForWrite(const Record& data, bool isInserting) const {                    \
    ColumnMap columns = data.toColumns();                                                                   \
    detail::validate(*this, data, columns, isInserting).throwIfInvalid();                                   \
    return columns;                                                                                         \
  }

}  // namespace morvia::db

// Defines one table given the first three entries of its line in MORVIA_DB_TABLES.
#define MORVIA_DB_DEFINE_RECORDS(getter, Plural, Record) \
  namespace morvia::db {                                 \
  MORVIA_DB_DEFINE_TABLE(getter, Plural, Record)         \
  }
