/*
 * Holds the session's permissions as observable state, rebuilding them from the key callback at
 * construction and on each change of the source.
 */
#include "core/permissions/module_permissions_notifier.h"

namespace morvia {

ModulePermissionsNotifier::ModulePermissionsNotifier(NotifierBase* source, std::function<QStringList()> moduleKeys,
                                                     QObject* parent)
    : Notifier<ModulePermissions>(ModulePermissions::unrestricted(), parent), moduleKeys_(std::move(moduleKeys)) {
  // Without a source, this first result is the only one computed.
  recompute();
  if (source) QObject::connect(source, &NotifierBase::changed, this, [this] { recompute(); });
}

void ModulePermissionsNotifier::recompute() {
  setState(ModulePermissions::fromKeys(moduleKeys_ ? moduleKeys_() : QStringList()));
}

}  // namespace morvia
