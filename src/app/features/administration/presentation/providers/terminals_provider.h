#pragma once
// The terminals of the session's organisation for the terminals page: empty without an
// organisation (no server call), asked again when the session changes or on reload.
// The page that shows them owns the notifier, so each visit asks the server anew.
#include "core/providers/scope.h"
#include "features/administration/domain/terminal_entity.h"
#include "features/device/presentation/providers/loaded_value_notifier.h"

#include <memory>

namespace morvia {

using TerminalsNotifier = LoadedValueNotifier<QList<TerminalEntity>>;

std::shared_ptr<TerminalsNotifier> makeTerminalsNotifier(Scope& scope);

}  // namespace morvia
