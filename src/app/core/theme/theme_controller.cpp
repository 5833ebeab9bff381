/*
 * Combines the user's mode with the desktop's brightness and applies the matching theme. Either
 * change signal leads to apply, which recomputes from the current state of both sources.
 */
#include "core/theme/theme_controller.h"

namespace morvia {

ThemeController::ThemeController(ThemeModeNotifier* mode, SystemColorScheme* system, QObject* parent)
    : QObject(parent), mode_(mode), system_(system) {
  if (mode_) connect(mode_, &NotifierBase::changed, this, [this] { apply(false); });
  if (system_) connect(system_, &SystemColorScheme::changed, this, [this] { apply(false); });
  // Forced, because applied_ starts as light and a first result of light would otherwise be
  // skipped as unchanged.
  apply(true);
}

Brightness ThemeController::resolve(ThemeMode mode, Brightness system) {
  switch (mode) {
    case ThemeMode::light: return Brightness::light;
    case ThemeMode::dark: return Brightness::dark;
    case ThemeMode::system: break;
  }
  return system;
}

void ThemeController::apply(bool force) {
  // A source that is null or already destroyed falls back to system mode or the desktop palette.
  const ThemeMode mode = mode_ ? mode_->mode() : ThemeMode::system;
  const Brightness system = system_ ? system_->brightness() : AppTheme::brightnessOf(desktopPalette());
  const Brightness next = resolve(mode, system);
  if (!force && next == applied_) return;
  applied_ = next;
  applyAppTheme(AppTheme::of(next));
  Q_EMIT themeApplied(next);
}

}  // namespace morvia
