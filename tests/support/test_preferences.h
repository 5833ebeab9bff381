#pragma once
// The one preference store of the tests: the real thing (QSettings over an INI file in
// a temporary folder), with what tests need to watch it.
#include "platform/preferences_service.h"

#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace morvia::test {

class TestPreferences final : public platform::PreferencesService {
 public:
  TestPreferences();

  bool contains(const QString& key) const override;
  QVariant value(const QString& key, const QVariant& fallback = {}) const override;
  // Throws a Failure while failWrites is set.
  void setValue(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;
  QStringList keys() const override;
  // Records "clear"; fails like a write while failWrites is set, reporting false.
  bool clear() override;
  void sync() override;
  // Syncs, then reports failure while failFlush is set, as a store whose file cannot be written.
  bool flush() override;

  QString filePath() const { return settings_->fileName(); }
  // The file as a fresh reader sees it.
  QVariant valueOnDisk(const QString& key) const;

  // Every write and removal in order ("set key" / "remove key").
  QStringList operations;
  // Makes every write fail, as a store that cannot write would.
  bool failWrites = false;
  bool failFlush = false;
  int syncs = 0;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace morvia::test
