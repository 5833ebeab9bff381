/*
 * Keeps preferences in a map in memory and mirrors each change to an INI file on a separate
 * thread. The first access starts that thread, prepares the file and loads it; after that, reads
 * are served from the map alone. Changes go to the map first and are then posted to the writer's
 * event queue, whose order keeps the file in step. The map has no lock: it is touched only on the
 * calling thread, while the settings object is touched only on the writer's.
 */
#include "runner/desktop_preferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

namespace morvia::runner {

namespace {
constexpr QFileDevice::Permissions kFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Syncs the file and tells whether it could be written.
bool syncFile(QSettings& settings) {
  settings.sync();
  if (settings.status() == QSettings::NoError) return true;
  qWarning("No se pudieron guardar las preferencias en %s", qPrintable(settings.fileName()));
  return false;
}
}  // namespace

QString DesktopPreferences::defaultPath() {
  // GenericConfigLocation is $XDG_CONFIG_HOME, else ~/.config.
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(base).filePath(QStringLiteral("%1/%2.conf").arg(QCoreApplication::organizationName(),
                                                               QCoreApplication::applicationName()));
}

DesktopPreferences::DesktopPreferences(QString filePath, QObject* parent)
    : PreferencesService(parent), path_(std::move(filePath)) {}

DesktopPreferences::~DesktopPreferences() {
  // No thread means the store was never used, so there is nothing to write or stop.
  if (!thread_) return;
  // What was queued runs first; the settings object ends on the thread that used it.
  QMetaObject::invokeMethod(
      writer_,
      [this] {
        syncFile(*settings_);
        settings_.reset();
      },
      Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  // The thread has ended by now, so deleting an object that belongs to it from here cannot race
  // with its events.
  delete writer_;
}

bool DesktopPreferences::prepareSecureFile(const QString& filePath) {
  const QFileInfo info(filePath);
  const QString folder = info.absolutePath();
  bool ok = true;
  if (!QFileInfo::exists(folder)) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) return false;
    // mkdir also fails when the folder appeared since the check above; that is accepted as long as
    // it is a folder. Missing parents were made by mkpath with default modes, so only the last
    // folder is restricted.
    if (!QDir().mkdir(folder, kFolderMode) && !QFileInfo(folder).isDir()) return false;
  }
  // A mode that cannot be set does not stop the work: the file is still created, and the result is
  // false at the end.
  if (!QFile::setPermissions(folder, kFolderMode)) ok = false;
  if (!QFileInfo::exists(filePath)) {
    QFile file(filePath);
    // NewOnly: never truncates a file that appeared in the meantime.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFileMode) && !QFileInfo::exists(filePath)) return false;
  }
  if (!QFile::setPermissions(filePath, kFileMode)) ok = false;
  return ok;
}

QString DesktopPreferences::filePath() const {
  if (path_.isEmpty()) path_ = defaultPath();
  return path_;
}

QMap<QString, QVariant>& DesktopPreferences::values() const {
  if (!values_) {
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("preferences"));
    writer_ = new QObject;
    writer_->moveToThread(thread_.get());
    // The thread must run before the blocking call below, which would otherwise wait forever.
    // Because that call waits, the lambda may hold references to the local variables.
    thread_->start();
    const QString path = filePath();
    QMap<QString, QVariant> read;
    QMetaObject::invokeMethod(
        writer_,
        [this, &path, &read] {
          // A failed preparation is only logged; the settings object is still created, so the
          // store works from memory even if later syncs fail.
          if (!prepareSecureFile(path)) qWarning("No se pudo preparar el archivo de preferencias %s", qPrintable(path));
          settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
          for (const QString& key : settings_->allKeys()) read.insert(key, settings_->value(key));
        },
        Qt::BlockingQueuedConnection);
    values_ = std::move(read);
  }
  return *values_;
}

void DesktopPreferences::queue(std::function<void(QSettings&)> step) {
  // Makes sure the writer and the settings object exist before anything is posted to them.
  values();
  queued_.fetch_add(1);
  QMetaObject::invokeMethod(
      writer_,
      [this, step = std::move(step)] {
        step(*settings_);
        // A burst of changes (a session's eight keys) is one rewrite of the file.
        if (queued_.fetch_sub(1) == 1) syncFile(*settings_);
      },
      Qt::QueuedConnection);
}

// Must not be called from the writer's thread, so not from within a step either: a blocking call
// to one's own thread deadlocks. An empty step only syncs.
bool DesktopPreferences::writeAndWait(const std::function<void(QSettings&)>& step) const {
  values();
  bool written = false;
  QMetaObject::invokeMethod(
      writer_,
      [this, &step, &written] {
        if (step) step(*settings_);
        written = syncFile(*settings_);
      },
      Qt::BlockingQueuedConnection);
  return written;
}

bool DesktopPreferences::contains(const QString& key) const { return values().contains(key); }

QVariant DesktopPreferences::value(const QString& key, const QVariant& fallback) const {
  return values().value(key, fallback);
}

void DesktopPreferences::setValue(const QString& key, const QVariant& value) {
  values().insert(key, value);
  queue([key, value](QSettings& settings) { settings.setValue(key, value); });
}

void DesktopPreferences::remove(const QString& key) {
  // As QSettings does: the key and every key under it ("sync" takes "sync/products").
  auto& all = values();
  // The slash keeps names that merely share a beginning: removing "sync" leaves "syncing" alone.
  // An empty key removes everything.
  const QString below = key + QLatin1Char('/');
  for (auto it = all.begin(); it != all.end();) {
    if (key.isEmpty() || it.key() == key || it.key().startsWith(below)) {
      it = all.erase(it);
    } else {
      ++it;
    }
  }
  queue([key](QSettings& settings) { settings.remove(key); });
}

QStringList DesktopPreferences::keys() const { return values().keys(); }

bool DesktopPreferences::clear() {
  // The settings object reads only its own file (no fallbacks to system or
  // organisation-wide files), so this empties exactly that file.
  values().clear();
  // Changes queued earlier run before this step, so none of them can put a key back after the file
  // is emptied.
  return writeAndWait([](QSettings& settings) { settings.clear(); });
}

void DesktopPreferences::sync() { writeAndWait({}); }

bool DesktopPreferences::flush() { return writeAndWait({}); }

}  // namespace morvia::runner
