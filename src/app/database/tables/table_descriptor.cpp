/*
 * Turns static table declarations into SQL text and checks column maps against them before a
 * write. A descriptor builds its column definitions once, in declaration order; the CREATE TABLE
 * and ADD COLUMN texts are both assembled from the same per-column declaration, so the two cannot
 * drift apart. The integrity check works on the declarations directly and collects every finding
 * rather than stopping at the first. The findings travel in a report, which becomes an exception
 * only when the caller asks for it.
 */
#include "database/tables/table_descriptor.h"

namespace morvia::db {

namespace {

QString latin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

QString quoted(std::string_view name) { return QLatin1Char('"') + latin1(name) + QLatin1Char('"'); }

QString quotedList(const KeyDecl& key) {
  QStringList names;
  for (std::size_t i = 0; i < key.size(); ++i) names << quoted(key.columns[i]);
  return names.join(QStringLiteral(", "));
}

}  // namespace

// Keeps a pointer to the declaration, not a copy, so the declaration must outlive this object.
ColumnDef::ColumnDef(const ColumnDecl& decl, QString tableName)
    : decl_(&decl), name_(latin1(decl.sqlName)), tableName_(std::move(tableName)) {}

QString ColumnDef::fieldName() const { return latin1(decl_->field); }

QString ColumnDef::sqlType() const { return latin1(sqlTypeOf(decl_->kind)); }

std::optional<QString> ColumnDef::defaultLiteral() const {
  if (!decl_->defaultValue.isSet()) return std::nullopt;
  // The db:: qualifier is needed: inside the class the plain name finds this member, which takes
  // no argument, and hides the namespace function.
  return db::defaultLiteral(decl_->defaultValue);
}

std::optional<QString> ColumnDef::constraint() const {
  // The boolean case is tested first, so a column yields one constraint at most. A boolean
  // "active" gives CHECK ("active" IN (0, 1)).
  if (decl_->kind == ColumnKind::Boolean) return QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoted(decl_->sqlName));
  if (!decl_->references.empty()) return QStringLiteral("REFERENCES %1 (id)").arg(latin1(decl_->references));
  return std::nullopt;
}

QString ColumnDef::declaration() const {
  QString out = quoted(decl_->sqlName) + QLatin1Char(' ') + sqlType();
  out += decl_->nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
  if (const auto literal = defaultLiteral()) out += QStringLiteral(" DEFAULT ") + *literal;
  if (const auto c = constraint()) out += QLatin1Char(' ') + *c;
  return out;
}

QString IntegrityReport::errorMessage() const {
  if (findings_.empty()) return {};
  QString out = QStringLiteral("Sorry, ") + dataText_ + QStringLiteral(" cannot be used for that because: \n");
  for (const IntegrityFinding& f : findings_) out += QStringLiteral("• ") + f.field + QStringLiteral(": ") + f.message + QLatin1Char('\n');
  return out;
}

void IntegrityReport::throwIfInvalid() const {
  if (!findings_.empty()) throw InvalidDataException(errorMessage());
}

TableDescriptor::TableDescriptor(const TableDecl& decl, const AppDatabaseBase* database, std::optional<QString> alias)
    : decl_(&decl), database_(database), alias_(std::move(alias)) {
  // Must be set before the loop below, because each column definition takes its own copy of this
  // name.
  aliasedName_ = alias_ ? *alias_ : latin1(decl.sqlName);
  columns_.reserve(decl.columns.size());
  for (const ColumnDecl& c : decl.columns) columns_.emplace_back(c, aliasedName_);
}

QString TableDescriptor::actualTableName() const { return latin1(decl_->sqlName); }

const ColumnDef* TableDescriptor::columnNamed(std::string_view sqlName) const {
  for (const ColumnDef& c : columns_)
    if (c.sqlName() == sqlName) return &c;
  return nullptr;
}

std::vector<const ColumnDef*> TableDescriptor::primaryKey() const {
  std::vector<const ColumnDef*> key;
  // A key name that matches no column leaves a nullptr in the result, so positions still line up
  // with the declared key.
  for (std::size_t i = 0; i < decl_->primaryKey.size(); ++i) key.push_back(columnNamed(decl_->primaryKey.columns[i]));
  return key;
}

std::vector<std::vector<const ColumnDef*>> TableDescriptor::uniqueKeys() const {
  std::vector<std::vector<const ColumnDef*>> keys;
  for (const KeyDecl& u : decl_->uniqueKeys) {
    // An entry with no columns stands for no key and is skipped, as it is in
    // createTableStatement().
    if (u.size() == 0) continue;
    std::vector<const ColumnDef*> key;
    for (std::size_t i = 0; i < u.size(); ++i) key.push_back(columnNamed(u.columns[i]));
    keys.push_back(std::move(key));
  }
  return keys;
}

QString TableDescriptor::createTableStatement() const {
  QStringList parts;
  for (const ColumnDef& c : columns_) parts << c.declaration();
  // Uses the SQL name even when an alias is set, since the alias belongs to statements that read
  // the table, not to the schema.
  QString out = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(decl_->sqlName) + QStringLiteral(" (");
  out += parts.join(QStringLiteral(", "));
  out += QStringLiteral(", PRIMARY KEY (") + quotedList(decl_->primaryKey) + QLatin1Char(')');
  for (const KeyDecl& u : decl_->uniqueKeys)
    if (u.size() > 0) out += QStringLiteral(", UNIQUE (") + quotedList(u) + QLatin1Char(')');
  out += QStringLiteral(");");
  return out;
}

QString TableDescriptor::addColumnStatement(const ColumnDef& column) const {
  return QStringLiteral("ALTER TABLE ") + quoted(decl_->sqlName) + QStringLiteral(" ADD COLUMN ") +
         column.declaration() + QLatin1Char(';');
}

std::vector<IntegrityFinding> TableDescriptor::integrityFindings(const ColumnMap& data, bool isInserting) const {
  std::vector<IntegrityFinding> findings;
  // Maps made by toColumns are in column order: when one walk over both consumes every
  // entry, a column the walk did not meet is absent and needs no search (the bulk
  // writes check every row). A map in another order is searched column by column.
  std::size_t next = 0;
  // With columns a, b, c, the map {a, c} advances next to 2, its size, so it is in order. The map
  // {c, a} stops at 1, because a was already passed when c matched, and falls back to searching. A
  // name the table lacks also stops the walk.
  for (const ColumnDecl& c : decl_->columns)
    if (next < data.size() && data[next].name == c.sqlName) ++next;
  const bool inColumnOrder = next == data.size();
  next = 0;
  for (const ColumnDecl& c : decl_->columns) {
    const SqlValue* value = nullptr;
    if (next < data.size() && data[next].name == c.sqlName) {
      value = &data[next++].value;
    } else if (!inColumnOrder) {
      value = data.find(c.sqlName);
    }
    // A null pointer means the column is absent; a stored NULL arrives as a valid pointer whose
    // value isNull(). The two lead to different findings.
    if (value) {
      if (value->isNull() && !c.nullable) findings.push_back({latin1(c.field), latin1(kNotNullableMessage)});
    } else if (isInserting && c.isRequired()) {
      findings.push_back({latin1(c.field), latin1(kRequiredMissingMessage)});
    }
  }
  return findings;
}

IntegrityReport TableDescriptor::validateColumns(const ColumnMap& data, const QString& dataText, bool isInserting) const {
  auto findings = integrityFindings(data, isInserting);
  if (findings.empty()) return {};
  return IntegrityReport(std::move(findings), dataText);
}

}  // namespace morvia::db
