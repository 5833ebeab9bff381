/*
 * Keeps preferences in an INI file inside a temporary folder and records the calls that change
 * them. Reads and writes share one QSettings object, and the public flags make writes, clears or
 * flushes report failure.
 */
#include "test_preferences.h"

#include "core/providers/failure.h"

#include <QtCore/QDir>

namespace morvia::test {

namespace {
QString baseDir() {
  const QString base = qEnvironmentVariableIsEmpty("MORVIA_TEST_TMP") ? QDir::tempPath() : qEnvironmentVariable("MORVIA_TEST_TMP");
  QDir().mkpath(base);
  return base + QStringLiteral("/prefs-XXXXXX");
}
}  // namespace

// dir_ has to be initialised before settings_, which uses its path, and it is destroyed after it,
// so the folder outlives the settings object.
TestPreferences::TestPreferences()
    : dir_(baseDir()),
      settings_(std::make_unique<QSettings>(dir_.path() + QStringLiteral("/Morvia.conf"), QSettings::IniFormat)) {}

bool TestPreferences::contains(const QString& key) const { return settings_->contains(key); }

QVariant TestPreferences::value(const QString& key, const QVariant& fallback) const {
  return settings_->value(key, fallback);
}

void TestPreferences::setValue(const QString& key, const QVariant& value) {
  // Thrown before the entry is logged, whereas clear() logs its attempt even when it then fails.
  if (failWrites) throw Failure(QStringLiteral("No se pudo escribir la preferencia."));
  operations << QStringLiteral("set ") + key;
  settings_->setValue(key, value);
}

void TestPreferences::remove(const QString& key) {
  operations << QStringLiteral("remove ") + key;
  settings_->remove(key);
}

QStringList TestPreferences::keys() const { return settings_->allKeys(); }

bool TestPreferences::clear() {
  operations << QStringLiteral("clear");
  if (failWrites) return false;
  settings_->clear();
  settings_->sync();
  return true;
}

void TestPreferences::sync() {
  ++syncs;
  settings_->sync();
}

QVariant TestPreferences::valueOnDisk(const QString& key) const {
  // Syncs the settings directly, so this check does not raise `syncs`.
  settings_->sync();
  QSettings reader(settings_->fileName(), QSettings::IniFormat);
  return reader.value(key);
}

bool TestPreferences::flush() {
  // A flush also counts in `syncs`, and the sync runs even when failure is reported.
  sync();
  return !failFlush;
}

}  // namespace morvia::test
