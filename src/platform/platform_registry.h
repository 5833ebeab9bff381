#pragma once
#include "platform/platform_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <exception>
#include <functional>
#include <vector>

namespace morvia::platform {

// The names under which the program registers its services, in registration order.
namespace service {
inline constexpr const char* connectivity = "connectivity";
inline constexpr const char* deviceInfo = "device_info";
inline constexpr const char* filePicker = "file_picker";
inline constexpr const char* fileSelector = "file_selector";
inline constexpr const char* pushCore = "push_core";
inline constexpr const char* pushMessaging = "push_messaging";
inline constexpr const char* secureStorage = "secure_storage";
inline constexpr const char* localNotifications = "local_notifications";
inline constexpr const char* packageInfo = "package_info";
inline constexpr const char* pdfPrinting = "pdf_printing";
inline constexpr const char* screens = "screens";
inline constexpr const char* preferences = "preferences";
inline constexpr const char* sqlite = "sqlite";
inline constexpr const char* sqliteNative = "sqlite_native";
inline constexpr const char* thermalPrinters = "thermal_printers";
inline constexpr const char* windowManager = "window_manager";

inline constexpr std::array<const char*, 16> registrationOrder{
    connectivity, deviceInfo,   filePicker,   fileSelector,       pushCore,     pushMessaging,
    secureStorage, localNotifications, packageInfo, pdfPrinting, screens,      preferences,
    sqlite,        sqliteNative, thermalPrinters, windowManager};
}  // namespace service

// Base of every platform service. A service is a QObject so it can signal (connectivity
// changes, window events) and be found with qobject_cast.
class MORVIA_PLATFORM_EXPORT PlatformService : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~PlatformService() override;
};

// Registry of platform services, keyed by name, remembering registration order.
// The program fills it; App reads it; tests fill it with fakes and may replace entries.
class MORVIA_PLATFORM_EXPORT PlatformRegistry : public QObject {
  Q_OBJECT
 public:
  using ExceptionHandler = std::function<void(std::exception_ptr, const QString& where)>;

  explicit PlatformRegistry(QObject* parent = nullptr);
  ~PlatformRegistry() override;

  // Takes ownership. Registering a name twice replaces the earlier service in place
  // (keeping its position) and deletes it.
  void registerService(const QString& name, PlatformService* service);
  PlatformService* service(const QString& name) const;
  QStringList names() const;  // in registration order

  template <class T>
  T* get(const QString& name) const {
    return qobject_cast<T*>(service(name));
  }

  // App installs the handler for exceptions that escape event handlers; the program's
  // application object hands every such exception here. Without a handler the
  // exception is written to stderr. Never throws.
  void setExceptionHandler(ExceptionHandler handler);
  void handleException(std::exception_ptr error, const QString& where) noexcept;

 Q_SIGNALS:
  void serviceRegistered(const QString& name);

 private:
  struct Entry {
    QString name;
    PlatformService* service;
  };
  std::vector<Entry> entries_;
  ExceptionHandler exceptionHandler_;
};

}  // namespace morvia::platform

// The one entry point of App. The program resolves it by this name, calls it once with
// the registry and the process arguments, and never calls into App again.
// A non-zero result means App could not start; the program then exits with it.
#define MORVIA_APP_ENTRY_NAME "morvia_app_start"
extern "C" {
using MorviaAppEntry = int (*)(morvia::platform::PlatformRegistry* registry, int argc, char** argv);
}
