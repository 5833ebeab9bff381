/*
 * Builds the scope in which the pull suites run the real sync runner. The clock, the key store and
 * the session are put in place first; a pull then goes through the runner read from that scope,
 * and its mark is read back from the preferences.
 */
#include "sync_pull_fixture.h"

#include "core/providers/core_providers.h"
#include "core/security/security_providers.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"

namespace morvia::test {

const QString SyncPullFixture::kOrg = QStringLiteral("org-1");

void SyncPullFixture::SetUp() {
  AuthFixture::SetUp();
  scope.overrideValue<Clock>(clockProvider, clock);
  scope.overrideValue<DeviceKeyStore>(deviceKeyStoreProvider, keys);
  storeSession(kOrg);
}

SyncRunner& SyncPullFixture::runner() { return *scope.read(syncRunnerProvider); }

SyncOutcome SyncPullFixture::pull(const QString& entity) {
  auto done = settle(runner().runEntity(entity, kOrg));
  EXPECT_FALSE(done.failure) << (done.failure ? done.failure->message().toStdString() : std::string());
  // Both levels must be present before the double dereference below: the future's value, and the
  // outcome inside it.
  if (!done.value || !*done.value) return SyncOutcome::failure(QStringLiteral("no outcome"));
  return **done.value;
}

QString SyncPullFixture::watermark(const QString& entity) {
  const QString key = entity + QStringLiteral("_last_update_at_") + kOrg;
  return prefs->contains(key) ? prefs->value(key).toString() : QStringLiteral("<absent>");
}

}  // namespace morvia::test
