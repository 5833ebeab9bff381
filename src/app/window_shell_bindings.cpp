#include "window_shell_bindings.h"

#include "core/widgets/app_footer.h"
#include "core/widgets/window_title_bar.h"
#include "features/home/presentation/widgets/app_status_icon.h"
#include "features/home/presentation/widgets/shell_placeholders.h"

namespace morvia {

void bindWindowShellParts(Scope& scope) {
  scope.overrideValue(windowBarPartsProvider,
                      std::make_shared<WindowBarParts>(WindowBarParts{
                          [](Scope& s, QWidget* parent) -> QWidget* { return new AppStatusIcon(s, parent); },
                          [](Scope&, QWidget* parent) -> QWidget* { return new NotificationBell(parent); },
                          [](Scope& s, QWidget* context) { UserPreferencesSheet::show(s, context); },
                      }));
  scope.overrideValue(devToolsPasswordPromptProvider,
                      std::make_shared<DevToolsPasswordPrompt>(
                          DevToolsPasswordPrompt{[](QWidget* context) { showDevToolsPasswordDialog(context); }}));
}

}  // namespace morvia
