#pragma once
// A user of the organisation as the server lists it.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia {

struct UserEntity {
  QString id;
  QString name;
  QString email;
  QString roleId;
  QString roleName;
  bool active = true;
  QStringList storeIds;
  bool operator==(const UserEntity&) const = default;
};

}  // namespace morvia
