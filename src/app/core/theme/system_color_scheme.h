#pragma once
// The desktop's light or dark preference. Qt 6.4 has no QStyleHints::colorScheme, so
// this asks the freedesktop settings portal ("org.freedesktop.appearance",
// "color-scheme") over the session bus, without blocking, and follows its
// SettingChanged signal. Until the portal answers, and when there is no bus, no portal
// or no preference, the lightness of the desktop's palette decides.
#include "core/theme/app_tokens.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusVariant>
#include <QtGui/QPalette>

#include <optional>

namespace morvia {

class SystemColorScheme : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
  static constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
  static constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
  static constexpr const char* kNamespace = "org.freedesktop.appearance";
  static constexpr const char* kKey = "color-scheme";

  // `bus` is normally the session bus; `fallback` is the desktop's palette.
  SystemColorScheme(const QDBusConnection& bus, const QPalette& fallback, QObject* parent = nullptr);

  Brightness brightness() const;
  // What the portal said: dark, light, or none (no answer yet, or "no preference").
  std::optional<Brightness> portalPreference() const { return portal_; }
  bool portalAnswered() const { return answered_; }
  // True once the first read has come back, with a value or an error.
  bool readSettled() const { return settled_; }

  // The portal's value (a uint, possibly wrapped in one or more variants): 1 is dark,
  // 2 is light, anything else is no preference.
  static std::optional<Brightness> fromPortalValue(const QVariant& value);

 Q_SIGNALS:
  void changed(morvia::Brightness brightness);

 private Q_SLOTS:
  void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  void subscribe(int attemptsLeft);
  void setPortal(std::optional<Brightness> value);

  QDBusConnection bus_;
  Brightness fallback_;
  std::optional<Brightness> portal_;
  bool answered_ = false;
  bool settled_ = false;
};

}  // namespace morvia
