// The enrolment record: its JSON form, its row with the backup beside it, the machine's
// fingerprint and the notifier that publishes the record.
#include "auth_fixture.h"
#include "features/device/data/services/device_fingerprint_service.h"
#include "features/device/domain/entities/device_info_entity.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/device_providers.h"

#include <QtCore/QUuid>

using namespace morvia;
using namespace morvia::test;

namespace {

// Checks the enrolment record as an entity, in the local datasource and in the notifier above it.
// The datasource keeps two copies, the device_info_local row and the JSON text under this
// preference key. The row wins when it exists and the backup is rewritten from it; the backup is
// read when the row is missing, and the row is then restored. Since the backup is the entity's own
// JSON, a change to its keys also affects the backups already stored on terminals.
const QString kBackup = QStringLiteral("device_info_backup");

// active is false and environment is "development", the opposite of what reading JSON fills in for
// absent keys, so a field lost in a round trip shows up as a difference. lastSeenAt stays unset.
DeviceInfoEntity record() {
  DeviceInfoEntity e;
  e.id = "d-1";
  e.storeId = "s-1";
  e.storeName = "Centro";
  e.storeAddress = "Calle 1";
  e.name = "Caja 1";
  e.certFingerprint = "fp";
  e.active = false;
  e.createdAt = "2026-01-02T03:04:05Z";
  e.os = "macos";
  e.environment = "development";
  return e;
}

TEST(DeviceInfoEntityTest, JsonKeepsTheKeyOrderAndLeavesOutAnAbsentLastSeen) {
  // Compared as text, so key order and spacing count too. The absent last-seen time leaves no key
  // at all, not a null.
  EXPECT_EQ(record().toJsonText(),
            R"({"id":"d-1","store_id":"s-1","store_name":"Centro","store_address":"Calle 1","name":"Caja 1",)"
            R"("cert_fingerprint":"fp","active":false,"created_at":"2026-01-02T03:04:05Z","os":"macos",)"
            R"("environment":"development"})");
  DeviceInfoEntity seen = record();
  seen.lastSeenAt = "2026-02-01";
  // When present, last_seen_at has its fixed place between created_at and os.
  EXPECT_TRUE(seen.toJsonText().contains(R"("created_at":"2026-01-02T03:04:05Z","last_seen_at":"2026-02-01","os")"));
  EXPECT_EQ(DeviceInfoEntity::fromJsonText(seen.toJsonText()), seen);
}

TEST(DeviceInfoEntityTest, ReadingJsonFillsTheOptionalFieldsAndRejectsTheRest) {
  // These five keys are the least a record needs. A null store_name is treated like a missing one
  // and becomes an empty text.
  auto minimal = DeviceInfoEntity::fromJsonText(
      R"({"id":"d","store_id":"s","name":"n","cert_fingerprint":"f","created_at":"c","store_name":null})");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->environment, "production");
  EXPECT_TRUE(minimal->active);
  EXPECT_EQ(minimal->storeName, "");
  EXPECT_EQ(minimal->os, "");
  EXPECT_FALSE(minimal->lastSeenAt);
  // In turn: created_at is missing, id is a number, the top level is an array, and the text is not
  // JSON. Each gives no entity at all, never a partly filled one.
  for (const char* bad : {R"({"id":"d","store_id":"s","name":"n","cert_fingerprint":"f"})",
                          R"({"id":1,"store_id":"s","name":"n","cert_fingerprint":"f","created_at":"c"})",
                          R"(["id"])", "no es json"})
    EXPECT_FALSE(DeviceInfoEntity::fromJsonText(QString::fromUtf8(bad))) << bad;
}

TEST(DeviceInfoEntityTest, CopyWithChangesOnlyTheStoreAndTheEnvironment) {
  const DeviceInfoEntity copy = record().copyWith("s-2", "Norte", "Av. 2", "production");
  // Comparing against a full entity also catches a field that copyWith should leave alone, such as
  // active turning from false back to true.
  DeviceInfoEntity expected = record();
  expected.storeId = "s-2";
  expected.storeName = "Norte";
  expected.storeAddress = "Av. 2";
  expected.environment = "production";
  EXPECT_EQ(copy, expected);
}

class DeviceInfoLocalTest : public AuthFixture {
 protected:
  std::shared_ptr<DeviceInfoLocalDatasource> local() { return scope.read(deviceInfoLocalProvider); }
};

TEST_F(DeviceInfoLocalTest, SavingWritesTheRowAndTheBackup) {
  ASSERT_TRUE(settle(local()->save(record())).ok);
  EXPECT_EQ(queryOne("SELECT name || '|' || environment || '|' || active FROM device_info_local"), "Caja 1|development|0");
  // queryOne returns the text "NULL" for an SQL NULL, so this tells an unset time from an empty
  // one.
  EXPECT_EQ(queryOne("SELECT last_seen_at FROM device_info_local"), "NULL");
  EXPECT_EQ(prefs->string(kBackup), record().toJsonText());
  EXPECT_EQ(settle(local()->load()).value, std::optional<DeviceInfoEntity>(record()));
}

TEST_F(DeviceInfoLocalTest, ARowMissingFromTheTableComesBackFromTheBackup) {
  prefs->setValue(kBackup, R"({"id":"d-9","store_id":"s","name":"Caja","cert_fingerprint":"f","created_at":"c"})");
  auto loaded = settle(local()->load());
  // Two levels: the outer optional says that the load succeeded, the inner one whether there is a
  // record.
  ASSERT_TRUE(loaded.value && *loaded.value);
  EXPECT_EQ((*loaded.value)->environment, "production");
  // The restored record is also written to the table, with the default environment that the backup
  // lacked.
  EXPECT_EQ(queryOne("SELECT id || '|' || environment FROM device_info_local"), "d-9|production");
}

TEST_F(DeviceInfoLocalTest, ABackupThatIsNotJsonLoadsAsNoRecordAndStays) {
  prefs->setValue(kBackup, QStringLiteral("{roto"));
  auto loaded = settle(local()->load());
  // An unreadable backup is not an error: the load succeeds with an empty inner value, writes no
  // row and leaves the text in place.
  ASSERT_TRUE(loaded.value);
  EXPECT_FALSE(*loaded.value);
  EXPECT_EQ(prefs->string(kBackup), "{roto");
  EXPECT_EQ(count("device_info_local"), 0);
}

TEST_F(DeviceInfoLocalTest, LoadingFromTheTableRewritesAStaleBackup) {
  ASSERT_TRUE(settle(local()->save(record())).ok);
  // This text cannot be parsed, so the right backup afterwards can only have been written from the
  // row.
  prefs->setValue(kBackup, QStringLiteral("viejo"));
  settle(local()->load());
  EXPECT_EQ(prefs->string(kBackup), record().toJsonText());
}

TEST_F(DeviceInfoLocalTest, TheFingerprintIsTheSystemGuidOrOneFallbackKeptForGood) {
  deviceInfo->guid = QStringLiteral("guid-de-la-maquina");
  EXPECT_EQ(scope.read(fingerprintServiceProvider)->getFingerprint(), "guid-de-la-maquina");
  // While the system supplies a guid, no fallback may be stored.
  EXPECT_FALSE(prefs->contains("device_fingerprint_fallback"));

  deviceInfo->guid.clear();
  const QString fallback = scope.read(fingerprintServiceProvider)->getFingerprint();
  // 36 characters are 32 hex digits and 4 hyphens, so the id is stored without the braces QUuid
  // adds by default.
  EXPECT_EQ(fallback.size(), 36);
  EXPECT_EQ(QUuid::fromString(fallback).version(), QUuid::Random);
  EXPECT_EQ(prefs->string("device_fingerprint_fallback"), fallback);
  // The second read has to return the stored id; a new random one each time would make the same
  // machine look like another.
  EXPECT_EQ(scope.read(fingerprintServiceProvider)->getFingerprint(), fallback);
}

TEST_F(DeviceInfoLocalTest, TheNotifierPublishesEachChangeAfterStoringIt) {
  auto device = scope.read(deviceInfoProvider);
  EXPECT_TRUE(device->state().isLoading());
  auto first = settle(device->future());
  ASSERT_TRUE(first.value);
  EXPECT_FALSE(*first.value);

  // Without a record the call succeeds but must not create one, neither in memory nor in the
  // table.
  ASSERT_TRUE(settle(device->setEnvironment("development")).ok);  // nothing to change
  EXPECT_FALSE(device->record());
  EXPECT_EQ(count("device_info_local"), 0);

  ASSERT_TRUE(settle(device->save(record())).ok);
  ASSERT_TRUE(settle(device->setEnvironment("production")).ok);
  EXPECT_EQ(device->record()->environment, "production");
  EXPECT_EQ(queryOne("SELECT environment FROM device_info_local"), "production");

  ASSERT_TRUE(settle(device->selectStore(StoreEntity{"s-2", "Norte", "Av. 2", "", "", "pl"})).ok);
  EXPECT_EQ(device->record()->storeName, "Norte");
  // The price list id of the chosen store is not part of the record; only id, name and address
  // move over.
  EXPECT_TRUE(prefs->string(kBackup).contains(R"("store_id":"s-2","store_name":"Norte","store_address":"Av. 2")"));

  ASSERT_TRUE(settle(device->clear()).ok);
  EXPECT_FALSE(device->record());
  // The backup has to go together with the row. If it stayed, the next load would find no row and
  // bring the cleared enrolment back.
  EXPECT_FALSE(prefs->contains(kBackup));
  EXPECT_EQ(count("device_info_local"), 0);
}

}  // namespace
