#pragma once
#include "platform/preferences_service.h"

#include <QtCore/QMap>

namespace morvia::test {

// A preference store in memory, for logic tests that do not test the store itself.
class MemoryPreferences : public platform::PreferencesService {
 public:
  bool contains(const QString& key) const override { return values_.contains(key); }
  QVariant value(const QString& key, const QVariant& fallback = {}) const override { return values_.value(key, fallback); }
  void setValue(const QString& key, const QVariant& value) override { values_.insert(key, value); }
  void remove(const QString& key) override { values_.remove(key); }
  QStringList keys() const override { return values_.keys(); }
  void sync() override {}

 private:
  QMap<QString, QVariant> values_;
};

}  // namespace morvia::test
