#pragma once
// The tax authority's table of document types, by code: it names referenced documents
// on tickets and in the invoice forms.
#include <QtCore/QString>

#include <optional>
#include <span>

namespace morvia {

struct SiiDocumentType {
  const char* code;
  const char* name;  // UTF-8
};

// The 37 rows in the authority's order.
std::span<const SiiDocumentType> siiDocumentTypes();
// The first row whose code is exactly `code`, or none.
std::optional<SiiDocumentType> siiDocumentTypeFor(const QString& code);
// Its name, or the code itself when the table has no such row.
QString siiDocumentTypeLabel(const QString& code);

}  // namespace morvia
