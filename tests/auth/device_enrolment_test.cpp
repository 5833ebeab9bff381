// Enrolment against the test server: loading the stores, registering the machine, the
// status mapping of both services and the certificate pull that follows.
#include "auth_fixture.h"
#include "core/utils/host_os.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/device_setup_notifier.h"
#include "proto/device.pb.h"
#include "proto/store.pb.h"
#include "grpc/test_routes.h"

using namespace morvia;
using namespace morvia::test;
using SetupKind = DeviceSetupState::Kind;

namespace {

using namespace test_routes;

// Drives the device setup notifier through the provider scope and checks what it publishes and
// stores. The tests script a reply or a failure for kStores or kRegister, settle loadStores or
// registerDevice, and then compare the notifier's state with the saved record, the
// device_info_local row and the recorded sync runs. Overrides have to come before the notifier is
// built, because it keeps the repository it was given. The stub repository fails both calls with a
// plain Failure that carries no gRPC status, which leads to the messages for unexpected errors.
class UnreachableRepository final : public DeviceRepository {
 public:
  Future<DeviceInfoEntity> registerDevice(const QString&, const QString&, const QString&, const StoreEntity&) override {
    return failedFuture<DeviceInfoEntity>(Failure(QStringLiteral("sin red local")));
  }
  Future<QList<StoreEntity>> getStoresByOrg() override {
    return failedFuture<QList<StoreEntity>>(Failure(QStringLiteral("sin red local")));
  }
};

class DeviceEnrolmentTest : public AuthFixture {
 protected:
  void SetUp() override {
    AuthFixture::SetUp();
    // This value has to stay equal to the cert_fingerprint in replyRegistered, and the enrolment
    // request is expected to carry it as cert_finger_print.
    deviceInfo->guid = QStringLiteral("guid-1");
  }
  std::shared_ptr<DeviceSetupNotifier> setup() { return scope.read(deviceSetupNotifierProvider); }
  // Scripts an accepted enrolment in store s-2. The answer has no store name or address, so those
  // fields of the record can only come from the store the caller passes in. Without an argument
  // the record ends up with no lastSeenAt and the row with a NULL.
  void replyRegistered(const std::string& lastSeen = "") {
    device::RegisterDeviceResponse a;
    a.set_id("d-1");
    a.set_store_id("s-2");
    a.set_name("Caja 1");
    a.set_cert_fingerprint("guid-1");
    a.set_active(true);
    a.set_created_at("2026-01-02T03:04:05Z");
    a.set_last_seen_at(lastSeen);
    a.set_os("macos");
    server.reply(kRegister, a);
  }
  const QList<StoreEntity> stores{{"s-1", "Centro", "Calle 1", "", "", "pl-1"}, {"s-2", "Norte", "Av. 2", "", "", ""}};
};

TEST_F(DeviceEnrolmentTest, StoresLoadInTheServersOrderWithoutCommuneOrCity) {
  store::GetStoresByOrgResponse answer;
  // The ids are sent in descending order, so a notifier that sorted them would fail the position
  // checks below.
  for (const char* id : {"s-2", "s-1"}) {
    auto* item = answer.add_stores();
    item->set_id(id);
    item->set_name(std::string("Tienda ") + id);
    item->set_address("Dirección");
    // Commune and city are filled in here so that the comparison of the whole entity shows they
    // are dropped on the way.
    item->set_commune("Providencia");
    item->set_city("Santiago");
    item->set_price_list_id("pl");
  }
  server.reply(kStores, answer);
  auto notifier = setup();
  settle(notifier->loadStores(QStringLiteral("org-1")));
  ASSERT_EQ(notifier->state().kind, SetupKind::Ready);
  ASSERT_EQ(notifier->state().stores->size(), 2);
  EXPECT_EQ(notifier->state().stores->at(0), (StoreEntity{"s-2", "Tienda s-2", "Dirección", "", "", "pl"}));
  EXPECT_EQ(notifier->state().stores->at(1).id, "s-1");
}

TEST_F(DeviceEnrolmentTest, AFailedStoreLoadShowsItsMessageWithoutStores) {
  // Unavailable and deadline errors have a fixed wording and INTERNAL passes the server's text on.
  // PERMISSION_DENIED falls back to the generic text with the numeric status, which is 7.
  const std::vector<std::tuple<grpc::StatusCode, std::string, QString>> cases{
      {grpc::UNAVAILABLE, "", "No se pudo conectar con el servidor."},
      {grpc::DEADLINE_EXCEEDED, "", "La solicitud tardó demasiado. Intenta de nuevo."},
      {grpc::INTERNAL, "sin tiendas", "sin tiendas"},
      {grpc::PERMISSION_DENIED, "", "Error desconocido (7)"},
  };
  auto notifier = setup();
  for (const auto& [status, serverMessage, message] : cases) {
    SCOPED_TRACE(status);
    server.fail(kStores, status, serverMessage);
    settle(notifier->loadStores(QString()));
    EXPECT_EQ(notifier->state().kind, SetupKind::Failure);
    // The stores are an optional, and a failed load leaves it unset instead of holding an empty
    // list, so the two situations can be told apart.
    EXPECT_FALSE(notifier->state().stores);
    EXPECT_EQ(notifier->state().message, message);
  }
  // A failure that does not come from the server.
  scope.overrideValue<DeviceRepository>(deviceRepositoryProvider, std::make_shared<UnreachableRepository>());
  notifier = setup();  // the notifier takes its repository when it is built
  settle(notifier->loadStores(QString()));
  // The stub's own text, "sin red local", must not reach the user; a failure without a server
  // status is replaced by this general message.
  EXPECT_EQ(notifier->state().message, "Error inesperado al cargar las tiendas.");
}

TEST_F(DeviceEnrolmentTest, EnrolmentStoresTheRecordAndAsksForTheSigningCertificate) {
  storeSession(QStringLiteral("org-1"));
  auto device = scope.read(deviceInfoProvider);
  // The earlier record differs from the coming answer in id, store, name and environment, so
  // anything carried over from it would show in the checks after the second enrolment.
  DeviceInfoEntity earlier;
  earlier.id = "d-0";
  earlier.storeId = "s-1";
  earlier.name = "Vieja";
  earlier.certFingerprint = "guid-1";
  earlier.createdAt = "c";
  earlier.environment = "development";
  ASSERT_TRUE(settle(device->save(earlier)).ok);
  replyRegistered();

  auto notifier = setup();
  std::vector<SetupKind> seen;
  // Connected before the call because Registering is already gone when settle returns; only a
  // listener can record that it was published before Success.
  QObject::connect(notifier.get(), &NotifierBase::changed, notifier.get(), [&] { seen.push_back(notifier->state().kind); });
  settle(notifier->registerDevice(QStringLiteral("Caja 1"), stores[1], stores));
  EXPECT_EQ(seen, std::vector<SetupKind>({SetupKind::Registering, SetupKind::Success}));

  auto request = server.callsTo(kRegister).at(0).request<device::RegisterDeviceRequest>();
  EXPECT_EQ(request.store_id(), "s-2");
  EXPECT_EQ(request.name(), "Caja 1");
  EXPECT_EQ(request.cert_finger_print(), "guid-1");
  EXPECT_EQ(request.os(), hostOsName().toStdString()) << "the system it runs on, not always macos";
#if defined(Q_OS_LINUX)
  EXPECT_EQ(request.os(), "linux");
#endif
  EXPECT_EQ(request.last_seen_at(), "");

  ASSERT_TRUE(device->record());
  EXPECT_EQ(device->record()->id, "d-1");
  // Name and address belong to stores[1], the store handed to registerDevice.
  EXPECT_EQ(device->record()->storeName, "Norte");
  EXPECT_EQ(device->record()->storeAddress, "Av. 2");
  EXPECT_EQ(device->record()->environment, "production");  // a new enrolment starts over
  EXPECT_FALSE(device->record()->lastSeenAt);
  // In SQLite, joining text with a NULL gives NULL, so ifnull is needed to keep the id and the
  // environment visible in the result.
  EXPECT_EQ(queryOne("SELECT id || '|' || environment || '|' || ifnull(last_seen_at, 'null') FROM device_info_local"),
            "d-1|production|null");
  // The signing material and the store's price list, so the terminal can sell at once.
  ASSERT_EQ(syncRunner->runs.size(), 2u);
  // The order is part of the check: the certificate is asked for first, the price lists second,
  // both for the session's organisation.
  EXPECT_EQ(syncRunner->runs[0].entity, "sii_cert");
  EXPECT_EQ(syncRunner->runs[0].orgId, "org-1");
  EXPECT_EQ(syncRunner->runs[1].entity, "price_lists");
  EXPECT_EQ(syncRunner->runs[1].orgId, "org-1");
}

TEST_F(DeviceEnrolmentTest, EnrolmentWithoutAnOrganisationAsksForNoCertificate) {
  replyRegistered("2026-03-01T00:00:00Z");
  auto notifier = setup();
  settle(notifier->registerDevice(QStringLiteral("Caja 1"), stores[1], stores));
  EXPECT_EQ(notifier->state().kind, SetupKind::Success);
  EXPECT_EQ(scope.read(deviceInfoProvider)->record()->lastSeenAt, "2026-03-01T00:00:00Z");
  // No session was stored here, so there is no organisation to pull for. The enrolment itself
  // still succeeds and keeps the last-seen time from the answer.
  EXPECT_TRUE(syncRunner->runs.empty());
}

TEST_F(DeviceEnrolmentTest, ARefusedEnrolmentKeepsTheStoresAndShowsItsMessage) {
  // For ALREADY_EXISTS the fixed wording wins over the server's "duplicado", while
  // FAILED_PRECONDITION shows the server's text unchanged. INTERNAL ends in the generic text with
  // its number, 13.
  const std::vector<std::tuple<grpc::StatusCode, std::string, QString>> cases{
      {grpc::ALREADY_EXISTS, "duplicado", "Este dispositivo ya está registrado."},
      {grpc::UNAVAILABLE, "", "No se pudo conectar con el servidor."},
      {grpc::DEADLINE_EXCEEDED, "", "La solicitud tardó demasiado. Intenta de nuevo."},
      {grpc::FAILED_PRECONDITION, "tienda inactiva", "tienda inactiva"},
      {grpc::INTERNAL, "", "Error desconocido (13)"},
  };
  auto notifier = setup();
  for (const auto& [status, serverMessage, message] : cases) {
    SCOPED_TRACE(status);
    server.fail(kRegister, status, serverMessage);
    settle(notifier->registerDevice(QStringLiteral("Caja 1"), stores[0], stores));
    EXPECT_EQ(notifier->state().kind, SetupKind::Failure);
    // Unlike a failed store load, a refused enrolment keeps the whole list in the state, so the
    // user can choose again without another request.
    EXPECT_EQ(notifier->state().stores, std::optional<QList<StoreEntity>>(stores));
    EXPECT_EQ(notifier->state().message, message);
  }
  // An answer with an absurdly long text is refused whole and nothing is stored.
  {
    device::RegisterDeviceResponse a;
    a.set_id("d-1");
    a.set_store_id("s-1");
    // The name is 50 * 1024 = 51200 characters long. The call itself succeeds, so the failure
    // comes from checking the content of the answer.
    a.set_name(std::string(50 * 1024, 'n'));
    server.reply(kRegister, a);
    settle(notifier->registerDevice(QStringLiteral("Caja 1"), stores[0], stores));
    EXPECT_EQ(notifier->state().kind, SetupKind::Failure);
    EXPECT_EQ(notifier->state().message, "El servidor envió un terminal inválido.");
    EXPECT_FALSE(scope.read(deviceInfoProvider)->record());
  }
  // The server accepts, but the record cannot be stored.
  replyRegistered();
  // The path now names a directory, which SQLite cannot open as a database file. The server
  // therefore accepts the machine and the step that fails is the local save.
  scope.overrideValue(db::databasePathProvider, std::make_shared<QString>(dir.path()));
  notifier = setup();  // built again over the new database
  settle(notifier->registerDevice(QStringLiteral("Caja 1"), stores[0], stores));
  EXPECT_EQ(notifier->state().message, "Error inesperado al registrar el dispositivo.");
  // A record that could not be stored must not be published either, otherwise the terminal would
  // look enrolled until the next start.
  EXPECT_FALSE(scope.read(deviceInfoProvider)->record());
  EXPECT_TRUE(syncRunner->runs.empty());
}

}  // namespace
