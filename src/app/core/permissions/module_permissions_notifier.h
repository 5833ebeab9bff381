#pragma once
#include "core/permissions/module_permissions.h"
#include "core/providers/notifier.h"

#include <QtCore/QStringList>

#include <functional>

namespace morvia {

// The permissions of the current session, rebuilt whenever `source` (the session)
// announces a change. `moduleKeys` gives the session's module keys, empty without a
// session, which leaves the permissions unrestricted.
class ModulePermissionsNotifier : public Notifier<ModulePermissions> {
 public:
  ModulePermissionsNotifier(NotifierBase* source, std::function<QStringList()> moduleKeys, QObject* parent = nullptr);

 private:
  void recompute();
  std::function<QStringList()> moduleKeys_;
};

}  // namespace morvia
