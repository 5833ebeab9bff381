/*
 * Holds the desktop's brightness, fed by one asynchronous read at construction and by change
 * signals after it. Both sources go through fromPortalValue and then setPortal, which compares the
 * effective brightness before and after and emits only on a difference. Without a bus nothing is
 * read or subscribed, and the fallback stands for the object's whole life.
 */
#include "core/theme/system_color_scheme.h"

#include "core/theme/app_theme.h"

#include <QtCore/QTimer>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

namespace morvia {

SystemColorScheme::SystemColorScheme(const QDBusConnection& bus, const QPalette& fallback, QObject* parent)
    : QObject(parent), bus_(bus), fallback_(AppTheme::brightnessOf(fallback)) {
  if (!bus_.isConnected()) return;
  const QString service = QString::fromLatin1(kPortalService);
  const QString path = QString::fromLatin1(kPortalPath);
  const QString iface = QString::fromLatin1(kSettingsInterface);
  // Subscribing comes before the read, so that a change made while the read is under way is not
  // missed once the subscription is accepted.
  subscribe(3);
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, iface, QStringLiteral("Read"));
  call << QString::fromLatin1(kNamespace) << QString::fromLatin1(kKey);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 3000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    // Set before the reply is checked, so an error or the 3-second timeout also settles the read,
    // leaving the preference as it was.
    settled_ = true;
    const QDBusMessage reply = w->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    answered_ = true;
    setPortal(fromPortalValue(reply.arguments().constFirst()));
  });
}

// Tries again 100 ms after a refusal until the attempts run out: from 3, that is at about 0, 100
// and 200 ms. The timer is tied to this object, so a pending retry is dropped when it is
// destroyed.
void SystemColorScheme::subscribe(int attemptsLeft) {
  // Any sender may announce the change: a restarted portal has a new unique name.
  const bool subscribed =
      bus_.connect(QString(), QString::fromLatin1(kPortalPath), QString::fromLatin1(kSettingsInterface),
                   QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  // QtDBus now and then refuses a subscription made right after the connection opened;
  // it takes a later one.
  if (!subscribed && attemptsLeft > 1)
    QTimer::singleShot(100, this, [this, attemptsLeft] { subscribe(attemptsLeft - 1); });
}

Brightness SystemColorScheme::brightness() const { return portal_.value_or(fallback_); }

std::optional<Brightness> SystemColorScheme::fromPortalValue(const QVariant& value) {
  QVariant v = value;
  // Each pass peels one wrapper: a 1 inside two variants takes two passes.
  for (int depth = 0; depth < 4 && v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>();
       ++depth)
    v = v.value<QDBusVariant>().variant();
  if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
    // A variant that QtDBus left unparsed: read the inner value.
    const auto arg = v.value<QDBusArgument>();
    if (arg.currentType() == QDBusArgument::VariantType) {
      QDBusVariant inner;
      arg >> inner;
      return fromPortalValue(inner.variant());
    }
    return std::nullopt;
  }
  bool ok = false;
  const uint scheme = v.toUInt(&ok);
  if (!ok) return std::nullopt;
  if (scheme == 1) return Brightness::dark;
  if (scheme == 2) return Brightness::light;
  return std::nullopt;
}

void SystemColorScheme::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
  // The signal reports changes of other settings too, which must not count as an answer.
  if (nameSpace != QLatin1String(kNamespace) || key != QLatin1String(kKey)) return;
  answered_ = true;
  setPortal(fromPortalValue(value.variant()));
}

void SystemColorScheme::setPortal(std::optional<Brightness> value) {
  // Must be read before portal_ changes. With a dark fallback, going from no preference to dark
  // emits nothing; going from light to no preference emits dark.
  const Brightness before = brightness();
  portal_ = value;
  if (brightness() != before) Q_EMIT changed(brightness());
}

}  // namespace morvia
