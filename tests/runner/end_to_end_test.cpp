// The real program end to end: Morvia with the real App, a fresh home folder, on an Xvfb
// display, against the test server program (plaintext). It walks what a new shop owner
// does: a wrong then a right password, enrolment, the home with the organisation's
// name, a module and back to "Inicio" at 1440x900 and at 1024x700, dark mode, sign-out.
// Keys and clicks go through xdotool; every step leaves a screenshot in
// MORVIA_E2E_SHOTS_DIR (build-test/e2e-screenshots) to be looked at.
//
// Skipped when Xvfb or xdotool is not installed.
#include "proto/auth.pb.h"
#include "proto/device.pb.h"
#include "proto/organization.pb.h"
#include "proto/store.pb.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <optional>

namespace morvia::test {
namespace {

const char* const kSignIn = "/auth.AuthService/SignIn";
const char* const kStores = "/store.StoreService/GetStoresByOrg";
const char* const kRegister = "/device.DeviceService/RegisterDevice";
const char* const kOrganization = "/organization.OrganizationService/GetOrganization";
const char* const kSignOut = "/auth.AuthService/SignOut";
const QString kOrgName = QStringLiteral("Panadería La Espiga");
// "Inicio" in the module's menu column of a 1440 wide window.
constexpr int kInicioY = 114;

QByteArray route(const char* path, int code, const QByteArray& message, const google::protobuf::MessageLite* answer) {
  QByteArray line = QByteArray(path) + '\t' + QByteArray::number(code) + '\t' + message;
  if (answer) line += '\t' + QByteArray::fromStdString(answer->SerializeAsString()).toBase64();
  return line + '\n';
}

// The share of pixels that differ between two images of one size (0 to 1).
double difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1.0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) differing += p[col] != q[col];
  }
  return double(differing) / (double(x.width()) * x.height());
}

double meanLightness(const QImage& image) {
  const QImage small = image.scaled(160, 100).convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) sum += QColor(small.pixel(x, y)).lightnessF();
  return sum / (small.width() * small.height());
}

// The first large block of exactly `colour` below the title bar: the rows where a run
// of at least 100 such pixels starts at the same place (the point-of-sale card is the
// only large brand-green area of the home; the cards' icons are small).
QRect blockOf(const QImage& image, QRgb colour) {
  const auto same = [&](int x, int y) {
    const QRgb p = image.pixel(x, y);
    return std::abs(qRed(p) - qRed(colour)) <= 8 && std::abs(qGreen(p) - qGreen(colour)) <= 8 &&
           std::abs(qBlue(p) - qBlue(colour)) <= 8;
  };
  for (int y = 60; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!same(x, y)) continue;
      int end = x;
      while (end + 1 < image.width() && same(end + 1, y)) ++end;
      if (end - x + 1 < 100) {
        x = end;
        continue;
      }
      // Below the rounded corner, the card's left padding is plain fill down to its
      // bottom corner.
      const int row = std::min(image.height() - 1, y + 30);
      int left = x;
      while (left > 0 && same(left - 1, row)) --left;
      const int probe = left + 8;
      int bottom = row;
      while (bottom + 1 < image.height() && same(probe, bottom + 1)) ++bottom;
      return QRect(QPoint(left, y), QPoint(end, bottom + 30));
    }
  }
  return {};
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfbPath = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    xdotoolPath = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfbPath.isEmpty() || xdotoolPath.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(dir.isValid());
    shots = QStringLiteral(MORVIA_E2E_SHOTS_DIR);
    QDir(shots).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(shots));
    routesPath = dir.filePath(QStringLiteral("routes.tsv"));
    callsPath = dir.filePath(QStringLiteral("calls.tsv"));
  }

  void TearDown() override {
    for (QProcess* p : {&app, &server, &xvfb}) {
      if (p->state() == QProcess::NotRunning) continue;
      if (p == &server) p->closeWriteChannel();  // the server ends when its input closes
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(2000);
      }
    }
  }

  void writeRoutes(const QByteArray& text) {
    QFile out(routesPath + QStringLiteral(".new"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    QFile::remove(routesPath);
    ASSERT_TRUE(QFile::rename(routesPath + QStringLiteral(".new"), routesPath));  // read whole by the server
  }

  QByteArray routes(bool rightPassword) const {
    auth::SignInResponse session;
    session.set_org_id("org-1");
    session.set_user_id("u-1");
    session.set_name("Ana María Rojas");
    session.set_email("ana@laespiga.cl");
    session.set_role("admin");
    session.set_session_token("tok-e2e-0001");
    store::GetStoresByOrgResponse stores;
    for (const auto& [id, name, address] : {std::tuple{"s-1", "Casa Matriz", "Av. Providencia 1234, Providencia"},
                                            std::tuple{"s-2", "Sucursal Ñuñoa", "Irarrázaval 2550, Ñuñoa"}}) {
      auto* item = stores.add_stores();
      item->set_id(id);
      item->set_name(name);
      item->set_address(address);
    }
    device::RegisterDeviceResponse device;
    device.set_id("dev-1");
    device.set_store_id("s-1");
    device.set_name("Caja 1");
    device.set_cert_fingerprint("fp-e2e");
    device.set_active(true);
    device.set_created_at("2026-12-14T20:00:00Z");
    device.set_os("macos");
    organization::GetOrganizationResponse org;
    org.set_id("org-1");
    org.set_name(kOrgName.toStdString());
    org.set_tax_id("76.123.456-7");
    auth::SignOutResponse signedOut;
    QByteArray text;
    if (rightPassword)
      text += route(kSignIn, 0, {}, &session);
    else
      text += route(kSignIn, 16, "credenciales invalidas", nullptr);
    text += route(kStores, 0, {}, &stores);
    text += route(kRegister, 0, {}, &device);
    text += route(kOrganization, 0, {}, &org);
    text += route(kSignOut, 0, {}, &signedOut);
    return text;
  }

  int callsTo(const char* path) const {
    QFile in(callsPath);
    if (!in.open(QIODevice::ReadOnly)) return 0;
    int n = 0;
    while (!in.atEnd())
      if (in.readLine().startsWith(QByteArray(path) + '\t')) ++n;
    return n;
  }

  static bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > ms) return false;
      QThread::msleep(50);
    }
    return true;
  }

  QProcessEnvironment displayEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
  }

  QString xdotool(const QStringList& args) const {
    QProcess p;
    p.setProcessEnvironment(displayEnvironment());
    p.start(xdotoolPath, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  void startServer() {
    writeRoutes(routes(false));
    server.start(QStringLiteral(MORVIA_TEST_SERVER_PATH),
                 {QStringLiteral("--plaintext"), QStringLiteral("--routes"), routesPath, QStringLiteral("--calls"),
                  callsPath});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
          server.waitForReadyRead(100);
          out += server.readAllStandardOutput();
          return out.contains("ready");
        },
        15000));
    for (const QByteArray& line : out.split('\n'))
      if (line.startsWith("port ")) port = line.mid(5).trimmed();
    ASSERT_FALSE(port.isEmpty());
  }

  void startDisplay() {
    for (int n = 90; n < 140; ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
          QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
        continue;
      display = QStringLiteral(":%1").arg(n);
      xvfb.start(xvfbPath, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1440x900x24"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!xvfb.waitForStarted(5000)) continue;
      if (waitUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); }, 10000)) return;
      xvfb.kill();
      xvfb.waitForFinished(2000);
    }
    FAIL() << "no free X display";
  }

  void startProgram() {
    const QString home = dir.filePath(QStringLiteral("home"));
    for (const char* sub : {"home", "config", "data", "cache"}) ASSERT_TRUE(QDir().mkpath(dir.filePath(sub)));
    QProcessEnvironment env = displayEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("MORVIA_API_KEY"), QStringLiteral("test"));
    env.insert(QStringLiteral("MORVIA_GRPC_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("MORVIA_GRPC_PORT"), QString::fromLatin1(port));
    env.insert(QStringLiteral("MORVIA_GRPC_TLS"), QStringLiteral("0"));
    env.insert(QStringLiteral("MORVIA_SYNC_HOST"), QString());
    env.insert(QStringLiteral("MORVIA_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/"));
    env.insert(QStringLiteral("MORVIA_MEDIA_URL"), QStringLiteral("http://127.0.0.1:9/"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(dir.filePath(QStringLiteral("program.out")));
    app.start(QStringLiteral(MORVIA_PROGRAM_PATH), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(waitUntil(
        [&] {
          window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                            QStringLiteral("^Morvia$")})
                       .split(QLatin1Char('\n'))
                       .value(0);
          return !window.isEmpty();
        },
        30000))
        << "the window did not appear";
  }

  void resize(int width, int height) {
    xdotool({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
    xdotool({QStringLiteral("windowsize"), window, QString::number(width), QString::number(height)});
    size = QSize(width, height);
    xdotool({QStringLiteral("windowfocus"), window});
  }

  QImage grab() const {
    const QString file = dir.filePath(QStringLiteral("grab.png"));
    QFile::remove(file);
    QProcess p;
    p.setProcessEnvironment(displayEnvironment());
    p.start(QStringLiteral(MORVIA_SCREEN_GRAB_PATH), {file});
    p.waitForFinished(10000);
    return QImage(file).copy(QRect(QPoint(0, 0), size));
  }

  // Waits until nothing moves on screen any more (at most `ms`), then saves the step.
  QImage shot(const QString& name, int ms = 6000) {
    QImage last = grab();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QThread::msleep(250);
      QImage next = grab();
      const bool still = difference(last, next) == 0.0;
      last = next;
      if (still) break;
    }
    last.save(QStringLiteral("%1/%2-%3.png").arg(shots).arg(++step, 2, 10, QLatin1Char('0')).arg(name));
    return last;
  }

  // Keys and text go to the window that has the focus (an open sheet is a window of
  // its own, focused by the program).
  void key(const QString& keys) {
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
  }
  void keys(const QStringList& sequence) {
    for (const QString& k : sequence) key(k);
  }
  void type(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
  }
  void click(QPoint at) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
  }

  // The home's second card ("Productos"), beside the green point-of-sale card.
  QPoint productsCard(const QImage& home) {
    const QRect pos = blockOf(home, qRgb(0x0E, 0x7A, 0x57));
    EXPECT_TRUE(pos.isValid() && pos.width() > 100 && pos.height() > 80)
        << "no point-of-sale card on the home: " << pos.x() << "," << pos.y() << " " << pos.width() << "x" << pos.height();
    return QPoint(pos.right() + 16 + pos.width() / 2, pos.center().y());
  }

  QTemporaryDir dir;
  QString xvfbPath, xdotoolPath, shots, routesPath, callsPath, display, window;
  QByteArray port;
  QProcess server, xvfb, app;
  QSize size{1440, 900};
  int step = 0;
};

TEST_F(EndToEnd, ANewShopOwnerSignsInEnrolsWalksTheModulesAndSignsOut) {
  startServer();
  startDisplay();
  startProgram();
  resize(1440, 900);
  const QImage login = shot(QStringLiteral("login-1440x900"));

  // A wrong password: the server refuses, the page says so and keeps the form.
  type(QStringLiteral("ana"));
  key(QStringLiteral("Return"));  // the user field moves on to the password
  type(QStringLiteral("clave-mala"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignIn) == 1; }, 20000)) << "no sign-in call reached the server";
  const QImage refused = shot(QStringLiteral("login-wrong-password"), 2500);
  EXPECT_GT(difference(login, refused), 0.0005) << "nothing on screen tells of the refusal";

  // The right password: on to the enrolment of this terminal.
  writeRoutes(routes(true));
  key(QStringLiteral("ctrl+a"));
  type(QStringLiteral("clave-buena"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignIn) == 2 && callsTo(kStores) >= 1; }, 20000))
      << "signed in, but the stores were not asked for";
  shot(QStringLiteral("device-setup"));

  // The name field has the focus; Tab to the store, Down picks the first, Tab to the
  // button, Enter presses it.
  type(QStringLiteral("Caja 1"));
  keys({QStringLiteral("Tab"), QStringLiteral("Down")});
  shot(QStringLiteral("device-setup-filled"), 1500);
  keys({QStringLiteral("Tab"), QStringLiteral("Return")});
  ASSERT_TRUE(waitUntil([&] { return callsTo(kRegister) == 1; }, 20000)) << "the enrolment was not sent";
  ASSERT_TRUE(waitUntil([&] { return callsTo(kOrganization) >= 1; }, 20000)) << "the home did not ask for the organisation";
  const QImage home = shot(QStringLiteral("home-1440x900"));

  // A module, and back to "Inicio" from its menu column.
  click(productsCard(home));
  const QImage module = shot(QStringLiteral("module-products-1440x900"));
  EXPECT_GT(difference(home, module), 0.2);
  click(QPoint(60, kInicioY));
  const QImage homeAgain = shot(QStringLiteral("home-again-1440x900"));
  EXPECT_LT(difference(home, homeAgain), 0.05) << "not back on the home";

  // The same at 1024x700: the menu is in a drawer behind the page bar's menu button.
  resize(1024, 700);
  const QImage narrowHome = shot(QStringLiteral("home-1024x700"));
  click(productsCard(narrowHome));
  const QImage narrowModule = shot(QStringLiteral("module-products-1024x700"));
  EXPECT_GT(difference(narrowHome, narrowModule), 0.2);
  click(QPoint(28, 44 + 28));  // the page bar's menu button
  shot(QStringLiteral("module-drawer-1024x700"));
  key(QStringLiteral("Return"));  // the drawer opens with "Inicio" focused
  const QImage narrowBack = shot(QStringLiteral("home-back-1024x700"));
  EXPECT_LT(difference(narrowHome, narrowBack), 0.05) << "not back on the home";

  // Dark mode from the account sheet, then sign out from it.
  resize(1440, 900);
  const QImage wideHome = shot(QStringLiteral("home-1440x900-before-dark"));

  // The bell opens the notifications drawer from the right edge; Escape closes it.
  click(QPoint(1440 - 66, 22));
  const QImage drawer = shot(QStringLiteral("notifications-drawer"));
  EXPECT_GT(difference(wideHome, drawer), 0.05) << "the drawer did not open";
  key(QStringLiteral("Escape"));
  const QImage drawerClosed = shot(QStringLiteral("notifications-drawer-closed"));
  EXPECT_LT(difference(wideHome, drawerClosed), 0.05) << "the drawer did not close";

  // Settings, then its notification groups page.
  click(QPoint(580, 619));  // "Configuración"
  const QImage settings = shot(QStringLiteral("settings-module"));
  click(QPoint(103, 353));  // "Notificaciones"
  EXPECT_GT(difference(settings, shot(QStringLiteral("settings-notification-groups"))), 0.01);
  click(QPoint(62, 399));  // "SII"
  EXPECT_GT(difference(settings, shot(QStringLiteral("settings-sii"))), 0.01);
  click(QPoint(90, 490));  // "Periféricos"
  EXPECT_GT(difference(settings, shot(QStringLiteral("settings-peripherals"))), 0.01);
  click(QPoint(60, kInicioY));
  EXPECT_LT(difference(wideHome, shot(QStringLiteral("home-from-settings"))), 0.05) << "not back on the home";
  click(QPoint(1440 - 26, 22));  // "Mi cuenta"
  shot(QStringLiteral("account-sheet"));
  // The sheet opens with "Sistema" focused; "Claro", "Oscuro" follow.
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});
  shot(QStringLiteral("account-sheet-dark"));
  key(QStringLiteral("Escape"));
  const QImage darkHome = shot(QStringLiteral("home-dark-1440x900"));
  EXPECT_LT(meanLightness(darkHome), 0.3) << "the home is not dark";
  click(QPoint(1440 - 26, 22));
  shot(QStringLiteral("account-sheet-dark-again"));
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});  // "Cerrar sesión"
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignOut) == 1; }, 20000)) << "no remote sign-out";
  const QImage signedOut = shot(QStringLiteral("login-dark-after-sign-out"));
  EXPECT_LT(meanLightness(signedOut), 0.3);
  EXPECT_GT(difference(darkHome, signedOut), 0.2);
}

}  // namespace
}  // namespace morvia::test
