/*
 * Checks the desktop implementations of the platform services, from their registration to what
 * each one leaves on disk, on a device or on the bus. Files and printer devices are mostly
 * replaced by entries in a temporary folder whose path is passed to the service, so results can be
 * compared byte by byte and mode by mode. Where the real machine is consulted, as for screens,
 * connectivity and the machine id, the expected value is taken from Qt or the system in the same
 * test. Asynchronous services return futures, which are awaited or, for print errors, unwrapped
 * into their message. The notification test needs a private session bus and a separate probe
 * program.
 */
#include "platform/connectivity_service.h"
#include "platform/device_info_service.h"
#include "platform/file_dialog_services.h"
#include "platform/local_notifications_service.h"
#include "platform/package_info_service.h"
#include "platform/pdf_printing_service.h"
#include "platform/platform_registry.h"
#include "platform/preferences_service.h"
#include "platform/push_services.h"
#include "platform/screens_service.h"
#include "platform/secure_storage_service.h"
#include "platform/thermal_printers_service.h"
#include "platform/window_manager_service.h"
#include "runner/desktop_connectivity.h"
#include "runner/desktop_device_info.h"
#include "runner/desktop_local_notifications.h"
#include "runner/desktop_preferences.h"
#include "runner/desktop_secure_storage.h"
#include "runner/desktop_simple_services.h"
#include "runner/desktop_thermal_printers.h"
#include "runner/desktop_window_manager.h"
#include "runner/runner.h"
#include "test_helpers.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QException>
#include <QtCore/QTemporaryDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace morvia;
using namespace morvia::platform;

namespace {

// Keeps the permission bits along with setuid, setgid and sticky, and drops the file type. A path
// that cannot be read gives -1, which equals no mode, so a missing file fails a comparison with
// 0600 as it should.
int fileModeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return st.st_mode & 07777;
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, not the calling test.
// The file is closed, and so flushed, when f goes out of scope; callers can open the path right
// after the call.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

// ---- registration ---------------------------------------------------------------------

TEST(Registration, SixteenServicesInTheTablesOrderEachWithItsInterface) {
  QTemporaryDir dir;
  PlatformRegistry registry;
  runner::MainWindow window;
  runner::DesktopServiceOptions options;
  options.preferencesPath = dir.filePath("prefs/Morvia.conf");
  runner::registerPlatformServices(&registry, &window, options);

  QStringList expected;
  // The names are compared twice: with the shared table, so registration follows it, and with the
  // literal list, so a change to the table itself is noticed too. A new service therefore needs an
  // entry in both and a lookup below.
  for (const char* name : service::registrationOrder) expected << QString::fromLatin1(name);
  EXPECT_EQ(registry.names(), expected);
  EXPECT_EQ(registry.names(), QStringList({"connectivity", "device_info", "file_picker", "file_selector", "push_core",
                                           "push_messaging", "secure_storage", "local_notifications", "package_info",
                                           "pdf_printing", "screens", "preferences", "sqlite", "sqlite_native",
                                           "thermal_printers", "window_manager"}));

  EXPECT_NE(registry.get<ConnectivityService>("connectivity"), nullptr);
  EXPECT_NE(registry.get<DeviceInfoService>("device_info"), nullptr);
  EXPECT_NE(registry.get<FilePickerService>("file_picker"), nullptr);
  EXPECT_NE(registry.get<FileSelectorService>("file_selector"), nullptr);
  EXPECT_NE(registry.get<PushCoreService>("push_core"), nullptr);
  EXPECT_NE(registry.get<PushMessagingService>("push_messaging"), nullptr);
  EXPECT_NE(registry.get<SecureStorageService>("secure_storage"), nullptr);
  EXPECT_NE(registry.get<LocalNotificationsService>("local_notifications"), nullptr);
  EXPECT_NE(registry.get<PackageInfoService>("package_info"), nullptr);
  EXPECT_NE(registry.get<PdfPrintingService>("pdf_printing"), nullptr);
  EXPECT_NE(registry.get<ScreensService>("screens"), nullptr);
  EXPECT_NE(registry.get<PreferencesService>("preferences"), nullptr);
  // The two sqlite entries are looked up by name alone, with no interface asked for.
  EXPECT_NE(registry.service("sqlite"), nullptr) << "registered, does nothing";
  EXPECT_NE(registry.service("sqlite_native"), nullptr) << "registered, does nothing";
  EXPECT_NE(registry.get<ThermalPrintersService>("thermal_printers"), nullptr);
  auto* windowManager = registry.get<WindowManagerService>("window_manager");
  ASSERT_NE(windowManager, nullptr);
  EXPECT_EQ(windowManager->window(), &window);

  // Registration has already built the services by now, so this holds only while the preferences
  // store puts off creating its folder and file until a value is used.
  EXPECT_FALSE(QFileInfo::exists(options.preferencesPath)) << "nothing touches the disk before first use";
  EXPECT_FALSE(window.isVisible());
}

// ---- preferences ----------------------------------------------------------------------

TEST(Preferences, TheFileIs0600InA0700FolderCreatedAtFirstUse) {
  QTemporaryDir dir;
  const QString path = dir.filePath("config/Morvia/Morvia.conf");
  runner::DesktopPreferences preferences(path);
  EXPECT_FALSE(QFileInfo::exists(path));
  preferences.setValue("session_token", "abc");
  // There is no sync() before these checks, so the folder and the file must already exist with
  // their final modes when setValue() returns; a missing one would read as -1.
  EXPECT_EQ(fileModeOf(dir.filePath("config/Morvia")), 0700);
  EXPECT_EQ(fileModeOf(path), 0600);
  // QSettings rewrites through a save file; the mode survives.
  for (int i = 0; i < 3; ++i) preferences.setValue(QStringLiteral("k%1").arg(i), i);
  preferences.remove("k1");
  EXPECT_EQ(fileModeOf(path), 0600);
  EXPECT_EQ(fileModeOf(dir.filePath("config/Morvia")), 0700);
}

// A store whose file cannot be written says so (root ignores file modes, so the folder
// is made impossible: its place is taken by a plain file).
TEST(Preferences, AWriteThatCannotReachTheFileIsReported) {
  QTemporaryDir dir;
  writeFile(dir.filePath("blocked"), "not a folder");
  runner::DesktopPreferences blocked(dir.filePath("blocked/Morvia/Morvia.conf"));
  blocked.setValue("session_token", "abc");
  // flush() is the only place where the failure shows, since setValue() reports nothing. The
  // remove is checked separately because it is a change that has to reach the file as well.
  EXPECT_FALSE(blocked.flush());
  blocked.remove("session_token");
  EXPECT_FALSE(blocked.flush());

  // The control case: missing parent folders alone are no error, as the store creates them.
  runner::DesktopPreferences fine(dir.filePath("ok/Morvia/Morvia.conf"));
  fine.setValue("session_token", "abc");
  EXPECT_TRUE(fine.flush());
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("ok/Morvia/Morvia.conf")));
}

// Clearing empties this program's own file on disk and nothing beside it.
TEST(Preferences, ClearEmptiesOnlyTheOwnFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Org/App.conf");
  const QString neighbour = dir.filePath("Org/Other.conf");
  QDir().mkpath(dir.filePath("Org"));
  // The neighbour shares the folder and uses the same format, so clearing by folder instead of by
  // file would lose its theme_mode.
  writeFile(neighbour, "[General]\ntheme_mode=dark\n");
  runner::DesktopPreferences preferences(path);
  preferences.setValue("session_token", "abc");
  preferences.setValue("sync/products", 3);
  EXPECT_TRUE(preferences.clear());
  EXPECT_TRUE(preferences.keys().isEmpty());
  EXPECT_TRUE(runner::DesktopPreferences(path).keys().isEmpty());
  EXPECT_EQ(runner::DesktopPreferences(neighbour).string("theme_mode"), "dark");

  writeFile(dir.filePath("blocked"), "not a folder");
  runner::DesktopPreferences blocked(dir.filePath("blocked/Morvia/Morvia.conf"));
  blocked.setValue("session_token", "abc");
  // Clearing has to reach the disk to count as done, so a blocked path gives false even though the
  // values could be dropped from memory.
  EXPECT_FALSE(blocked.clear());
}

TEST(Preferences, ExistingLooseModesAreTightenedAndValuesKept) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("Org"));
  const QString path = dir.filePath("Org/App.conf");
  writeFile(path, "[General]\ntheme_mode=dark\n");
  // Qt's permission flags use one hex digit each for owner, user, group and others, so 0x7755 is
  // mode 0755 and 0x6644 is mode 0644.
  QFile::setPermissions(dir.filePath("Org"), QFileDevice::Permissions(0x7755));
  QFile::setPermissions(path, QFileDevice::Permissions(0x6644));
  // Guards the starting point: if the file were already 0600, the checks below would pass without
  // the store having tightened it.
  ASSERT_NE(fileModeOf(path), 0600);
  runner::DesktopPreferences preferences(path);
  // Nothing is written in this test, so opening the store and reading one value must be enough to
  // tighten both modes.
  EXPECT_EQ(preferences.string("theme_mode"), "dark");
  EXPECT_EQ(fileModeOf(path), 0600);
  EXPECT_EQ(fileModeOf(dir.filePath("Org")), 0700);
}

// A change is read back at once and reaches the file behind the caller's back, in order:
// sync() waits for it, and so does the end of the store.
TEST(Preferences, ChangesAreReadAtOnceAndReachTheFileInOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Org/App.conf");
  {
    runner::DesktopPreferences preferences(path);
    preferences.setValue("session_org_id", "org-1");
    preferences.setValue("session_org_key", "legacy");
    // Set and removed before any sync(), so the pair must be applied in this order; the other way
    // round the key would still be in the file.
    preferences.remove("session_org_key");
    EXPECT_EQ(preferences.string("session_org_id"), "org-1");
    EXPECT_FALSE(preferences.contains("session_org_key"));
    preferences.sync();
    EXPECT_EQ(runner::DesktopPreferences(path).string("session_org_id"), "org-1") << "on disk after sync()";

    // A burst of writes to one key. Whether or not they are merged on the way, the file must end
    // with 200, not with an earlier number that arrived late.
    for (int version = 1; version <= 200; ++version) preferences.setValue("sync_version_products_org-1", version);
    preferences.setValue("sync/products", 1);
    preferences.setValue("sync/brands", 2);
    // Removes the group "sync", that is sync/products and sync/brands. The key
    // sync_version_products_org-1 begins with the same letters but is not in the group, and must
    // stay.
    preferences.remove("sync");
    EXPECT_EQ(preferences.value("sync_version_products_org-1").toInt(), 200);
    EXPECT_FALSE(preferences.contains("sync/products")) << "a group goes with its keys";
    // Written last and without sync(), so it reaches the file only if the store's destructor waits
    // for pending changes.
    preferences.setValue("session_store_ids", QStringList({"s1", "s2"}));
  }
  runner::DesktopPreferences again(path);
  EXPECT_EQ(again.value("sync_version_products_org-1").toInt(), 200) << "the last of a burst is the one kept";
  EXPECT_FALSE(again.contains("sync/brands"));
  EXPECT_TRUE(again.contains("session_org_id"));
  EXPECT_FALSE(again.contains("session_org_key"));
  EXPECT_EQ(again.string("session_org_id"), "org-1");
  EXPECT_EQ(again.value("session_store_ids").toStringList(), QStringList({"s1", "s2"}));
  EXPECT_EQ(again.value("missing", "fallback").toString(), "fallback");
  QStringList keys = again.keys();
  keys.sort();
  // The complete list shows that nothing else is left: of the keys set above, session_org_key and
  // the two sync/ keys were removed. It is sorted first, so the check does not depend on the order
  // in which keys() returns them.
  EXPECT_EQ(keys, QStringList({"session_org_id", "session_store_ids", "sync_version_products_org-1"}));
}

TEST(Preferences, TheDefaultPathIsOrgSlashAppConfUnderTheConfigFolder) {
  const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
                           QCoreApplication::organizationName() + "/" + QCoreApplication::applicationName() + ".conf";
  EXPECT_EQ(runner::DesktopPreferences::defaultPath(), expected);
  // Only the path is asked for here. This is the user's real settings location, so the test must
  // not set or remove values through this store.
  runner::DesktopPreferences preferences;
  EXPECT_EQ(preferences.filePath(), expected);
}

// ---- device information ---------------------------------------------------------------

TEST(DeviceInfo, TheGuidIsStableAndNeverTheRawMachineId) {
  QTemporaryDir dir;
  const QByteArray id = "4c4c4544003957108052b4c04f384d32";
  writeFile(dir.filePath("machine-id"), id + "\n");
  runner::DesktopDeviceInfo first({dir.filePath("machine-id")});
  // Candidate files are tried in order: the missing one is skipped and the second gives the same
  // guid as reading it directly.
  runner::DesktopDeviceInfo second({dir.filePath("missing"), dir.filePath("machine-id")});
  const QString guid = first.systemGuid();
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(guid).hasMatch()) << guid.toStdString();
  EXPECT_EQ(second.systemGuid(), guid);
  EXPECT_EQ(first.systemGuid(), guid);
  EXPECT_FALSE(guid.contains(QString::fromLatin1(id)));
  EXPECT_NE(guid, QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex()))
      << "keyed for this application, not a plain hash anyone can recompute";
  EXPECT_NE(runner::DesktopDeviceInfo::guidFor("another-machine"), guid);
  // The line end is not part of the id, so the file's content with its newline and the bare id
  // give one guid. Otherwise the guid would depend on how the id was read.
  EXPECT_EQ(runner::DesktopDeviceInfo::guidFor(id + "\n"), guid);
}

TEST(DeviceInfo, NoMachineIdGivesAnEmptyGuid) {
  QTemporaryDir dir;
  // A file holding only a line end counts as having no id. The result is empty rather than the
  // hash of an empty text, which would be the same on every such machine.
  writeFile(dir.filePath("empty"), "\n");
  runner::DesktopDeviceInfo info({dir.filePath("missing"), dir.filePath("empty")});
  EXPECT_EQ(info.systemGuid(), QString());
}

TEST(DeviceInfo, ThisMachinesGuidDoesNotDiscloseItsId) {
  runner::DesktopDeviceInfo info;
  QFile file("/etc/machine-id");
  if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no /etc/machine-id here";
  const QString raw = QString::fromLatin1(file.readAll().trimmed());
  if (raw.isEmpty()) GTEST_SKIP() << "empty /etc/machine-id";
  // The length is that of a SHA-256 digest in hex: 32 bytes, two digits each.
  EXPECT_EQ(info.systemGuid().size(), 64);
  EXPECT_FALSE(info.systemGuid().contains(raw));
  EXPECT_FALSE(info.computerName().isEmpty());
  EXPECT_FALSE(info.osName().isEmpty());
  EXPECT_FALSE(info.osVersion().isEmpty());
}

// ---- package information, screens, push, thermal printers ----------------------------

TEST(PackageInfo, VersionFromTheBuild) {
  runner::DesktopPackageInfo info;
  EXPECT_EQ(info.version(), QStringLiteral(MORVIA_VERSION));
  EXPECT_EQ(info.appName(), QCoreApplication::applicationName());
  EXPECT_EQ(info.packageName(), "cl.morvia.Morvia");
  EXPECT_FALSE(info.buildNumber().isEmpty());
}

TEST(Screens, ListsEveryScreenPrimaryFirst) {
  runner::DesktopScreens screens;
  const QList<ScreenInfo> list = screens.screens();
  ASSERT_EQ(list.size(), QGuiApplication::screens().size());
  ASSERT_FALSE(list.isEmpty());
  // Callers may take the first entry as the primary screen; the checks below compare it field by
  // field with Qt's own primary screen.
  EXPECT_TRUE(list.first().primary);
  EXPECT_EQ(list.first().name, QGuiApplication::primaryScreen()->name());
  EXPECT_EQ(list.first().geometry, QGuiApplication::primaryScreen()->geometry());
  EXPECT_EQ(list.first().availableGeometry, QGuiApplication::primaryScreen()->availableGeometry());
  EXPECT_GT(list.first().devicePixelRatio, 0.0);
  EXPECT_FALSE(list.first().geometry.isEmpty());
}

TEST(Push, NotAvailableOnTheDesktopAndNeverThrows) {
  runner::DesktopPushCore core;
  runner::DesktopPushMessaging messaging;
  EXPECT_FALSE(core.isAvailable());
  // The push calls still finish, with false, Denied, an empty token or no message, so a caller can
  // await them without handling the desktop separately.
  EXPECT_FALSE(test::await(core.initialize()));
  EXPECT_EQ(test::await(messaging.requestPermission()), PushPermission::Denied);
  EXPECT_EQ(test::await(messaging.token()), QString());
  auto deleted = messaging.deleteToken();
  EXPECT_NO_THROW(test::await(deleted));
  EXPECT_FALSE(test::await(messaging.initialMessage()).has_value());
}

// The error a failed future carries (work run on the thread pool comes back wrapped).
template <class T>
QString thermalFailureOf(QFuture<T> future) {
  // Waits without rethrowing first, so a future that does not finish is reported as a failed
  // expectation.
  EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
  try {
    // The inner try unwraps and the outer one reads the text. An exception that is not a
    // QException comes back from the thread pool inside QUnhandledException, whose own what()
    // would hide the message; one set directly on the future skips the inner handler.
    try {
      future.waitForFinished();
    } catch (const QUnhandledException& e) {
      // A wrapper with nothing inside is thrown on as it is and still ends in the outer handler.
      if (e.exception()) std::rethrow_exception(e.exception());
      throw;
    }
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  // An empty string stands for success; the printing test below compares with "" for that reason.
  return QString();
}

TEST(ThermalPrinters, UsbPrintersAreTheKernelsPrinterDevices) {
  QTemporaryDir dir;
  const QString dev = dir.filePath("dev-usb");
  const QString sys = dir.filePath("usbmisc");
  QDir().mkpath(dev);
  QDir().mkpath(sys + "/lp0/device");
  // Created out of order on purpose: by number the result is lp0, lp2, lp10, while sorting as text
  // would put lp10 before lp2. hiddev0 is there to be left out.
  for (const char* name : {"lp10", "lp0", "lp2", "hiddev0"}) {
    QFile f(dev + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFile id(sys + "/lp0/device/ieee1284_id");
  ASSERT_TRUE(id.open(QIODevice::WriteOnly));
  // The display name joins the MFG and MDL fields, here "EPSON" and "TM-T20II"; the other fields
  // are ignored. Only lp0 gets an identity, so lp2 covers the case without one.
  id.write("MFG:EPSON;CMD:ESC/POS;MDL:TM-T20II;CLS:PRINTER;");
  id.close();

  runner::DesktopThermalPrinters printers(dev, sys);
  const auto usb = test::await(printers.listPrinters(ThermalPrinterType::Usb));
  ASSERT_EQ(usb.size(), 3) << "only the lp devices, in number order";
  EXPECT_EQ(usb[0].name, "EPSON TM-T20II");
  EXPECT_EQ(usb[0].address, dev + "/lp0");
  EXPECT_EQ(usb[1].name, "") << "no identity: the app names it";
  EXPECT_EQ(usb[1].address, dev + "/lp2");
  EXPECT_EQ(usb[2].address, dev + "/lp10");
  EXPECT_TRUE(test::await(printers.connectPrinter(usb[0])));

  // The length is given explicitly, so the ticket is exactly these bytes: 2 for the first command,
  // 4 letters, 1 line feed and 3 for the last command, 10 in all.
  const QByteArray ticket("\x1b@hola\n\x1dV0", 10);
  EXPECT_EQ(thermalFailureOf(printers.printBytes(usb[1], ticket)), "");
  // The device is a plain empty file here, so its content afterwards is exactly what was sent,
  // with no bytes added or converted.
  QFile written(dev + "/lp2");
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), ticket);

  // Only a printer device of the folder is ever opened.
  for (const QString& address : {dir.filePath("elsewhere/lp0"), dev + "/hiddev0", dev + "/../dev-usb/lp0x"})
    EXPECT_TRUE(thermalFailureOf(printers.printBytes({ThermalPrinterType::Usb, "", address}, ticket))
                    .startsWith("dirección no válida")) << address.toStdString();
  // The address has the right folder and form, but no such device exists. It gets a message of its
  // own, so an unplugged printer can be told from an invalid address.
  EXPECT_EQ(thermalFailureOf(printers.printBytes({ThermalPrinterType::Usb, "", dev + "/lp7"}, ticket)),
            QString("la impresora %1/lp7 no está conectada").arg(dev));
}

TEST(ThermalPrinters, BluetoothReadsAsOffAndCannotPrint) {
  QTemporaryDir dir;
  runner::DesktopThermalPrinters printers(dir.filePath("none"), dir.filePath("none"));
  EXPECT_FALSE(test::await(printers.isBluetoothOn()));
  EXPECT_TRUE(test::await(printers.listPrinters(ThermalPrinterType::Bluetooth)).isEmpty());
  EXPECT_TRUE(test::await(printers.listPrinters(ThermalPrinterType::Usb)).isEmpty()) << "no folder: no printers";
  const ThermalPrinter printer{ThermalPrinterType::Bluetooth, "TM-20", "00:11:22:33:44:55"};
  EXPECT_FALSE(test::await(printers.connectPrinter(printer)));
  EXPECT_EQ(thermalFailureOf(printers.printBytes(printer, QByteArray("\x1b@", 2))),
            runner::DesktopThermalPrinters::kBluetoothUnavailable);
  // The long field names MANUFACTURER and MODEL are accepted as well as MFG and MDL. An empty
  // identity gives an empty name, as for lp2 in the test above.
  EXPECT_EQ(runner::DesktopThermalPrinters::nameFromDeviceId("MANUFACTURER:Star;MODEL:TSP100;"), "Star TSP100");
  EXPECT_EQ(runner::DesktopThermalPrinters::nameFromDeviceId(""), "");
}

// ---- connectivity ---------------------------------------------------------------------

TEST(Connectivity, OnlyDisconnectedIsOffline) {
  using R = QNetworkInformation::Reachability;
  EXPECT_FALSE(runner::DesktopConnectivity::onlineFor(R::Disconnected));
  // Unknown, Local and Site count as online, so the app is treated as offline only on a definite
  // report of no connection.
  EXPECT_TRUE(runner::DesktopConnectivity::onlineFor(R::Unknown));
  EXPECT_TRUE(runner::DesktopConnectivity::onlineFor(R::Local));
  EXPECT_TRUE(runner::DesktopConnectivity::onlineFor(R::Site));
  EXPECT_TRUE(runner::DesktopConnectivity::onlineFor(R::Online));
}

TEST(Connectivity, UsesNetworkManagerOrGlibAndAgreesWithIt) {
  runner::DesktopConnectivity first;
  runner::DesktopConnectivity second;  // shares the process's monitor
  EXPECT_EQ(first.backendName(), second.backendName());
  if (first.backendName().isEmpty()) {
    EXPECT_TRUE(first.isOnline()) << "no backend: online";
    // Returns before the last check, because QNetworkInformation::instance() is null when no
    // backend is loaded.
    return;
  }
  EXPECT_TRUE(first.backendName() == "networkmanager" || first.backendName() == "glib")
      << first.backendName().toStdString();
  // Compares with the live reachability passed through the same mapping, so the test holds on a
  // machine that is offline too.
  EXPECT_EQ(first.isOnline(), runner::DesktopConnectivity::onlineFor(QNetworkInformation::instance()->reachability()));
}

// ---- local notifications --------------------------------------------------------------

TEST(LocalNotifications, WithoutASessionBusNothingIsShownAndNothingThrows) {
  QDBusConnection dead = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/morvia-bus"),
                                                       QStringLiteral("morvia-dead-bus"));
  // Confirms that the connection really failed; with a working bus the false below would prove
  // nothing about this case.
  ASSERT_FALSE(dead.isConnected());
  runner::DesktopLocalNotifications notifications(dead);
  EXPECT_FALSE(test::await(notifications.show("Título", "Cuerpo")));
}

TEST(LocalNotifications, TheDesktopNotificationServerReceivesTitleAndBody) {
  const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
  ASSERT_FALSE(runSession.isEmpty()) << "dbus-run-session is missing";
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // dbus-run-session starts a bus of its own, so the notification does not reach the desktop of
  // whoever runs the tests.
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  probe.setProcessEnvironment(env);
  probe.start(runSession, {QStringLiteral("--config-file=") + QStringLiteral(MORVIA_DBUS_CONFIG_PATH), QStringLiteral("--"),
                           QStringLiteral(MORVIA_DBUS_PROBE_PATH), QStringLiteral("notify")});
  ASSERT_TRUE(probe.waitForFinished(30000));
  const QString out = QString::fromUtf8(probe.readAllStandardOutput());
  EXPECT_EQ(probe.exitCode(), 0) << out.toStdString() << probe.readAllStandardError().toStdString();
  // Title and body are not passed on the command line, so the texts expected here must be kept in
  // step with what the probe sends and prints.
  EXPECT_TRUE(out.contains("shown=1 summary=Venta sincronizada body=Folio 123")) << out.toStdString();
}
