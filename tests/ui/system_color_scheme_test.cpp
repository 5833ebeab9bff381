// The desktop's colour scheme, read from a settings portal served on a private session
// bus that the test starts, and the palette fallback.
#include "core/theme/system_color_scheme.h"
#include "ui_test_support.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace morvia {
namespace {

// Checks how the desktop's light or dark choice is decided: a portal value of 1 or 2 wins, and
// anything else leaves the choice to the window colour of a given palette. Some tests need no bus
// and call the mapping or the change slot directly. The others start a private dbus-daemon with
// two connections, one serving a fake portal and one given to the scheme, so reads and change
// signals cross a real bus. Replies arrive through the event loop, so those tests wait on a
// condition before they check the result.
QPalette paletteWithWindow(const QColor& c) {
  QPalette p;
  p.setColor(QPalette::Window, c);
  return p;
}

TEST(SystemColorScheme, PortalValuesAreUnwrappedAndMapped) {
  const auto wrap = [](const QVariant& v) { return QVariant::fromValue(QDBusVariant(v)); };
  EXPECT_EQ(SystemColorScheme::fromPortalValue(QVariant(1u)), Brightness::dark);
  EXPECT_EQ(SystemColorScheme::fromPortalValue(QVariant(2u)), Brightness::light);
  EXPECT_EQ(SystemColorScheme::fromPortalValue(QVariant(0u)), std::nullopt);
  // Values outside the known ones count as no preference, the same as 0.
  EXPECT_EQ(SystemColorScheme::fromPortalValue(QVariant(7u)), std::nullopt);
  // Two layers of variant must both come off before the 1 is seen, since the portal's Read answers
  // in that shape.
  EXPECT_EQ(SystemColorScheme::fromPortalValue(wrap(wrap(QVariant(1u)))), Brightness::dark);
  // Text is not converted, even when it names a brightness.
  EXPECT_EQ(SystemColorScheme::fromPortalValue(QVariant(QStringLiteral("dark"))), std::nullopt);
}

TEST(SystemColorScheme, WithoutABusThePaletteDecides) {
  // No connection was ever made under this name, so Qt hands back a disconnected one and the
  // palette alone is left to decide.
  const QDBusConnection none(QStringLiteral("no-bus"));
  EXPECT_EQ(SystemColorScheme(none, paletteWithWindow(QColor(0x20, 0x20, 0x20))).brightness(), Brightness::dark);
  EXPECT_EQ(SystemColorScheme(none, paletteWithWindow(QColor(0xEE, 0xEE, 0xEE))).brightness(), Brightness::light);
}

// The settings interface of the desktop portal, as a test double on a real bus.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  uint scheme = 1;
  int reads = 0;

 public Q_SLOTS:
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    // Counted before the key is checked, so a read of any setting shows up in the total.
    ++reads;
    if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return {};
    // The portal wraps the value in a second variant.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(scheme))));
  }
};

// Gives each test its own bus daemon, so neither the user's session bus nor a real portal on it
// can affect the result.
class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // A skip here still runs TearDown, which therefore has to cope with empty connections and a
    // process that never started.
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // With --nofork the daemon stays this very child process, so terminate() in TearDown reaches
    // it.
    process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(process_.waitForStarted(5000));
    // Waits for a whole line, so that a half-written address is never used to connect.
    ASSERT_TRUE(test::waitUntil([&] { return process_.canReadLine(); }, 5000));
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
    portalBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("portal-side")));
    appBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("app-side")));
    ASSERT_TRUE(portalBus_->isConnected());
    ASSERT_TRUE(appBus_->isConnected());
  }
  void TearDown() override {
    // The handles go first because Qt closes a named connection only once no QDBusConnection
    // object refers to it. The names must be freed too: connectToBus returns the existing
    // connection for a known name, which would tie the next test to this test's daemon.
    portalBus_.reset();
    appBus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-side"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app-side"));
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      process_.waitForFinished(5000);
    }
  }
  // Call it before making the scheme, so that the scheme's first read finds the service name and
  // the object in place. The portal stays owned by the caller.
  void servePortal(FakePortal* portal) {
    ASSERT_TRUE(portalBus_->registerService(QString::fromLatin1(SystemColorScheme::kPortalService)));
    ASSERT_TRUE(portalBus_->registerObject(QString::fromLatin1(SystemColorScheme::kPortalPath), portal,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
  }

  QProcess process_;
  QString address_;
  std::unique_ptr<QDBusConnection> portalBus_;
  std::unique_ptr<QDBusConnection> appBus_;
};

TEST_F(PrivateBus, ReadsThePortalAndFollowsItsChanges) {
  FakePortal portal;
  servePortal(&portal);
  // The white palette says light and the portal says dark (1), so each check shows which of the
  // two sources decided.
  SystemColorScheme scheme(*appBus_, paletteWithWindow(Qt::white));
  EXPECT_EQ(scheme.brightness(), Brightness::light);  // the palette, until the portal answers
  ASSERT_TRUE(test::waitUntil([&] { return scheme.portalAnswered(); }));
  EXPECT_EQ(portal.reads, 1);
  EXPECT_EQ(scheme.brightness(), Brightness::dark);

  QList<Brightness> changes;
  QObject::connect(&scheme, &SystemColorScheme::changed, [&](Brightness b) { changes << b; });
  // The subscription may only take hold a moment later (see SystemColorScheme::subscribe),
  // so a change is sent again until it arrives.
  const auto send = [&](uint value, int expectedChanges) {
    // Stops as soon as the expected count is reached. Each of the 20 attempts waits up to 500 ms,
    // so a change that never arrives fails after about 10 seconds.
    for (int attempt = 0; attempt < 20 && changes.size() < expectedChanges; ++attempt) {
      QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(SystemColorScheme::kPortalPath),
                                                       QString::fromLatin1(SystemColorScheme::kSettingsInterface),
                                                       QStringLiteral("SettingChanged"));
      signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
             << QVariant::fromValue(QDBusVariant(QVariant(value)));
      portalBus_->send(signal);
      test::waitUntil([&] { return changes.size() >= expectedChanges; }, 500);
    }
    // Equality, not at least: a signal sent twice with the same value must be reported as one
    // change.
    return changes.size() == expectedChanges;
  };
  ASSERT_TRUE(send(2, 1));
  EXPECT_EQ(changes, QList<Brightness>{Brightness::light});
  ASSERT_TRUE(send(1, 2));
  EXPECT_EQ(changes.last(), Brightness::dark);
  // "No preference" hands the choice back to the palette.
  ASSERT_TRUE(send(0, 3));
  // The last portal value was dark and the palette is white, so dropping the preference is itself
  // a change, the third one.
  EXPECT_EQ(changes.last(), Brightness::light);
  EXPECT_EQ(scheme.portalPreference(), std::nullopt);
}

TEST(SystemColorScheme, OtherSettingsAreIgnored) {
  SystemColorScheme scheme(QDBusConnection(QStringLiteral("no-bus")), paletteWithWindow(Qt::white));
  // Each of the first two calls matches only half of the setting's name, first the key and then
  // the namespace. Both carry 1, which would turn the white palette's light into dark if either
  // half were enough. The slot runs directly in this thread, so no wait is needed.
  QMetaObject::invokeMethod(&scheme, "onSettingChanged", Q_ARG(QString, QStringLiteral("org.gnome.desktop.interface")),
                            Q_ARG(QString, QStringLiteral("color-scheme")), Q_ARG(QDBusVariant, QDBusVariant(QVariant(1u))));
  QMetaObject::invokeMethod(&scheme, "onSettingChanged", Q_ARG(QString, QStringLiteral("org.freedesktop.appearance")),
                            Q_ARG(QString, QStringLiteral("contrast")), Q_ARG(QDBusVariant, QDBusVariant(QVariant(1u))));
  EXPECT_EQ(scheme.brightness(), Brightness::light);
  QMetaObject::invokeMethod(&scheme, "onSettingChanged", Q_ARG(QString, QStringLiteral("org.freedesktop.appearance")),
                            Q_ARG(QString, QStringLiteral("color-scheme")), Q_ARG(QDBusVariant, QDBusVariant(QVariant(1u))));
  EXPECT_EQ(scheme.brightness(), Brightness::dark);
}

TEST_F(PrivateBus, WithoutAPortalThePaletteStays) {
  SystemColorScheme scheme(*appBus_, paletteWithWindow(QColor(0x10, 0x10, 0x10)));
  // Waits for the read to end, not for an answer. Checked any earlier, the palette's result would
  // prove nothing about a failed read.
  ASSERT_TRUE(test::waitUntil([&] { return scheme.readSettled(); }));
  EXPECT_FALSE(scheme.portalAnswered());
  EXPECT_EQ(scheme.brightness(), Brightness::dark);
}

}  // namespace
}  // namespace morvia

#include "system_color_scheme_test.moc"
