#pragma once
#include "platform/platform_registry.h"

#include <QtCore/QVariant>

namespace morvia::platform {

// The key-value preference store (session, device backup, theme, printer, sync marks).
// A change is read back at once; the desktop store writes it to its file off the UI
// thread, and sync() and flush() wait until it is there.
class MORVIA_PLATFORM_EXPORT PreferencesService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~PreferencesService() override;

  virtual bool contains(const QString& key) const = 0;
  virtual QVariant value(const QString& key, const QVariant& fallback = {}) const = 0;
  virtual void setValue(const QString& key, const QVariant& value) = 0;
  virtual void remove(const QString& key) = 0;
  virtual QStringList keys() const = 0;
  // Removes every key of this program's own store (nothing outside it) and tells
  // whether that reached storage.
  virtual bool clear() = 0;
  // Writes pending changes to disk and waits until they are there.
  virtual void sync() = 0;
  // Writes pending changes and tells whether every change so far reached storage;
  // callers that must persist (the session, the device backup, the theme) check it.
  // Stores in memory have nothing to lose and keep this default.
  virtual bool flush() {
    sync();
    return true;
  }

  QString string(const QString& key) const { return value(key).toString(); }
};

}  // namespace morvia::platform
