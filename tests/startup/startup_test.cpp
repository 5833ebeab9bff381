/*
 * Starts the built program as a child process and judges it from outside, by its exit status and
 * by the boot marker and log it leaves in its data folder. The fixture prepares the environment
 * and the program path, each test sets any arguments and starts it, and the teardown stops
 * whatever still runs. Within a test the home folder stays the same, so a second start finds the
 * marker of the first.
 */
#include "test_helpers.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The real program in a home folder of its own, offscreen, with no update keys (so
// the startup update passes at once) and no server.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORVIA_UPDATE_PUBLIC_KEYS", "");
    env.insert("MORVIA_GRPC_HOST", "127.0.0.1");
    env.insert("MORVIA_GRPC_PORT", "9");
    env.insert("MORVIA_SYNC_HOST", "");
    // The environment began as a copy of the caller's, so the variable has to be taken out or the
    // child would inherit this session's bus.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(MORVIA_BIN_DIR "/Morvia"));
  }
  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  QString readData(const QString& relative) const {
    // A file that cannot be opened reads as an empty string, so a wait can poll it before the
    // program has created it.
    QFile f(home.path() + "/data/Morvia/Morvia/" + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // Declared before the process, so it is destroyed after it and the folder outlives the child
  // that writes there.
  QTemporaryDir home;
  QProcess process;
};

}  // namespace

TEST_F(StartupTest, AnUpdaterHookFlagEndsTheProcessWithZeroBeforeTheWindow) {
  process.setArguments({"--veloapp-updated", "--otro"});
  process.start();
  ASSERT_TRUE(process.waitForFinished(30000)) << "the program did not end";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(readData("boot.marker").startsWith("velopack_bootstrap|"));
  const QString log = readData("logs/morvia.log");
  EXPECT_TRUE(log.contains("INFO [boot] main(args: [--veloapp-updated, --otro])")) << log.toStdString();
  EXPECT_FALSE(log.contains("fase: window"));

  // The next start reports that this one did not finish.
  process.setArguments({"--veloapp-obsolete"});
  process.start();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_TRUE(readData("logs/morvia.log").contains("WARN [boot] el arranque anterior NO terminó. Última fase: velopack_bootstrap|"));
}

TEST_F(StartupTest, ANormalStartWritesThePhasesInOrderAndReachesOk) {
  process.start();
  ASSERT_TRUE(process.waitForStarted(30000));
  // The marker is written at once; its log line follows through the log's writer.
  ASSERT_TRUE(morvia::test::waitUntil(
      [&] { return readData("boot.marker").startsWith("ok|") && readData("logs/morvia.log").contains("arranque completo"); },
      60000))
      << readData("logs/morvia.log").toStdString();
  const QString log = readData("logs/morvia.log");
  const QStringList phases = {"fase: velopack_bootstrap", "fase: window", "fase: run_app", "arranque completo"};
  qsizetype at = 0;
  for (const QString& phase : phases) {
    // The search begins at the previous hit, so a phase logged only before that point gives -1 and
    // fails the comparison.
    const qsizetype next = log.indexOf(phase, at);
    EXPECT_GE(next, at) << phase.toStdString() << " out of order in\n" << log.toStdString();
    at = next;
  }
  EXPECT_EQ(process.state(), QProcess::Running);
}
