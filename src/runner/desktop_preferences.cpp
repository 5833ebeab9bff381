#include "runner/desktop_preferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace morvia::runner {

namespace {
constexpr QFileDevice::Permissions kFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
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
  if (settings_) settings_->sync();
}

bool DesktopPreferences::prepareSecureFile(const QString& filePath) {
  const QFileInfo info(filePath);
  const QString folder = info.absolutePath();
  bool ok = true;
  if (!QFileInfo::exists(folder)) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) return false;
    if (!QDir().mkdir(folder, kFolderMode) && !QFileInfo(folder).isDir()) return false;
  }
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

QSettings& DesktopPreferences::settings() const {
  if (!settings_) {
    const QString path = filePath();
    if (!prepareSecureFile(path)) qWarning("No se pudo preparar el archivo de preferencias %s", qPrintable(path));
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
  }
  return *settings_;
}

bool DesktopPreferences::contains(const QString& key) const { return settings().contains(key); }

QVariant DesktopPreferences::value(const QString& key, const QVariant& fallback) const {
  return settings().value(key, fallback);
}

void DesktopPreferences::setValue(const QString& key, const QVariant& value) {
  settings().setValue(key, value);
  write();
}

void DesktopPreferences::remove(const QString& key) {
  settings().remove(key);
  write();
}

QStringList DesktopPreferences::keys() const { return settings().allKeys(); }

bool DesktopPreferences::clear() {
  // The settings object reads only its own file (no fallbacks to system or
  // organisation-wide files), so this empties exactly that file.
  settings().clear();
  return write();
}

void DesktopPreferences::sync() { write(); }

bool DesktopPreferences::flush() { return write(); }

bool DesktopPreferences::write() {
  QSettings& s = settings();
  s.sync();
  if (s.status() == QSettings::NoError) return true;
  qWarning("No se pudieron guardar las preferencias en %s", qPrintable(path_));
  return false;
}

}  // namespace morvia::runner
