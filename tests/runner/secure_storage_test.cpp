/*
 * Checks how the desktop secure store turns keychain answers into the results Ok, NotFound and
 * Unavailable. Most tests hand the store a fake keychain whose state the fixture keeps, so a test
 * can seed entries or choose a fault before the call and count jobs afterwards. The store's limit
 * and the fake's delays share one manual clock, which lets a test step to the exact millisecond
 * where the outcome changes. The last test runs a separate probe program on a private D-Bus
 * session instead.
 */
#include "fake_keychain.h"
#include "runner/desktop_secure_storage.h"
#include "test_helpers.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

using namespace morvia;
using platform::SecureStorageResult;
using Status = SecureStorageResult::Status;

namespace {

class SecureStorageTest : public ::testing::Test {
 protected:
  // The store owns the fake keychain, but the fake shares its state with the fixture, so the
  // counters can still be read after the store is gone.
  std::unique_ptr<runner::DesktopSecureStorage> make(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    return std::make_unique<runner::DesktopSecureStorage>(std::make_unique<test::FakeKeychain>(state), limit, nullptr,
                                                          clock);
  }
  // The limit and the keychain's delays run on this clock: nothing waits on real time.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Must stay declared after clock: members are initialised in declaration order, and this
  // initialiser reads clock.
  std::shared_ptr<test::FakeKeychain::State> state = [this] {
    auto s = std::make_shared<test::FakeKeychain::State>();
    s->clock = clock;
    return s;
  }();
};

TEST_F(SecureStorageTest, WritesReadsAndRemoves) {
  auto storage = make();
  EXPECT_EQ(test::await(storage->write("morvia_device_key_v1", "c2VjcmV0")).status, Status::Ok);
  const SecureStorageResult read = test::await(storage->read("morvia_device_key_v1"));
  EXPECT_EQ(read.status, Status::Ok);
  EXPECT_EQ(read.value, "c2VjcmV0");
  EXPECT_EQ(test::await(storage->remove("morvia_device_key_v1")).status, Status::Ok);
  EXPECT_EQ(test::await(storage->read("morvia_device_key_v1")).status, Status::NotFound);
}

TEST_F(SecureStorageTest, AMissingEntryIsNotFoundNotUnavailable) {
  auto storage = make();
  const SecureStorageResult result = test::await(storage->read("nada"));
  EXPECT_TRUE(result.notFound());
  EXPECT_TRUE(result.value.isEmpty());
}

TEST_F(SecureStorageTest, AKeychainErrorIsUnavailableWithTheEnglishTextOnlyInDetail) {
  state->behaviour = test::FakeKeychain::State::Behaviour::Error;
  auto storage = make();
  const SecureStorageResult result = test::await(storage->read("morvia_device_key_v1"));
  EXPECT_TRUE(result.unavailable());
  EXPECT_TRUE(result.value.isEmpty());
  EXPECT_EQ(result.detail, state->errorText);
  EXPECT_TRUE(test::await(storage->write("k", "v")).unavailable());
}

TEST_F(SecureStorageTest, AKeychainThatNeverAnswersIsUnavailableAtTheLimit) {
  state->behaviour = test::FakeKeychain::State::Behaviour::Never;
  auto storage = make(std::chrono::milliseconds(30));
  auto future = storage->read("morvia_device_key_v1");
  test::flushEvents();
  // The limit is checked from both sides: at 29 ms the future is still open, and one more
  // millisecond, 30 in all, must finish it.
  clock->advance(29);
  EXPECT_FALSE(future.isFinished()) << "not before the limit";
  clock->advance(1);
  // Stops the test here on failure, because result() on an unfinished future would block.
  ASSERT_TRUE(future.isFinished());
  const SecureStorageResult result = future.result();
  EXPECT_TRUE(result.unavailable());
  EXPECT_TRUE(result.detail.contains("30 ms")) << result.detail.toStdString();
}

TEST_F(SecureStorageTest, ALateAnswerIsIgnored) {
  state->entries.insert("k", "old");
  // The answer is due at 80 ms and the limit ends at 20 ms, so the steps of 20 and 60 land first
  // on the limit and then on the answer.
  state->delayMs = 80;
  auto storage = make(std::chrono::milliseconds(20));
  auto future = storage->read("k");
  clock->advance(20);
  ASSERT_TRUE(future.isFinished());
  EXPECT_TRUE(future.result().unavailable());
  clock->advance(60);
  // Proves that the keychain did answer, so the single result below means the answer was dropped,
  // not that it is still to come.
  EXPECT_EQ(state->answered, 1);
  test::flushEvents();
  EXPECT_EQ(future.resultCount(), 1) << "the late answer adds nothing";
  EXPECT_TRUE(future.result().unavailable());
}

TEST_F(SecureStorageTest, JobsAreIndependent) {
  state->entries.insert("a", "1");
  state->entries.insert("b", "2");
  auto storage = make();
  // All three reads are started before the first is awaited, so an answer delivered to the wrong
  // future would show up as a wrong value.
  auto a = storage->read("a");
  auto b = storage->read("b");
  auto c = storage->read("c");
  EXPECT_EQ(test::await(a).value, "1");
  EXPECT_EQ(test::await(b).value, "2");
  EXPECT_TRUE(test::await(c).notFound());
  EXPECT_EQ(state->started, 3);
}

TEST_F(SecureStorageTest, ADestroyedStoreDropsItsAnswers) {
  state->delayMs = 10;
  auto storage = make();
  auto future = storage->read("k");
  // The store goes while its answer, due at 10 ms, is still pending; the clock then moves past
  // that moment to 20 ms.
  storage.reset();
  test::flushEvents();
  clock->advance(20);
  test::flushEvents();
  EXPECT_EQ(state->answered, 0) << "answers go to the store's context, gone with it";
}

// The real store (QtKeychain over the Secret Service) on a private session bus where no
// keyring exists: it must report "unavailable" quickly, not hang for the full limit.
TEST(RealKeychain, WithoutAKeyringOnTheBusItIsUnavailableWithinASecond) {
  const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
  ASSERT_FALSE(runSession.isEmpty()) << "dbus-run-session is missing (package dbus-bin, see scripts/install-deps)";
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // dbus-run-session gives the probe a bus address of its own. The desktop name is removed as well
  // because QtKeychain uses it to pick a backend.
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
  probe.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  probe.start(runSession, {QStringLiteral("--config-file=") + QStringLiteral(MORVIA_DBUS_CONFIG_PATH), QStringLiteral("--"),
                           QStringLiteral(MORVIA_DBUS_PROBE_PATH), QStringLiteral("keychain")});
  ASSERT_TRUE(probe.waitForFinished(30000)) << "the probe hung";
  const QString out = QString::fromUtf8(probe.readAllStandardOutput());
  const QString err = QString::fromUtf8(probe.readAllStandardError());
  ASSERT_EQ(probe.exitCode(), 0) << out.toStdString() << err.toStdString();
  EXPECT_TRUE(out.contains("status=unavailable")) << out.toStdString() << err.toStdString();
  EXPECT_TRUE(out.contains("limit_ms=5000")) << out.toStdString();
  const auto elapsed = QRegularExpression(R"(elapsed_ms=(\d+))").match(out).captured(1).toInt();
  EXPECT_LT(elapsed, 1500) << "answered by the keychain's error, not by the 5 s limit: " << out.toStdString();
  // A looser bound on the whole run, which also counts starting the bus and the probe.
  EXPECT_LT(clock.elapsed(), 15000);
}

}  // namespace
