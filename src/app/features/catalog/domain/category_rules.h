#pragma once
// Pure rules of the category manager: the tree built from the server's flat list, the
// readable slug made from a name, and the order typed into the form.
#include "features/catalog/domain/catalog_records.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <variant>

namespace morvia {

// The roots with their subtrees. A category whose parent is not in the list is a root;
// categories whose parent chain loops reach no root and are left out. Siblings go by
// ascending sort order, then by name compared code unit by code unit.
QList<CategoryNode> buildCategoryTree(const QList<CategoryEntity>& categories);

// "Té Verde  Orgánico!" -> "te-verde-organico": lower case, Spanish accents dropped,
// anything but a-z, 0-9, blanks and hyphens removed, blanks to hyphens, hyphen runs to
// one, one hyphen dropped at each end.
QString categorySlug(const QString& text);

// The order typed into the category form: the integer of the trimmed text, 0 when it is
// not a number (an empty field included). A number that does not fit the server's 32-bit
// field is refused with the field's message instead of being wrapped or cut.
struct CategoryOrderRefused {
  QString message;
  friend bool operator==(const CategoryOrderRefused&, const CategoryOrderRefused&) = default;
};
std::variant<int, CategoryOrderRefused> categoryOrderFromText(const QString& text);

}  // namespace morvia
