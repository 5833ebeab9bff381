#pragma once
#include "platform/preferences_service.h"

#include <QtCore/QMap>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QThread;

namespace morvia::runner {

// The preference store: an INI file read and written with QSettings. Before first use its
// folder is created with mode 0700 and the file with 0600 (existing ones are set to those
// modes); QSettings rewrites the file through a save file, which keeps the mode.
//
// The file is read once, at first use. A change is seen by every reader at once and reaches
// the file on a thread of the store's own, in the order the changes were made: rewriting
// and syncing the file took the UI thread up to tens of milliseconds on a busy disk, once
// for every mark a sync run moves. sync(), flush(), clear() and the destructor wait until
// everything changed before them is on disk.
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
  // Starts the writer's thread and reads the file, once.
  QMap<QString, QVariant>& values() const;
  // Runs `step` on the writer's thread after every change queued before it; the file is
  // synced after the last of a run of queued changes.
  void queue(std::function<void(QSettings&)> step);
  // Runs `step` on the writer's thread, syncs the file, waits, and tells whether the file
  // could be written.
  bool writeAndWait(const std::function<void(QSettings&)>& step) const;

  mutable QString path_;
  mutable std::optional<QMap<QString, QVariant>> values_;
  mutable std::unique_ptr<QThread> thread_;
  // Lives on thread_ and holds the QSettings object, which only that thread touches.
  mutable QObject* writer_ = nullptr;
  mutable std::unique_ptr<QSettings> settings_;
  // Changes queued and not yet applied on the writer's thread.
  std::atomic<int> queued_{0};
};

}  // namespace morvia::runner
