#pragma once
#include "platform/preferences_service.h"

#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace morvia::test {

// The preference store over a real QSettings INI file in a temporary folder. It also
// notes every write and removal ("set key" / "remove key"), to check their order.
class TestPreferences final : public platform::PreferencesService {
 public:
  TestPreferences();

  bool contains(const QString& key) const override;
  QVariant value(const QString& key, const QVariant& fallback = {}) const override;
  void setValue(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;
  QStringList keys() const override;
  void sync() override;

  QString filePath() const { return settings_->fileName(); }
  // The file as a fresh reader sees it.
  QVariant valueOnDisk(const QString& key) const;

  QStringList operations;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace morvia::test
