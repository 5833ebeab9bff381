#pragma once
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia {

// What a user's role lets them open. Keys are module keys ("catalog") or section keys
// ("catalog.products"), kept trimmed and lower-cased. An empty set means unrestricted:
// sessions without a module list (older servers, no session yet) see everything.
// A module granted without naming any of its sections grants all of them.
class ModulePermissions {
 public:
  // Trims and lower-cases every key and drops the empty ones.
  static ModulePermissions fromKeys(const QStringList& keys);
  static const ModulePermissions& unrestricted();

  bool isUnrestricted() const { return keys_.isEmpty(); }
  bool allowsModule(const QString& moduleKey) const;
  bool allowsSection(const QString& sectionKey) const;
  // A section check for keys with a point, a module check otherwise.
  bool allows(const QString& key) const;
  // The section keys of `moduleKey` named in the set.
  QSet<QString> markedSectionsOf(const QString& moduleKey) const;
  // The items whose permission key is allowed, in their order; the given list itself
  // when unrestricted, when it is empty or when none of its items is allowed (so a
  // module page never ends up with no section at all).
  template <class Section>
  QList<Section> filterSections(const QList<Section>& sections) const {
    if (isUnrestricted() || sections.isEmpty()) return sections;
    QList<Section> allowed;
    for (const auto& s : sections)
      if (allows(s.permissionKey)) allowed.append(s);
    return allowed.isEmpty() ? sections : allowed;
  }

  const QSet<QString>& keys() const { return keys_; }
  bool operator==(const ModulePermissions& other) const { return keys_ == other.keys_; }

 private:
  QSet<QString> keys_;
};

// The module part of a key: the text before the first point, or the whole key.
QString permissionModuleOf(const QString& key);
bool isSectionPermission(const QString& key);
// The module keys of `keys` plus those section keys whose module is also in `keys`;
// a section of a module that is not granted would be dead weight in a saved role.
QSet<QString> canonicalizePermissionKeys(const QSet<QString>& keys);

}  // namespace morvia
