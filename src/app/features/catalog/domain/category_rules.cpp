/*
 * Builds a sorted tree from a flat category list, reduces a name to a slug of a-z, digits and
 * hyphens, and reads a typed order as a 32-bit integer. The three public functions keep no
 * changing state and do not call one another. The tree is built by list position: ids are mapped
 * to positions, children are gathered under the position of their parent, and assemble then copies
 * nodes from the roots down.
 */
#include "features/catalog/domain/category_rules.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <limits>

namespace morvia {

namespace {

bool siblingBefore(const CategoryNode& a, const CategoryNode& b) {
  if (a.category.sortOrder != b.category.sortOrder) return a.category.sortOrder < b.category.sortOrder;
  return a.category.name < b.category.name;  // QString compares UTF-16 code units
}

// Moves the collected children of `index` under its node, depth first, sorting each level.
CategoryNode assemble(qsizetype index, const QList<CategoryEntity>& categories,
                      const QHash<qsizetype, QList<qsizetype>>& childrenOf) {
  CategoryNode node{categories[index], {}};
  // value() gives an empty list for a category without children, which ends the recursion there.
  // Subtrees are complete before the sort below moves them.
  for (qsizetype child : childrenOf.value(index)) node.children.append(assemble(child, categories, childrenOf));
  std::sort(node.children.begin(), node.children.end(), siblingBefore);
  return node;
}

}  // namespace

QList<CategoryNode> buildCategoryTree(const QList<CategoryEntity>& categories) {
  // The node of an id is the last category listed with it, as a map keeps the last write.
  QHash<QString, qsizetype> nodeOf;
  // This pass finishes before parents are looked up, so a child listed ahead of its parent still
  // finds it.
  for (qsizetype i = 0; i < categories.size(); ++i) nodeOf.insert(categories[i].id, i);
  QHash<qsizetype, QList<qsizetype>> childrenOf;
  QList<qsizetype> roots;
  for (qsizetype i = 0; i < categories.size(); ++i) {
    const qsizetype node = nodeOf.value(categories[i].id);
    const auto& parentId = categories[i].parentId;
    if (parentId && nodeOf.contains(*parentId)) childrenOf[nodeOf.value(*parentId)].append(node);
    else roots.append(node);
  }
  QList<CategoryNode> tree;
  tree.reserve(roots.size());
  for (qsizetype root : roots) tree.append(assemble(root, categories, childrenOf));
  std::sort(tree.begin(), tree.end(), siblingBefore);
  return tree;
}

QString categorySlug(const QString& text) {
  static const QHash<QChar, QChar> plain{
      {u'á', u'a'}, {u'à', u'a'}, {u'ä', u'a'}, {u'â', u'a'}, {u'é', u'e'}, {u'è', u'e'}, {u'ë', u'e'},
      {u'ê', u'e'}, {u'í', u'i'}, {u'ì', u'i'}, {u'ï', u'i'}, {u'î', u'i'}, {u'ó', u'o'}, {u'ò', u'o'},
      {u'ö', u'o'}, {u'ô', u'o'}, {u'ú', u'u'}, {u'ù', u'u'}, {u'ü', u'u'}, {u'û', u'u'}, {u'ñ', u'n'}};
  QString slug;
  slug.reserve(text.size());
  bool pendingBlank = false;
  for (QChar c : text.toLower()) {
    c = plain.value(c, c);
    if (c.isSpace()) {
      pendingBlank = true;
      continue;
    }
    const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    // A dropped character leaves pendingBlank set, so the blanks on both sides of it count as one
    // run: "a & b" gives "a-b".
    if (!kept) continue;
    // A run of blanks becomes one hyphen, and a hyphen next to a hyphen joins it.
    if (pendingBlank && !slug.endsWith(u'-')) slug.append(u'-');
    pendingBlank = false;
    if (c == u'-' && slug.endsWith(u'-')) continue;
    slug.append(c);
  }
  if (pendingBlank && !slug.endsWith(u'-')) slug.append(u'-');
  // Hyphen runs are already single, so one removal at each end is enough: " a " is "-a-" at this
  // point and ends as "a".
  if (slug.startsWith(u'-')) slug.remove(0, 1);
  if (slug.endsWith(u'-')) slug.chop(1);
  return slug;
}

std::variant<int, CategoryOrderRefused> categoryOrderFromText(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  // ok is false both for text that is no integer and for an integer past 64 bits; the pattern
  // below tells them apart. "12.5" gives 0, while a row of twenty nines is refused as too large.
  const qlonglong value = trimmed.toLongLong(&ok);
  if (!ok) {
    // Digits beyond 64 bits are still a number that does not fit.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(trimmed).hasMatch()) return 0;
    return CategoryOrderRefused{trimmed.startsWith(u'-') ? QStringLiteral("El orden es demasiado pequeño.")
                                                          : QStringLiteral("El orden es demasiado grande.")};
  }
  // Compared as 64 bits before the cast: 3000000000 parses but is above the int maximum of
  // 2147483647, so it is refused here.
  if (value > std::numeric_limits<int>::max()) return CategoryOrderRefused{QStringLiteral("El orden es demasiado grande.")};
  if (value < std::numeric_limits<int>::min()) return CategoryOrderRefused{QStringLiteral("El orden es demasiado pequeño.")};
  return static_cast<int>(value);
}

}  // namespace morvia
