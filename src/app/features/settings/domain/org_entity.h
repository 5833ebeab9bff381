#pragma once
#include <QtCore/QString>

namespace morvia {

// The organisation of the signed-in user, as the server keeps it.
struct OrgEntity {
  QString id;
  QString name;
  QString taxId;
  QString avatarPath;  // a media-service path; empty when there is none
  bool operator==(const OrgEntity&) const = default;
};

}  // namespace morvia
