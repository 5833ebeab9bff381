#pragma once
#include "platform/preferences_service.h"

#include <QtCore/QSettings>

#include <memory>

namespace morvia::runner {

// The preference store: an INI file read and written with QSettings. Before first use its
// folder is created with mode 0700 and the file with 0600 (existing ones are set to those
// modes); QSettings rewrites the file through a save file, which keeps the mode. Every
// change is written to disk at once.
class DesktopPreferences : public platform::PreferencesService {
  Q_OBJECT
 public:
  // `<config>/<Org>/<App>.conf`, <config> being $XDG_CONFIG_HOME or ~/.config, the
  // names those of the application object.
  static QString defaultPath();

  // An empty path means defaultPath() at first use.
  explicit DesktopPreferences(QString filePath = {}, QObject* parent = nullptr);
  ~DesktopPreferences() override;

  bool contains(const QString& key) const override;
  QVariant value(const QString& key, const QVariant& fallback = {}) const override;
  void setValue(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;
  QStringList keys() const override;
  // Empties this file only; false when the emptied file could not be written.
  bool clear() override;
  void sync() override;
  // False when the file could not be written (QSettings reports an access or format
  // error after syncing): the changes are then only in memory.
  bool flush() override;

  // The file in use (resolved at first use).
  QString filePath() const;

  // Creates or tightens the folder (0700) and the file (0600). False when either fails.
  static bool prepareSecureFile(const QString& filePath);

 private:
  QSettings& settings() const;
  bool write();
  mutable QString path_;
  mutable std::unique_ptr<QSettings> settings_;
};

}  // namespace morvia::runner
