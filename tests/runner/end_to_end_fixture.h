// The fixture of the real program's end-to-end runs: Morvia with the real App, a fresh
// home folder, on an Xvfb display, against the test server program (plaintext), started
// the way scripts/run starts it headless (scripts/launch) on a session with no Secret
// Service. The shop's server side is `routes()`; a run that needs more answers puts
// them in `extraRoutes`, which come first (the server answers with the first route of a
// path). Keys and clicks go through xdotool; every step leaves a screenshot in
// MORVIA_E2E_SHOTS_DIR (build-test/e2e-screenshots, one folder per test) to be looked at.
//
// Runs are skipped when Xvfb or xdotool is not installed.
#pragma once
#include "proto/auth.pb.h"
#include "proto/customer.pb.h"
#include "proto/device.pb.h"
#include "proto/organization.pb.h"
#include "proto/paymentkind.pb.h"
#include "proto/product.pb.h"
#include "proto/sale.pb.h"
#include "proto/sii.pb.h"
#include "proto/store.pb.h"
#include "proto/user.pb.h"
#include "helpers/x_display_grab.h"
#include "taxsign_material.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtNetwork/QLocalSocket>
#include <gtest/gtest.h>
#include <sqlite3.h>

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
const char* const kUpdateOrganization = "/organization.OrganizationService/UpdateOrganization";
const char* const kOrgSettings = "/organization.OrganizationService/GetOrgSettings";
const char* const kUpdateOrgSettings = "/organization.OrganizationService/UpdateOrgSettings";
const char* const kSignOut = "/auth.AuthService/SignOut";
const char* const kProductsPull = "/product.ProductService/GetProductsSync";
const char* const kPaymentKinds = "/paymentkind.PaymentKindService/ListPaymentKinds";
const char* const kLeaseFolios = "/sii.SiiService/LeaseFolios";
const char* const kCerts = "/sii.SiiService/ListCerts";
const char* const kFolioRanges = "/sii.SiiService/ListFolios";
const char* const kCreateSale = "/sale.SaleService/CreateSale";
const char* const kListRoles = "/user.UserService/ListRoles";
const char* const kCreateRole = "/user.UserService/CreateRole";
const char* const kListUsers = "/user.UserService/ListUsers";
const char* const kCreateUser = "/user.UserService/CreateUser";
const char* const kOrgConfigSync = "/organization.OrganizationService/GetOrgConfigSync";
const char* const kCertsSync = "/sii.SiiService/ListCertsSync";
const char* const kLocations = "/stock.StockService/ListLocations";
const char* const kSigningMaterial = "/sii.SiiService/GetSigningMaterial";
const char* const kDeviceLeases = "/sii.SiiService/ListDeviceLeases";
const char* const kReportFolios = "/sii.SiiService/ReportFolioConsumption";
const char* const kListCustomers = "/customer.CustomerService/ListCustomers";
// The shop's tax id as the emitter row keeps it, and so as its CAF names it.
const char* const kShopRut = "76123456-0";
// The shop's catalogue: bread sold by its barcode, milk found by name, and a cake; all
// three pinned to the quick grid.
const char* const kBreadBarcode = "7801234500017";
const QString kOrgName = QStringLiteral("Panadería La Espiga");
// The selling screen's back button, at the left of its bar under the window's title bar.
constexpr QPoint kPosBack(28, 70);
// The page bar's primary action at 1440x900 ("Nuevo rol", "Nuevo usuario", "Nuevo
// proveedor", "Nueva orden").
constexpr QPoint kNewInBar(1320, 72);
const char* const kListSuppliers = "/supplier.SupplierService/ListSuppliers";
const char* const kListPurchases = "/purchase.PurchaseService/ListPurchases";
const char* const kListStock = "/stock.StockService/ListStock";
const char* const kStockStats = "/stock.StockService/GetStockStats";
const char* const kMovements = "/stock.StockService/ListMovements";
// The page bar's menu button of a module in a 1024 wide window.
constexpr QPoint kNarrowMenuButton(28, 44 + 28);
// On "Periféricos" at 1440x900: the scale card's "Peso" and its "Guardar".
constexpr QPoint kPesoChoice(696, 203);
constexpr QPoint kScaleSave(1151, 261);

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

// Not every walk reads it.
[[maybe_unused]] double meanLightness(const QImage& image) {
  const QImage small = image.scaled(160, 100).convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) sum += QColor(small.pixel(x, y)).lightnessF();
  return sum / (small.width() * small.height());
}

// The first large block of exactly `colour` below the title bar: the rows where a run
// of at least 100 such pixels starts at the same place (the point-of-sale card is the
// only large brand-green area of the home; the cards' icons are small).
[[maybe_unused]] QRect blockOf(const QImage& image, QRgb colour) {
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
    // One folder per test, so one test's run leaves the other's pictures alone.
    shots = QStringLiteral(MORVIA_E2E_SHOTS_DIR "/") +
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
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

  QByteArray routes(bool rightPassword, bool weightLabels = false) const {
    auth::SignInResponse session;
    session.set_org_id("org-1");
    session.set_user_id("u-1");
    session.set_name("Ana María Rojas");
    session.set_email("ana@laespiga.cl");
    session.set_role("admin");
    session.set_session_token("tok-e2e-0001");
    if (asSeller) {  // the seller the owner created, whose role opens "Ventas" only
      session.set_user_id("u-luis");
      session.set_name("Luis Soto");
      session.set_email("luis@laespiga.cl");
      session.set_role("Ventas");
      session.set_session_token("tok-e2e-0002");
      session.add_modules("sales");
    }
    user::ListRolesResponse roles;
    auto* admin = roles.add_roles();
    admin->set_id("r-admin");
    admin->set_name("Administrador");
    admin->set_active(true);
    if (sellerRole) {
      auto* seller = roles.add_roles();
      seller->set_id("r-ventas");
      seller->set_name("Ventas");
      seller->set_active(true);
      auto* permission = seller->add_permissions();
      permission->set_module("sales");
      permission->set_operation("view");
    }
    user::CreateRoleResponse roleCreated;
    roleCreated.set_id("r-ventas");
    user::ListUsersResponse users;
    auto* owner = users.add_users();
    owner->set_id("u-1");
    owner->set_name("Ana María Rojas");
    owner->set_email("ana@laespiga.cl");
    owner->set_role_id("r-admin");
    owner->set_role_name("Administrador");
    owner->set_active(true);
    user::CreateUserResponse userCreated;
    userCreated.set_id("u-luis");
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
    org.set_tax_id("76.123.456-0");
    // The settings of the shop: its scale labels encode the price until the owner
    // switches them to the weight; the server then stores and answers that.
    organization::OrgSettingsData settings;
    settings.set_tax_rate_pct(19);
    settings.set_sells("products");
    settings.set_scale_encoding(weightLabels ? "weight" : "price");
    settings.set_razon_social("Panadería La Espiga SpA");
    settings.set_acteco_code("107100");
    settings.set_acteco_desc("Elaboración de productos de panadería");
    settings.set_dir_origen("Av. Providencia 1234");
    settings.set_cmna_origen("Providencia");
    settings.set_ciudad_origen("Santiago");
    settings.set_fch_resol("2024-03-01");
    settings.set_nro_resol(0);
    organization::GetOrgSettingsResponse storedSettings;
    storedSettings.set_org_id("org-1");
    *storedSettings.mutable_settings() = settings;
    organization::UpdateOrgSettingsResponse savedSettings;
    *savedSettings.mutable_settings() = settings;
    savedSettings.mutable_settings()->set_scale_encoding("weight");
    organization::UpdateOrganizationResponse savedOrg;
    savedOrg.set_id(org.id());
    savedOrg.set_name(org.name());
    savedOrg.set_tax_id(org.tax_id());
    // The tax authority's side as the SII page shows it: the shop's certificate, and
    // folios for facturas only (boletas have none yet, so a sale's lease is refused).
    sii::ListSiiCertsResponse certs;
    sii::SiiCertItem* cert = certs.add_certs();
    cert->set_id("cert-1");
    cert->set_org_id("org-1");
    cert->set_holder_name("María Soto");
    cert->set_holder_rut("12.345.678-5");
    cert->set_valid_from("2026-01-15");
    cert->set_valid_until("2027-01-15");
    cert->set_active(true);
    cert->set_updated_at("2026-01-15T12:00:00Z");
    certs.set_total(1);
    // What the terminal stores to sign: the certificate with its password, and a block
    // of boleta folios with its CAF (both made at test time).
    sii::GetSigningMaterialResponse material;
    material.set_cert_id("cert-1");
    material.set_cert_pfx_b64(taxsign_test::base64(taxsign_test::certificate().pfxModern));
    material.set_cert_password(taxsign_test::kPassword);
    sii::ListDeviceLeasesResponse noLeases;
    sii::LeaseFoliosResponse lease;
    lease.set_lease_id("lease-39-1");
    lease.set_caf_id("caf-39");
    lease.set_dte_code(39);
    lease.set_lease_start(1);
    lease.set_lease_end(100);
    lease.set_caf_b64(taxsign_test::base64(
        taxsign_test::makeCaf({.rut = kShopRut, .tipoDte = 39, .desde = 1, .hasta = 100}).bytes));
    lease.set_environment("production");
    sii::ReportFolioConsumptionResponse reported;
    reported.set_accepted(1);
    organization::GetOrgConfigSyncResponse config;
    config.set_changed(true);
    config.mutable_config()->set_id("org-1");
    config.mutable_config()->set_name(kOrgName.toStdString());
    config.mutable_config()->set_tax_id("76.123.456-0");
    *config.mutable_config()->mutable_settings() = settings;
    config.mutable_config()->set_updated_at("2026-12-14T19:00:00Z");
    sii::ListSiiFoliosResponse folioRanges;
    sii::SiiFolioItem* range = folioRanges.add_folios();
    range->set_id("caf-33");
    range->set_org_id("org-1");
    range->set_auth_date("2026-02-01");
    range->set_dte_code(33);
    range->set_start_num(1);
    range->set_end_num(500);
    range->set_active(true);
    range->set_environment("production");
    range->set_issued_count(12);
    range->set_leased_count(40);
    folioRanges.set_total(1);
    auth::SignOutResponse signedOut;
    product::ListProductsResponse catalogue;
    for (const auto& [id, name, barcode, cents] :
         {std::tuple{"p-pan", "Pan amasado", kBreadBarcode, 189000},
          std::tuple{"p-leche", "Leche entera 1 L", "7802950000012", 109000},
          std::tuple{"p-queque", "Queque de naranja", "7800000000031", 350000}}) {
      auto* item = catalogue.add_products();
      item->set_id(id);
      item->set_org_id("org-1");
      item->set_sku(std::string("SKU-") + id);
      item->set_name(name);
      item->set_barcode(barcode);
      item->set_unit_price_cents(cents);
      item->set_net_price_cents(cents * 100 / 119);
      item->set_tax_rate_pct(19);
      item->set_active(true);
      item->set_is_pinned(true);
      item->set_category_id("cat-1");
      item->mutable_category()->set_name("Panadería");
      item->set_updated_at("2026-12-14T19:00:00Z");
    }
    // Cheese sold by weight, its PLU typed with leading zeros as the scale has it; its
    // price carries cents ($8.990,50 the kilo), as a server's price may.
    auto* cheese = catalogue.add_products();
    cheese->set_id("p-queso");
    cheese->set_org_id("org-1");
    cheese->set_sku("SKU-p-queso");
    cheese->set_name("Queso mantecoso");
    cheese->set_unit_price_cents(899050);
    cheese->set_net_price_cents(899050 * 100 / 119);
    cheese->set_tax_rate_pct(19);
    cheese->set_sale_type("weight");
    cheese->set_price_unit("kg");
    cheese->set_scale_plu("00123");
    cheese->set_active(true);
    cheese->set_updated_at("2026-12-14T19:00:00Z");
    catalogue.set_total(catalogue.products_size());
    catalogue.set_page_size(catalogue.products_size());
    paymentkind::ListPaymentKindsResponse kinds;
    for (const auto& [code, label, change, cashLike] : {std::tuple{"cash", "Efectivo", true, true},
                                                        std::tuple{"card_debit", "Débito", false, false},
                                                        std::tuple{"card_credit", "Crédito", false, false}}) {
      auto* kind = kinds.add_payment_kinds();
      kind->set_code(code);
      kind->set_label(label);
      kind->set_requires_change(change);
      kind->set_is_cash_equivalent(cashLike);
    }
    sale::CreateSaleResponse saleStored;
    saleStored.set_id("sale-1");
    QByteArray text = extraRoutes;
    if (rightPassword)
      text += route(kSignIn, 0, {}, &session);
    else
      text += route(kSignIn, 16, "credenciales invalidas", nullptr);
    text += route(kStores, 0, {}, &stores);
    text += route(kRegister, 0, {}, &device);
    text += route(kOrganization, 0, {}, &org);
    text += route(kOrgSettings, 0, {}, &storedSettings);
    text += route(kUpdateOrganization, 0, {}, &savedOrg);
    text += route(kUpdateOrgSettings, 0, {}, &savedSettings);
    text += route(kCerts, 0, {}, &certs);
    text += route(kFolioRanges, 0, {}, &folioRanges);
    text += route(kSignOut, 0, {}, &signedOut);
    text += route(kProductsPull, 0, {}, &catalogue);
    text += route(kPaymentKinds, 0, {}, &kinds);
    text += route(kOrgConfigSync, 0, {}, &config);
    text += route(kCertsSync, 0, {}, &certs);
    text += route(kSigningMaterial, 0, {}, &material);
    // No folio block for this terminal yet: the first boleta leases one.
    text += route(kDeviceLeases, 0, {}, &noLeases);
    text += route(kLeaseFolios, 0, {}, &lease);
    text += route(kReportFolios, 0, {}, &reported);
    text += route(kCreateSale, 0, {}, &saleStored);
    text += route(kListRoles, 0, {}, &roles);
    text += route(kCreateRole, 0, {}, &roleCreated);
    text += route(kListUsers, 0, {}, &users);
    text += route(kCreateUser, 0, {}, &userCreated);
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

  // The paths called so far, one a line (for failure messages).
  std::string calledPaths() const {
    QFile in(callsPath);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QByteArray out;
    while (!in.atEnd()) out += in.readLine().split('\t').value(0) + '\n';
    return out.toStdString();
  }

  // The requests of the calls to `path`, in order.
  QList<QByteArray> requestsTo(const char* path) const {
    QList<QByteArray> out;
    QFile in(callsPath);
    if (!in.open(QIODevice::ReadOnly)) return out;
    while (!in.atEnd()) {
      const QList<QByteArray> fields = in.readLine().trimmed().split('\t');
      if (fields.value(0) == path) out << QByteArray::fromBase64(fields.value(1));
    }
    return out;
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

  // Xvfb picks a free display itself and names it once it listens, so walks run side
  // by side never race for one number.
  void startDisplay() {
    xvfb.start(xvfbPath, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(5000)) << "Xvfb did not start";
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
          xvfb.waitForReadyRead(100);
          out += xvfb.readAllStandardOutput();
          return out.contains('\n') || xvfb.state() == QProcess::NotRunning;
        },
        15000))
        << "Xvfb named no display";
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    ASSERT_TRUE(ok) << "Xvfb named no display: " << out.toStdString();
    display = QStringLiteral(":%1").arg(number);
    ASSERT_TRUE(screen.connect(display)) << "cannot read display " << display.toStdString();
  }

  // The program the walks start: the one built beside them, or another build of it named
  // by MORVIA_E2E_PROGRAM (a Release build, to measure it by hand).
  static QString programPath() {
    const QString other = qEnvironmentVariable("MORVIA_E2E_PROGRAM");
    return other.isEmpty() ? QStringLiteral(MORVIA_PROGRAM_PATH) : other;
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
    // The test build's widget probe: where the walks ask for a widget by its text.
    env.insert(QStringLiteral("MORVIA_E2E_PROBE"), probePath());
    if (!personsPace) env.insert(QStringLiteral("MORVIA_E2E_NO_SETTLE"), QStringLiteral("1"));
    env.insert(QStringLiteral("MORVIA_GRPC_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("MORVIA_GRPC_PORT"), QString::fromLatin1(port));
    env.insert(QStringLiteral("MORVIA_GRPC_TLS"), QStringLiteral("0"));
    env.insert(QStringLiteral("MORVIA_SYNC_HOST"), QString());
    env.insert(QStringLiteral("MORVIA_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/"));
    env.insert(QStringLiteral("MORVIA_MEDIA_URL"), QStringLiteral("http://127.0.0.1:9/"));
    // No session bus, so no Secret Service: what a headless or Xvfb start finds.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(dir.filePath(QStringLiteral("program.out")));
    // As scripts/run starts it once built.
    app.start(QStringLiteral("bash"), {QStringLiteral(MORVIA_LAUNCH_SCRIPT), programPath()});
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

  // Resizing keeps the keyboard where it was, as a window manager does: an open dialog
  // (a window of its own) keeps it rather than handing it to the main window.
  void resize(int width, int height) {
    const QString focused = xdotool({QStringLiteral("getwindowfocus")});
    xdotool({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
    xdotool({QStringLiteral("windowsize"), window, QString::number(width), QString::number(height)});
    size = QSize(width, height);
    xdotool({QStringLiteral("windowfocus"), focused.isEmpty() ? window : focused});
  }

  QImage grab() const { return screen.grab(size); }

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
    lastShot = last;
    return last;
  }

  // As shot, once the screen shows something other than `before` (at most `ms`): for
  // steps whose answer comes a moment later (a window that opens after a pause in typing).
  // `atLeast`: the share of the screen that must change (a new page, not the hover
  // highlight of the button just clicked, which a loaded machine paints first).
  QImage shotChanged(const QString& name, const QImage& before, int ms = 8000, double atLeast = 0.0005) {
    waitUntil([&] { return difference(before, grab()) > atLeast; }, ms);
    return shot(name);
  }
  QImage shotChanged(const QString& name) { return shotChanged(name, lastShot); }

  // Keys and text go to the window that has the focus (an open sheet is a window of
  // its own, focused by the program).
  void key(const QString& keys) {
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
  }
  void keys(const QStringList& sequence) {
    for (const QString& k : sequence) key(k);
  }
  void type(const QString& text) {
    // "--" ends xdotool's options: a text that starts with "-" ("-1") is typed, not read as one.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), text});
  }
  void click(QPoint at) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
  }

  // The wheel turned down `notches` times with the pointer at `at`.
  void wheelDownOver(QPoint at, int notches) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("--repeat"), QString::number(notches), QStringLiteral("5")});
  }

  // A barcode scanner: the digits in one quick burst, then Enter.
  void scan(const QString& code) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("8"), code});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  }

  // The program's process (the Morvia process among the launch's descendants), or -1.
  qint64 programPid() const {
    QHash<qint64, qint64> parentOf;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool ok = false;
      const qint64 pid = entry.toLongLong(&ok);
      if (!ok) continue;
      QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
      if (!stat.open(QIODevice::ReadOnly)) continue;
      const QByteArray line = stat.readAll();
      const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
      parentOf.insert(pid, fields.value(1).toLongLong());
    }
    const QString program = QFileInfo(programPath()).canonicalFilePath();
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
      qint64 up = it.key();
      while (up > 1 && up != app.processId()) up = parentOf.value(up, 0);
      if (up != app.processId()) continue;
      if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(it.key())).canonicalFilePath() == program) return it.key();
    }
    return -1;
  }

  // The program's resident memory in MiB, or -1 when it cannot be read.
  qint64 programMemoryMiB() const {
    const qint64 pid = programPid();
    if (pid < 0) return -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& row : status.readAll().split('\n'))
      if (row.startsWith("VmRSS:")) return row.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
  }

  // One integer the program's database answers to `sql`, read from its file; -1 when it
  // cannot be read.
  int databaseCount(const char* sql) const {
    const QByteArray path = dir.filePath(QStringLiteral("home/Documents/pelmar_db.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        n = sqlite3_column_int(statement, 0);
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return n;
  }

  // The local socket of the program's widget probe (runner/widget_probe.h).
  QString probePath() const { return dir.filePath(QStringLiteral("probe")); }

  // Where the program shows a visible widget that reads `text` (a label's or a button's
  // text, or an accessible name), inside a widget named `ancestor` when one is given, in
  // screen coordinates; an empty rectangle when none shows by `ms`.
  QRect widgetShowing(const QString& text, const QString& ancestor = {}, int ms = 10000) {
    QRect found;
    waitUntil(
        [&] {
          QLocalSocket probe;
          probe.connectToServer(probePath());
          if (!probe.waitForConnected(2000)) return false;
          probe.write(QByteArray("find\t") + ancestor.toUtf8() + '\t' + text.toUtf8() + '\n');
          probe.flush();
          while (!probe.canReadLine())
            if (!probe.waitForReadyRead(2000)) return false;
          const QList<QByteArray> parts = probe.readLine().trimmed().split(' ');
          if (parts.size() != 4) return false;
          found = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
          return found.isValid();
        },
        ms);
    return found;
  }

  // The home's card titled `title`, found by its text wherever the home places it, so a
  // card added or moved changes no walk.
  QPoint homeCard(const QString& title) {
    const QRect card = widgetShowing(title, QStringLiteral("ModuleCard"));
    EXPECT_TRUE(card.isValid()) << "no card \"" << title.toStdString() << "\" on the home";
    return card.center();
  }
  QPoint posCard() { return homeCard(QStringLiteral("Punto de Venta")); }
  QPoint productsCard() { return homeCard(QStringLiteral("Productos")); }

  // The row `label` of the module's menu ("Inicio", a section), in its column or its
  // open drawer, found by its text wherever the module places it: a section added or
  // moved changes no walk.
  QPoint menuRow(const QString& label) {
    const QRect row = widgetShowing(label, QStringLiteral("AppShellMenu"));
    EXPECT_TRUE(row.isValid()) << "no row \"" << label.toStdString() << "\" in the module's menu";
    return row.center();
  }

  // From the settings module at 1440x900: "SII" and "Periféricos" from the menu column,
  // then the same pages at 1024x700 through the page bar's drawer; ends on
  // "Periféricos" at 1440x900. The organisation settings are shown, not an error.
  void walkSettingsPages(const QString& mode) {
    const int settingsAsked = callsTo(kOrgSettings);
    click(menuRow(QStringLiteral("SII")));
    EXPECT_TRUE(waitUntil([&] { return callsTo(kOrgSettings) > settingsAsked; }, 20000))
        << "the organisation settings were not asked for; calls:\n" << calledPaths();
    const QImage sii = shotChanged(QStringLiteral("settings-sii-1440x900-") + mode);
    EXPECT_GT(callsTo(kCerts), 0) << "the SII page did not ask for the certificates";
    EXPECT_GT(callsTo(kFolioRanges), 0) << "the SII page did not ask for the folio ranges";
    click(menuRow(QStringLiteral("Periféricos")));
    const QImage peripherals = shotChanged(QStringLiteral("settings-peripherals-1440x900-") + mode, sii);
    EXPECT_GT(difference(sii, peripherals), 0.01);

    resize(1024, 700);
    const QImage narrowPeripherals = shot(QStringLiteral("settings-peripherals-1024x700-") + mode);
    click(kNarrowMenuButton);
    shot(QStringLiteral("settings-drawer-1024x700-") + mode);
    // The drawer opens on "Inicio"; Tab passes over the page shown ("Periféricos"), so
    // "SII" is six entries on.
    for (int i = 0; i < 6; ++i) key(QStringLiteral("Tab"));
    key(QStringLiteral("Return"));
    const QImage narrowSii = shotChanged(QStringLiteral("settings-sii-1024x700-") + mode, narrowPeripherals);
    EXPECT_GT(difference(narrowPeripherals, narrowSii), 0.01);
    click(kNarrowMenuButton);
    shot(QStringLiteral("settings-drawer-again-1024x700-") + mode);
    for (int i = 0; i < 7; ++i) key(QStringLiteral("Tab"));  // "Periféricos", passing over "SII"
    key(QStringLiteral("Return"));
    shotChanged(QStringLiteral("settings-peripherals-again-1024x700-") + mode, narrowSii);
    resize(1440, 900);
    shot(QStringLiteral("settings-peripherals-back-1440x900-") + mode);
  }

  // Opens the drawer from the selling screen's F10 menu, scans the bread and a scale
  // label of half a kilo of cheese (priced with cents), charges in cash, closes the drawer
  // from the menu counting exactly what it holds and leaves its count: keys only, a
  // screenshot at every step. The sale is one figure in whole pesos from the upload to the
  // drawer: `salePesos` (the bread and half of $8.990, $6.385, with whatever the cart held
  // before), and the count shows no difference.
  void shiftByKeyboard(const QString& tag, int64_t salePesos = 6385) {
    const auto step = [&](const QString& name) { return shotChanged(QStringLiteral("shift-%1-%2").arg(tag, name)); };
    const auto drawerFromMenu = [&](const QString& name) {
      key(QStringLiteral("F10"));
      step(name + QStringLiteral("-menu"));
      // The fourth entry, after the reprint and the two documents.
      keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")});
      shot(QStringLiteral("shift-%1-%2-menu-choice").arg(tag, name), 1500);
      key(QStringLiteral("Return"));
    };
    drawerFromMenu(QStringLiteral("open"));
    const QImage opening = step(QStringLiteral("open-page"));
    type(QStringLiteral("20000"));
    key(QStringLiteral("Return"));  // on to the button, which shows the amount
    step(QStringLiteral("open-amount"));
    key(QStringLiteral("Return"));
    const QImage open = step(QStringLiteral("drawer-open"));
    EXPECT_GT(difference(opening, open), 0.05) << tag.toStdString() << ": the open page did not leave";

    const int sales = callsTo(kCreateSale);
    const int reports = callsTo(kReportFolios);
    scan(QString::fromLatin1(kBreadBarcode));
    step(QStringLiteral("scanned"));
    scan(QStringLiteral("2000123005003"));  // PLU 00123, 500 g (the labels carry the weight)
    const QImage weighed = step(QStringLiteral("weighed"));
    key(QStringLiteral("Return"));
    step(QStringLiteral("checkout"));
    key(QStringLiteral("F2"));
    type(QStringLiteral("20000"));
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitUntil([&] { return callsTo(kCreateSale) > sales; }, 20000)) << tag.toStdString() << ": no sale";
    sale::CreateSaleRequest sold;
    EXPECT_TRUE(sold.ParseFromString(requestsTo(kCreateSale).value(sales).toStdString()));
    EXPECT_EQ(sold.total_cents(), salePesos * 100) << tag.toStdString();
    EXPECT_EQ(sold.total_net_cents() + sold.tax_cents() + sold.total_exempt_cents(), sold.total_cents());
    step(QStringLiteral("charged"));
    key(QStringLiteral("Return"));  // the change sheet
    step(QStringLiteral("ticket-preview"));
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([&] { return callsTo(kReportFolios) > reports; }, 30000))
        << tag.toStdString() << ": the boleta was not signed and reported";
    const QImage after = step(QStringLiteral("after-sale"));
    EXPECT_GT(difference(weighed, after), 0.005);

    drawerFromMenu(QStringLiteral("close"));
    step(QStringLiteral("close-page"));
    type(QString::number(20000 + salePesos));  // the float and the sale, to the peso
    key(QStringLiteral("Return"));  // on to "Cerrar caja"
    step(QStringLiteral("close-count"));
    key(QStringLiteral("Return"));
    step(QStringLiteral("close-confirm"));
    key(QStringLiteral("Return"));
    step(QStringLiteral("close-result"));
    key(QStringLiteral("Return"));  // "Listo"
    const QImage back = step(QStringLiteral("back-at-the-counter"));
    EXPECT_LT(difference(after, back), 0.05) << tag.toStdString() << ": not back at the counter";
    // The close as the drawer stored it for its upload.
    const char* const last = " FROM local_shifts WHERE closed_at IS NOT NULL ORDER BY closed_at DESC LIMIT 1";
    const int drawer = static_cast<int>((20000 + salePesos) * 100);
    for (const auto& [column, cents] : {std::pair{"expected_cash_cents", drawer}, std::pair{"counted_cash_cents", drawer},
                                        std::pair{"difference_cents", 0}})
      EXPECT_EQ(databaseCount((std::string("SELECT ") + column + last).c_str()), cents) << tag.toStdString() << " " << column;
  }

  // The boleta with this folio: reported to the server as issued for `totalCents`, and
  // signed on the terminal (its copy under Documents/out/dte verifies with xmlsec1
  // against the test certificate).
  void expectSignedBoleta(int64_t totalCents, int folio = 1) {
    ASSERT_TRUE(waitUntil([&] { return callsTo(kReportFolios) >= folio; }, 30000))
        << "boleta " << folio << " was not reported; calls:\n" << calledPaths();
    bool found = false;
    for (const QByteArray& request : requestsTo(kReportFolios)) {
      sii::ReportFolioConsumptionRequest report;
      ASSERT_TRUE(report.ParseFromString(request.toStdString()));
      for (const auto& item : report.items()) {
        if (item.folio() != folio) continue;
        found = true;
        EXPECT_EQ(item.dte_code(), 39);
        EXPECT_EQ(item.status(), "issued");
        EXPECT_TRUE(QString::fromStdString(item.dte_xml())
                        .contains(QStringLiteral("<MntTotal>%1</MntTotal>").arg(totalCents / 100)))
            << "boleta " << folio << " is not for the cart's total";
      }
    }
    EXPECT_TRUE(found) << "no report of boleta " << folio;
    const QDir out(dir.filePath(QStringLiteral("home/Documents/out/dte")));
    const QStringList copies = out.entryList({QStringLiteral("39_%1_*.xml").arg(folio)}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << "no copy of boleta " << folio << " under " << out.path().toStdString();
    const QString certificate = dir.filePath(QStringLiteral("certificate.pem"));
    QFile pem(certificate);
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    pem.write(QByteArray::fromStdString(taxsign_test::certificate().certPem));
    pem.close();
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--id-attr:ID"),
                                             QStringLiteral("Documento"), QStringLiteral("--trusted-pem"), certificate,
                                             out.filePath(copies.first())});
    ASSERT_TRUE(verify.waitForFinished(20000));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAll().toStdString();
  }

  // "Mi cuenta", then "Claro" or "Oscuro" (the sheet opens on "Sistema").
  void theme(bool dark) {
    click(QPoint(size.width() - 26, 22));
    shot(QStringLiteral("account-sheet"), 1500);
    keys(dark ? QStringList{QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")}
              : QStringList{QStringLiteral("Tab"), QStringLiteral("Return")});
    shot(dark ? QStringLiteral("account-sheet-dark") : QStringLiteral("account-sheet-light"), 3000);
    key(QStringLiteral("Escape"));
  }

  // The usual start of a walk once the server runs: the program at 1440x900, the owner
  // signed in and this terminal enrolled, the catalogue pulled once; `home` is the home's
  // picture. Callers return on HasFatalFailure().
  void openHome(QImage& home) {
    startDisplay();
    startProgram();
    resize(1440, 900);
    signInAndEnrol();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return callsTo(kProductsPull) >= 1; }, 20000))
        << "the catalogue was not pulled; calls:\n" << calledPaths();
    home = shot(QStringLiteral("home"));
  }

  // From the login screen (shot first as `loginShot`): the owner signs in with the right
  // password and enrols this terminal.
  void signInAndEnrol(const QString& loginShot = QStringLiteral("login")) {
    shot(loginShot);
    type(QStringLiteral("ana"));
    key(QStringLiteral("Return"));
    type(QStringLiteral("clave-buena"));
    key(QStringLiteral("Return"));
    enrol();
  }

  // The right password, then this terminal enrolled as "Caja 1" of the first store; ends
  // on the home. The name field has the focus; Tab to the store, Down picks the first,
  // Tab to the button, Enter presses it.
  void enrol() {
    ASSERT_TRUE(waitUntil([&] { return callsTo(kStores) >= 1; }, 20000)) << "signed in, but the stores were not asked for";
    shot(QStringLiteral("device-setup"));
    type(QStringLiteral("Caja 1"));
    keys({QStringLiteral("Tab"), QStringLiteral("Down")});
    shot(QStringLiteral("device-setup-filled"), 1500);
    keys({QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return callsTo(kRegister) == 1; }, 20000)) << "the enrolment was not sent";
    ASSERT_TRUE(waitUntil([&] { return callsTo(kOrganization) >= 1; }, 20000))
        << "the home did not ask for the organisation";
  }

  mutable XDisplayGrab screen;
  QTemporaryDir dir;
  QString xvfbPath, xdotoolPath, shots, routesPath, callsPath, display, window;
  QByteArray port;
  QProcess server, xvfb, app;
  QSize size{1440, 900};
  QImage lastShot;
  int step = 0;
  bool sellerRole = false;  // the server lists the role "Ventas"
  bool asSeller = false;    // signing in gives the seller's session
  QByteArray extraRoutes;   // answers a run adds, before (and so over) the shop's own
  bool personsPace = false;  // the program keeps the settle time of a press: the walk waits as a person would
};

}  // namespace
}  // namespace morvia::test
