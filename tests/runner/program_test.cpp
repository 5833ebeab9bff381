// The real Morvia program, started as a process from a copy in a temporary folder, with
// a tiny test App (helpers/test_app.cpp) beside it.
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The defaults describe a failure, so a run that never got going cannot pass for a clean exit.
struct ProgramRun {
  bool finished = false;
  int exitCode = -1;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  QString out;
  QString err;
  qint64 ms = 0;
};

// The mask keeps the setuid, setgid and sticky bits beside the permissions, so a comparison with
// 0700 also fails when one of those is set. A path that cannot be read gives -1, which equals no
// mode.
int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return st.st_mode & 07777;
}

// Each test gets its own temporary folder, which holds the program copy, the preferences, the data
// and the report. Runs within one test share all of these, and the test of a second start depends
// on that.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // A copy of the program with the platform library and, when asked, the test App.
  QString install(const QString& folder, bool withApp) {
    const QString bin = dir.filePath(folder);
    // EXPECT rather than ASSERT, because an ASSERT can only return from a void function.
    // QFile::copy does not overwrite, so a test can install into a given folder name only once.
    EXPECT_TRUE(QDir().mkpath(bin));
    EXPECT_TRUE(QFile::copy(QStringLiteral(MORVIA_PROGRAM_PATH), bin + "/Morvia"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(MORVIA_PLATFORM_LIBRARY_PATH),
                            bin + "/" + QFileInfo(QStringLiteral(MORVIA_PLATFORM_LIBRARY_PATH)).fileName()));
    if (withApp) {
      EXPECT_TRUE(QFile::copy(QStringLiteral(MORVIA_TEST_APP_PATH), bin + "/libApp.so"));
    }
    return bin + "/Morvia";
  }

  // The platform plugin is offscreen, so no display is needed, and both XDG folders lie inside the
  // test's folder, away from the user's own settings. The organisation and application names make
  // up the paths the tests look in, such as config/MorviaTest/Programa.conf.
  QProcessEnvironment environment(const QString& mode, const QString& libraryPath = {}) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("MORVIA_ORG_NAME", "MorviaTest");
    env.insert("MORVIA_APP_NAME", "Programa");
    env.insert("MORVIA_TEST_APP_MODE", mode);
    env.insert("MORVIA_TEST_APP_REPORT", reportPath());
    // An inherited search path could supply a libApp.so from elsewhere, so only the one a test
    // passes is set.
    env.remove("LD_LIBRARY_PATH");
    if (!libraryPath.isEmpty()) env.insert("LD_LIBRARY_PATH", libraryPath);
    return env;
  }

  ProgramRun run(const QString& program, const QString& mode, const QString& libraryPath = {}) {
    QProcess process;
    process.setProcessEnvironment(environment(mode, libraryPath));
    process.setWorkingDirectory(dir.path());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {"--prueba"});
    ProgramRun result;
    // Waits at most 30 seconds. A program still running is killed and waited for again, so that
    // the exit code and output below are those of an ended process; finished stays false, which is
    // why tests assert it before anything else.
    result.finished = process.waitForFinished(30000);
    if (!result.finished) {
      process.kill();
      process.waitForFinished(5000);
    }
    result.ms = clock.elapsed();
    result.exitCode = process.exitCode();
    result.exitStatus = process.exitStatus();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
  }

  QString reportPath() const { return dir.filePath("report.txt"); }
  // The test App appends its lines, so after several runs the file holds them all and the last
  // value of a key wins. A missing file gives an empty hash, and every look-up then gives an empty
  // string.
  QHash<QString, QString> report() const {
    QHash<QString, QString> values;
    QFile file(reportPath());
    if (!file.open(QIODevice::ReadOnly)) return values;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
      // Splits at the first '=' only: "preference=dark" gives "preference" and "dark", and a value
      // may hold further '=' signs.
      const auto eq = line.indexOf('=');
      values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
  }
  QString readFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // The folder is deleted with the fixture, after the test body's own objects, such as a running
  // process, are gone.
  QTemporaryDir dir;
};

TEST_F(ProgramTest, KeepsTheWindowHiddenUntilAppShowsItAndExitsZeroWhenItCloses) {
  const ProgramRun r = run(install("bin", true), "show-close");
  ASSERT_TRUE(r.finished) << "the program did not end when its window closed";
  EXPECT_EQ(r.exitStatus, QProcess::NormalExit) << r.err.toStdString();
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const auto values = report();
  EXPECT_EQ(values.value("started"), "show-close");
  // The order is part of the check, as the App joins the names just as the registry lists them.
  // sqlite and sqlite_native are missing from the typed list below because the test App makes no
  // typed look-up for them.
  EXPECT_EQ(values.value("names"),
            "connectivity,device_info,file_picker,file_selector,push_core,push_messaging,secure_storage,"
            "local_notifications,package_info,pdf_printing,screens,preferences,sqlite,sqlite_native,"
            "thermal_printers,window_manager");
  EXPECT_EQ(values.value("typed"),
            "connectivity,device_info,file_picker,file_selector,push_core,push_messaging,secure_storage,"
            "local_notifications,package_info,pdf_printing,screens,preferences,thermal_printers,window_manager")
      << "typed look-ups work across the library boundary";
  EXPECT_EQ(values.value("hidden_at_start"), "yes");
  EXPECT_EQ(values.value("hidden_after_direct_show"), "yes");
  EXPECT_EQ(values.value("visible_after_show"), "yes");
  EXPECT_EQ(values.value("event_loop"), "running");
  EXPECT_EQ(values.value("version"), QStringLiteral(MORVIA_VERSION));
}

TEST_F(ProgramTest, ThePreferenceFileIs0600InA0700FolderUnderXdgConfigHome) {
  const ProgramRun r = run(install("bin", true), "show-close");
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(report().value("preference"), "dark");
  const QString folder = dir.filePath("config/MorviaTest");
  const QString file = folder + "/Programa.conf";
  EXPECT_EQ(modeOf(folder), 0700);
  EXPECT_EQ(modeOf(file), 0600);
  EXPECT_TRUE(readFile(file).contains("theme_mode=dark")) << readFile(file).toStdString();
}

TEST_F(ProgramTest, AnExceptionThrownInASlotGoesToAppsHandlerAndIsLogged) {
  const ProgramRun r = run(install("bin", true), "throw");
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitStatus, QProcess::NormalExit) << "not fatal: " << r.err.toStdString();
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The throwing slot is queued before the one that writes this line, so finding it here means the
  // loop survived the throw.
  EXPECT_EQ(report().value("event_loop"), "running") << "the loop went on after the exception";
  const QString log = readFile(dir.filePath("data/MorviaTest/Programa/logs/morvia.log"));
  EXPECT_TRUE(log.contains("ERROR [async] excepción de prueba en un slot")) << log.toStdString();
}

TEST_F(ProgramTest, WithoutAppItSaysWhyAndExitsNonZeroWithoutEnteringTheLoop) {
  const ProgramRun r = run(install("bin", false), "show-close");
  ASSERT_TRUE(r.finished) << "a program waiting on a hidden window would never end";
  EXPECT_EQ(r.exitStatus, QProcess::NormalExit);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains("Morvia: no se pudo cargar App")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("libApp.so")) << r.err.toStdString();
  // Writing "started" is the first thing the test App does, so no report file means its start
  // function was never reached.
  EXPECT_FALSE(QFile::exists(reportPath()));
}

TEST_F(ProgramTest, AppIsFoundByPlainNameWhenItIsNotBesideTheProgram) {
  const QString program = install("bin", false);
  const QString libs = dir.filePath("libs");
  ASSERT_TRUE(QDir().mkpath(libs));
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIA_TEST_APP_PATH), libs + "/libApp.so"));
  // The folder goes in as LD_LIBRARY_PATH, the only place in this setup where the library can be
  // found.
  const ProgramRun r = run(program, "show-close", libs);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(report().value("visible_after_show"), "yes");
}

TEST_F(ProgramTest, ASecondStartOnTheSameDataFolderIsRefusedWhileTheFirstKeepsWorking) {
  const QString program = install("bin", true);
  // Started by hand because run() blocks until the program ends. If an assertion leaves the test
  // early, the QProcess destructor kills the program.
  QProcess first;
  first.setProcessEnvironment(environment("stay"));
  first.setWorkingDirectory(dir.path());
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted(10000));
  // "event_loop" is written from inside the loop, after the window was shown, so by then the first
  // program is fully up and holds the folder.
  ASSERT_TRUE(morvia::test::waitUntil([&] { return report().value("event_loop") == "running"; }, 20000))
      << first.readAllStandardError().toStdString();
  EXPECT_EQ(modeOf(dir.filePath("data/MorviaTest/Programa")), 0700);
  EXPECT_TRUE(QFile::exists(dir.filePath("data/MorviaTest/Programa/morvia.lock")));

  const ProgramRun second = run(program, "show-close");
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(second.err.contains("Morvia ya está abierto; se muestra su ventana.")) << second.err.toStdString();
  // Had the second start loaded App, it would have appended "started=show-close" to the same
  // report, and that later line would have replaced "stay".
  EXPECT_EQ(report().value("started"), "stay") << "the second start never loaded App";
  EXPECT_EQ(first.state(), QProcess::Running);

  // An empty file is enough: the first program checks every 20 ms whether it exists, then uses the
  // preference store and closes its window.
  QFile close(reportPath() + ".close");
  ASSERT_TRUE(close.open(QIODevice::WriteOnly));
  close.close();
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_EQ(report().value("still_working"), "yes");

  // Once the first has ended, the folder is free again.
  QFile::remove(reportPath());
  // The report was removed first because the first run had already written visible_after_show=yes,
  // which would satisfy the check below by itself. The ".close" file may stay, since only the
  // "stay" mode looks for it.
  const ProgramRun third = run(program, "show-close");
  ASSERT_TRUE(third.finished);
  EXPECT_EQ(third.exitCode, 0) << third.err.toStdString();
  EXPECT_EQ(report().value("visible_after_show"), "yes");
}

TEST_F(ProgramTest, AnAppThatCannotStartEndsTheProgramWithItsStatus) {
  const ProgramRun r = run(install("bin", true), "fail");
  ASSERT_TRUE(r.finished);
  // 7 is what the test App returns in "fail" mode, before it touches the registry or the window;
  // the program passes it on as its own exit code.
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_TRUE(r.err.contains("App no pudo iniciar (estado 7)")) << r.err.toStdString();
  EXPECT_EQ(report().value("started"), "fail");
}

}  // namespace
