#pragma once
// The user's theme mode (system, light or dark), kept in the preference store.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia::platform {
class PreferencesService;
}

namespace morvia {

enum class ThemeMode { system, light, dark };

// "system", "light", "dark".
QString themeModeName(ThemeMode mode);
// The mode whose name equals the text exactly; anything else is none.
std::optional<ThemeMode> themeModeFromName(const QString& text);

class ThemeModeLocalDatasource {
 public:
  static constexpr const char* kKey = "theme_mode";

  explicit ThemeModeLocalDatasource(platform::PreferencesService* preferences);

  // The stored mode; a missing key, an unknown text or an unreadable store give system.
  [[nodiscard]] Future<ThemeMode> load() const;
  // Writes the mode's name; fails with the store's error.
  [[nodiscard]] Future<void> save(ThemeMode mode) const;

 private:
  QPointer<platform::PreferencesService> preferences_;
};

// Starts as system and loads the stored mode at once; until the read completes the
// application follows the system. A mode chosen before the read completes wins over it.
class ThemeModeNotifier : public Notifier<ThemeMode> {
  Q_OBJECT
 public:
  explicit ThemeModeNotifier(std::shared_ptr<ThemeModeLocalDatasource> datasource, QObject* parent = nullptr);

  ThemeMode mode() const { return state(); }
  // Stores the mode and publishes it once the write has completed; when the write
  // fails the future fails with that error and the published mode stays.
  [[nodiscard]] Future<void> setMode(ThemeMode mode);

 private:
  void load();

  std::shared_ptr<ThemeModeLocalDatasource> datasource_;
  bool modeChosen_ = false;
};

// One data source for the process. It needs the preference store: start-up overrides
// this provider with the registry's preferences service; reading it unwired throws.
inline const Provider<ThemeModeLocalDatasource> themeModeDatasourceProvider{
    [](Scope&) -> std::shared_ptr<ThemeModeLocalDatasource> {
      throw std::logic_error("themeModeDatasourceProvider needs the preference store (override it at start-up)");
    },
    "themeModeDatasourceProvider"};

inline const Provider<ThemeModeNotifier> themeModeProvider{
    [](Scope& scope) { return std::make_shared<ThemeModeNotifier>(scope.read(themeModeDatasourceProvider)); },
    "themeModeProvider"};

}  // namespace morvia
