#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia {

// The signed-in user of this terminal, kept across restarts in the preference store.
// A plain value: no equality of its own, so every new session counts as a change.
struct AuthSession {
  QString orgId;
  QString sessionToken;
  QString userId;
  QString name;
  QString email;
  QString role;
  QStringList storeIds;  // empty: every store of the organisation may be chosen
  QStringList modules;   // permission keys; empty: every module is allowed
};

}  // namespace morvia
