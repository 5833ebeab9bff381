// A new terminal's first pull against the loopback server, the catalogue in one large
// answer written in slices, boletas signed by the real signer library: a sale charged
// while the catalogue is being written gets its boleta, and one left pending before the
// emitter's material had come is signed as soon as it comes.
#include "core/security/security_providers.h"
#include "database/app_database.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/services/dte_documents_folder.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "features/dte/domain/dte_services.h"
#include "features/sync_engine/data/schedule/sync_coordinator.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "proto/organization.pb.h"
#include "proto/sii.pb.h"
#include "sync_pull_fixture.h"
#include "taxsign_checks.h"
#include "taxsign_material.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace morvia::test {
namespace {

constexpr int kPulledProducts = 9000;  // five slices of 2,000 products

sii::SiiCertItem activeCert() {
  sii::SiiCertItem c;
  c.set_id("c1");
  c.set_org_id("org-1");
  c.set_holder_name("Ana Pérez");
  c.set_holder_rut("12.345.678-k");
  c.set_valid_from("2025-01-01");
  c.set_valid_until("2030-01-01");
  c.set_active(true);
  c.set_updated_at("2025-03-01T10:00:00Z");
  return c;
}

class FirstPullTest : public SyncPullFixture {
 protected:
  void SetUp() override {
    SyncPullFixture::SetUp();
    // The test certificate is valid from an hour ago for a year.
    clock->setNow(QDateTime::currentDateTimeUtc());
    scope.overrideValue(dteDocumentsFolderProvider, std::make_shared<QString>(dir.filePath(QStringLiteral("Documents"))));
    scope.overrideValue(siiDteSignerProvider,
                        std::make_shared<SiiDteSigner>(QStringList{QStringLiteral(TAXSIGN_LIBRARY_PATH)}));
    auto slicing = std::make_shared<PullSlicing>();
    slicing->rows = 2000;
    slicing->between = [this](int written) {
      if (onSlice) onSlice(written);
    };
    scope.overrideValue(pullSlicingProvider, slicing);
    enrol();
    serveEmitter();
    server.reply(kProductsSyncPath, syncProducts(kPulledProducts));
    server.reply("/sii.SiiService/ListDeviceLeases", sii::ListDeviceLeasesResponse());
    const std::string caf = taxsign_test::base64(taxsign_test::makeCaf({.tipoDte = 39, .desde = 1, .hasta = 100}).bytes);
    server.onUnary<sii::LeaseFoliosRequest, sii::LeaseFoliosResponse>(
        "/sii.SiiService/LeaseFolios", [caf](const sii::LeaseFoliosRequest& r, const ReceivedCall&) {
          sii::LeaseFoliosResponse a;
          a.set_lease_id("lease-1");
          a.set_dte_code(r.dte_code());
          a.set_lease_start(1);
          a.set_lease_end(100);
          a.set_caf_b64(caf);
          a.set_environment("production");
          return a;
        });
  }

  void enrol() {
    DeviceInfoEntity device;
    device.id = QStringLiteral("dev-1");
    device.storeId = QStringLiteral("store-1");
    device.name = QStringLiteral("Caja 1");
    device.certFingerprint = QStringLiteral("fp");
    device.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
    device.environment = QStringLiteral("production");
    auto done = settle(scope.read(deviceInfoProvider)->save(device));
    ASSERT_FALSE(done.failure);
  }

  // The organisation's emitter settings, its active certificate and the signing material.
  void serveEmitter() {
    organization::GetOrgConfigSyncResponse config;
    config.set_changed(true);
    auto* c = config.mutable_config();
    c->set_tax_id(taxsign_test::kRutEmisor);
    c->set_updated_at("2025-03-01T10:00:00Z");
    auto* s = c->mutable_settings();
    s->set_razon_social("Almacén Morvia SpA");
    s->set_acteco_desc("Comercio minorista");
    s->set_acteco_code("471100");
    s->set_dir_origen("Av. Central 100");
    s->set_cmna_origen("Ñuñoa");
    s->set_ciudad_origen("Santiago");
    s->set_tax_rate_pct(19);
    s->set_nro_resol(80);
    s->set_sells("everything");
    s->set_scale_encoding("price");
    s->set_pos_layout("grid");
    server.reply("/organization.OrganizationService/GetOrgConfigSync", config);
    sii::ListSiiCertsResponse certs;
    *certs.add_certs() = activeCert();
    server.reply("/sii.SiiService/ListCertsSync", certs);
    server.reply("/sii.SiiService/ListCerts", certs);
    sii::GetSigningMaterialResponse material;
    material.set_cert_id("c1");
    material.set_cert_pfx_b64(taxsign_test::base64(taxsign_test::certificate().pfxModern));
    material.set_cert_password(taxsign_test::kPassword);
    server.reply("/sii.SiiService/GetSigningMaterial", material);
  }

  // A boleta sale completed at the counter, then what charging it does: folios made sure
  // of, then the boleta emitted (left pending, with its reason, when it cannot be).
  BoletaEmissionResult charge(const QString& saleId) {
    exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, status, doc_type, created_at, updated_at) "
                        "VALUES ('%1', 'store-1', 'dev-1', 'completed', 'boleta_afecta', 1765713600000, 1765713600000);"
                        "INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, "
                        "unit_price_cents, quantity, promo_discount_cents, line_total_cents, created_at) VALUES "
                        "('%1-1', '%1', 'p-1', 'Producto ñandú', 'SKU-1', 99000, 3, 0, 297000, 1765713600000)")
             .arg(saleId));
    auto folios = settle(scope.read(folioOrchestratorProvider)->ensureFoliosFor(39));
    EXPECT_FALSE(folios.failure);
    auto emitted = settle(scope.read(boletaEmissionServiceProvider)->emitForSale(saleId));
    EXPECT_FALSE(emitted.failure);
    return emitted.value.value_or(BoletaEmissionResult{});
  }

  QString document(const QString& saleId, const QString& column) {
    return queryOne(QStringLiteral("SELECT %1 FROM sii_dte_local WHERE sale_local_id = '%2'").arg(column, saleId));
  }

  // The signed copy of folio `folio` on disk verifies against the test certificate.
  void expectVerifiedCopy(qint64 folio) {
    const QDir copies(dir.filePath(QStringLiteral("Documents/out/dte")));
    QStringList files;
    ASSERT_TRUE(waitUntil([&] {
      files = copies.entryList({QStringLiteral("39_%1_*.xml").arg(folio)}, QDir::Files);
      return !files.isEmpty();
    }));
    QFile copy(copies.filePath(files.front()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const auto verified = taxsign_test::xmlsecVerify(copy.readAll().toStdString());
    EXPECT_TRUE(verified.ok) << verified.output;
  }

  std::function<void(int)> onSlice;
};

TEST_F(FirstPullTest, ABoletaChargedWhileTheCatalogueIsWrittenIsIssued) {
  std::optional<BoletaEmissionResult> charged;
  qint64 productsThen = -1;
  onSlice = [&](int written) {
    if (written != 1 || charged) return;
    productsThen = count(QStringLiteral("products"));
    charged = charge(QStringLiteral("sale-1"));
  };
  auto coordinator = scope.read(syncCoordinatorProvider);
  auto run = coordinator->runOnStartup(kOrg);
  ASSERT_TRUE(waitUntil([&] { return run.isFinished(); }, 60000));
  auto done = settle(run);
  EXPECT_FALSE(done.failure) << (done.failure ? done.failure->message().toStdString() : std::string());

  ASSERT_TRUE(charged.has_value()) << "the sale was charged between two slices of the catalogue";
  EXPECT_EQ(productsThen, 2000);
  EXPECT_EQ(*charged, (BoletaEmissionResult{true, QString()}));
  EXPECT_EQ(document(QStringLiteral("sale-1"), QStringLiteral("status")), QStringLiteral("issued"));
  EXPECT_EQ(document(QStringLiteral("sale-1"), QStringLiteral("folio")), QStringLiteral("1"));
  EXPECT_TRUE(document(QStringLiteral("sale-1"), QStringLiteral("dte_xml"))
                  .contains(QString::fromStdString("<RUTEmisor>" + taxsign_test::kRutEmisor + "</RUTEmisor>")));
  expectVerifiedCopy(1);
  EXPECT_EQ(count(QStringLiteral("products")), kPulledProducts) << "the catalogue is whole afterwards";
}

TEST_F(FirstPullTest, ABoletaLeftPendingForWantOfTheMaterialIsSignedWhenItArrives) {
  // Charged before anything was pulled: no emitter, no certificate, no folios.
  const BoletaEmissionResult before = charge(QStringLiteral("sale-1"));
  ASSERT_FALSE(before.issued);
  ASSERT_EQ(document(QStringLiteral("sale-1"), QStringLiteral("status")), QStringLiteral("pending"));
  ASSERT_EQ(count(QStringLiteral("sii_folio_leases")), 0);

  // The emitter's settings and material arrive by their own pulls (as the change stream
  // or the poller brings them); nothing else is asked to sign.
  EXPECT_EQ(pull(QStringLiteral("org_config")), SyncOutcome::success(1));
  EXPECT_EQ(pull(QStringLiteral("sii_cert")), SyncOutcome::success(1));
  EXPECT_TRUE(waitUntil([&] { return document(QStringLiteral("sale-1"), QStringLiteral("status")) == "issued"; }))
      << document(QStringLiteral("sale-1"), QStringLiteral("last_error")).toStdString();
  EXPECT_EQ(document(QStringLiteral("sale-1"), QStringLiteral("folio")), QStringLiteral("1"));
  expectVerifiedCopy(1);
}

}  // namespace
}  // namespace morvia::test
