/*
 * Stores the theme mode as text and publishes it to listeners. The data source turns exceptions
 * into results: load falls back to system, while save returns a failed future. The notifier starts
 * a load in its constructor, and setMode publishes only after its save succeeds; modeChosen_ keeps
 * a late load from replacing the user's choice.
 */
#include "core/theme/theme_provider.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/failure.h"
#include "core/providers/on_ui.h"
#include "platform/preferences_service.h"

#include <QtCore/QPromise>

namespace morvia {

QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
  }
  return QStringLiteral("system");
}

// Compares against themeModeName, so the texts are defined once. A new mode must be added to this
// list too, or its saved name would not be read back. The match is exact: "Dark" gives none.
std::optional<ThemeMode> themeModeFromName(const QString& text) {
  for (ThemeMode m : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
    if (themeModeName(m) == text) return m;
  return std::nullopt;
}

ThemeModeLocalDatasource::ThemeModeLocalDatasource(platform::PreferencesService* preferences)
    : preferences_(preferences) {}

Future<ThemeMode> ThemeModeLocalDatasource::load() const {
  try {
    if (!preferences_) return readyFuture(ThemeMode::system);
    const QVariant stored = preferences_->value(QString::fromLatin1(kKey));
    // A value of another type is treated as nothing stored, not converted to text.
    if (stored.typeId() != QMetaType::QString) return readyFuture(ThemeMode::system);
    return readyFuture(themeModeFromName(stored.toString()).value_or(ThemeMode::system));
  } catch (...) {
    AppLogger::warn(QStringLiteral("theme"), QStringLiteral("no se pudo leer theme_mode: ") +
                                                 Failure::from(std::current_exception()).message());
    return readyFuture(ThemeMode::system);
  }
}

Future<void> ThemeModeLocalDatasource::save(ThemeMode mode) const {
  try {
    if (!preferences_) throw Failure(QStringLiteral("No se pudo guardar la preferencia de tema."));
    preferences_->setValue(QString::fromLatin1(kKey), themeModeName(mode));
    // The save counts as done only when the flush succeeds. This throw lands in the catch below,
    // so the caller gets a failed future and not an exception.
    if (!preferences_->flush()) throw Failure(QStringLiteral("No se pudo guardar la preferencia de tema."));
    return readyFuture();
  } catch (...) {
    return failedFuture<void>(Failure::from(std::current_exception()));
  }
}

ThemeModeNotifier::ThemeModeNotifier(std::shared_ptr<ThemeModeLocalDatasource> datasource, QObject* parent)
    : Notifier<ThemeMode>(ThemeMode::system, parent), datasource_(std::move(datasource)) {
  load();
}

void ThemeModeNotifier::load() {
  onUi(
      datasource_->load(), this,
      [this](ThemeMode stored) {
        if (!modeChosen_) setState(stored);
      },
      // The system's theme stays until the user chooses one.
      reportFailure(QStringLiteral("[Tema] lectura del modo guardado")));
}

Future<void> ThemeModeNotifier::setMode(ThemeMode mode) {
  // Set before the write starts, so that a load finishing during the write cannot publish the old
  // mode.
  modeChosen_ = true;
  // Shared because both callbacks need the same promise and a QPromise cannot be copied.
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> result = promise->future();
  promise->start();
  onUi(
      datasource_->save(mode), this,
      [this, mode, promise] {
        // Published before the promise finishes, so whoever waits on the future already finds the
        // new mode.
        setState(mode);
        promise->finish();
      },
      [promise](const Failure& failure) {
        promise->setException(std::make_exception_ptr(failure));
        promise->finish();
      });
  return result;
}

}  // namespace morvia
