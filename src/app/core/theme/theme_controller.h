#pragma once
// Applies the theme that the user's mode and the desktop's scheme call for to the
// whole application, and again whenever either changes.
#include "core/providers/scope.h"
#include "core/theme/app_theme.h"
#include "core/theme/system_color_scheme.h"
#include "core/theme/theme_provider.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

namespace morvia {

class ThemeController : public QObject {
  Q_OBJECT
 public:
  ThemeController(ThemeModeNotifier* mode, SystemColorScheme* system, QObject* parent = nullptr);

  static Brightness resolve(ThemeMode mode, Brightness system);
  Brightness brightness() const { return applied_; }

 Q_SIGNALS:
  void themeApplied(morvia::Brightness brightness);

 private:
  void apply(bool force);

  QPointer<ThemeModeNotifier> mode_;
  QPointer<SystemColorScheme> system_;
  Brightness applied_ = Brightness::light;
};

// The desktop's scheme, read over the session bus; the fallback is the palette the
// application had before any theme was applied.
inline const Provider<SystemColorScheme> systemColorSchemeProvider{
    [](Scope&) { return std::make_shared<SystemColorScheme>(QDBusConnection::sessionBus(), desktopPalette()); },
    "systemColorSchemeProvider"};

// Read once by the root view; from then on the application follows the mode.
inline const Provider<ThemeController> themeControllerProvider{
    [](Scope& scope) {
      return std::make_shared<ThemeController>(scope.read(themeModeProvider).get(),
                                               scope.read(systemColorSchemeProvider).get());
    },
    "themeControllerProvider"};

}  // namespace morvia
