/*
 * Checks the diagnostic log, the boot marker, owner-only files, message capture and the error
 * panel against real files in a temporary folder. The fixture redirects the support folder there,
 * so log lines and markers land in the test's own directory. Log files are inspected only after
 * drain() or an awaited readAll(), which let pending lines reach the disk. The marker is read
 * straight after the call that writes it.
 */
#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/boot_marker.h"
#include "core/diagnostics/error_capture.h"
#include "core/diagnostics/private_files.h"
#include "core/widgets/visible_error.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

using namespace morvia;

namespace {
class LogFixture : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so nothing is written under an invalid
  // path. BootMarker keeps its state between tests, hence the reset.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setSupportDirectoryForTesting(dir.path());
    BootMarker::resetForTesting();
  }
  // gtest runs this before it destroys the fixture, so the redirect is dropped while the folder
  // still exists; QTemporaryDir deletes it afterwards.
  void TearDown() override { setSupportDirectoryForTesting({}); }
  QString logs(const QString& name) const { return dir.path() + "/logs/" + name; }
  QString readFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  void writeFile(const QString& path, const QByteArray& content) const {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QTemporaryDir dir;
};

TEST_F(LogFixture, LinesHaveTheLocalTimeLevelTagAndMessage) {
  AppLogger::info("boot", "hola");
  AppLogger::error("sync", "falló", "#0 frame");
  const QString all = test::await(AppLogger::readAll());
  const QStringList lines = all.split('\n');
  // Takes milliseconds or microseconds, as in "2026-12-01T10:00:00.123 INFO [boot] hola". A space
  // must follow the fraction, so a zone suffix such as Z would not match.
  static const QRegularExpression line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})? (INFO|WARN|ERROR) \[\w+\] .*$)");
  EXPECT_TRUE(line.match(lines[0]).hasMatch()) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(" INFO [boot] hola"));
  EXPECT_TRUE(lines[1].endsWith(" ERROR [sync] falló"));
  EXPECT_EQ(lines[2], "#0 frame") << "the stack trace follows on its own line";
  EXPECT_TRUE(all.endsWith('\n'));
}

TEST_F(LogFixture, ABurstKeepsCallOrderAndReadAllSeesAllOfIt) {
  for (int i = 0; i < 500; ++i) AppLogger::info("t", QString::number(i));
  const QStringList lines = test::await(AppLogger::readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 500);
  // The tag is part of the suffix so that a misplaced line cannot pass: "[t] 17" ends with "7" but
  // not with "[t] 7".
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(lines[i].endsWith("[t] " + QString::number(i))) << i;
}

TEST_F(LogFixture, TheLogIs0600InA0700Folder) {
  const QString support = dir.filePath("support/nuevo");
  setSupportDirectoryForTesting(support);
  AppLogger::info("t", "privado");
  AppLogger::drain();
  BootMarker::begin();
  // On Unix, Qt reports the current user's rights next to the owner's, so mode 0600 shows up as
  // four flags.
  EXPECT_EQ(QFile::permissions(support + "/logs/morvia.log"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                  QFileDevice::ReadUser | QFileDevice::WriteUser);
  // The User flags are masked out and the rest must equal exactly the owner's three, so a single
  // group or other bit fails the check.
  for (const QString& folder : {support, support + "/logs"})
    EXPECT_EQ(QFile::permissions(folder) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        << folder.toStdString();
  EXPECT_EQ(QFile::permissions(support + "/boot.marker") & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(LogFixture, PrivateFilesAndFolders) {
  const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                         QFileDevice::WriteUser;
  const QFileDevice::Permissions ownerDir = owner | QFileDevice::ExeOwner | QFileDevice::ExeUser;
  // New levels are created private; an existing file is tightened.
  const QString file = dir.filePath("a/b/datos.bin");
  EXPECT_TRUE(makePrivateFile(file));
  EXPECT_EQ(QFile::permissions(file), owner);
  EXPECT_EQ(QFile::permissions(dir.filePath("a")), ownerDir);
  EXPECT_EQ(QFile::permissions(dir.filePath("a/b")), ownerDir);
  ASSERT_TRUE(QFile::setPermissions(file, owner | QFileDevice::ReadOther | QFileDevice::ReadGroup));
  EXPECT_TRUE(makePrivateFile(file));
  EXPECT_EQ(QFile::permissions(file), owner);
  // A folder given as a file keeps its mode (a database path that names a folder fails later).
  const QString folder = dir.filePath("carpeta");
  ASSERT_TRUE(QDir().mkdir(folder));
  const auto before = QFile::permissions(folder);
  EXPECT_FALSE(makePrivateFile(folder));
  EXPECT_EQ(QFile::permissions(folder), before);
  // An existing folder asked for by name is tightened.
  EXPECT_TRUE(makePrivateFolder(folder));
  EXPECT_EQ(QFile::permissions(folder), ownerDir);
}

TEST_F(LogFixture, ReadAllWithoutFilesIsEmpty) { EXPECT_EQ(test::await(AppLogger::readAll()), QString()); }

TEST_F(LogFixture, RotatesAboveTheLimitKeepingTwoOlderFiles) {
  // With its newline this is 614,401 bytes, above the limit, so the next log call shifts each file
  // one place: morvia.log becomes morvia.1.log, "one" moves to morvia.2.log and "two" is dropped.
  writeFile(logs("morvia.log"), QByteArray(600 * 1024, 'a') + "\n");
  writeFile(logs("morvia.1.log"), "one\n");
  writeFile(logs("morvia.2.log"), "two\n");
  AppLogger::info("t", "nueva");
  AppLogger::drain();
  EXPECT_EQ(readFile(logs("morvia.2.log")), "one\n");
  EXPECT_EQ(readFile(logs("morvia.1.log")).size(), 600 * 1024 + 1);
  EXPECT_TRUE(readFile(logs("morvia.log")).endsWith("INFO [t] nueva\n"));
  EXPECT_EQ(readFile(logs("morvia.log")).count('\n'), 1);
  const QString all = test::await(AppLogger::readAll());
  EXPECT_TRUE(all.startsWith("one\naaa")) << "oldest first";
}

TEST_F(LogFixture, AFloodOfOneLineIsCountedAndTheBootHistorySurvives) {
  AppLogger::info("boot", "fase: start");
  AppLogger::error("sync", "error anterior");
  // 100,000 copies of one notice: one line and its count, nothing pushed out.
  for (int i = 0; i < 100000; ++i) AppLogger::warn("Sync", "cambio de notifications: Operación cancelada");
  AppLogger::info("t", "después");
  QStringList lines = test::await(AppLogger::readAll()).split('\n', Qt::SkipEmptyParts);
  // The five are the start, the error, the notice, its count and the line that ended the run. The
  // first copy is written itself, so 100,000 calls give a count of 99,999.
  ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].endsWith("[boot] fase: start"));
  EXPECT_TRUE(lines[1].endsWith("[sync] error anterior"));
  EXPECT_TRUE(lines[2].endsWith("WARN [Sync] cambio de notifications: Operación cancelada"));
  EXPECT_TRUE(lines[3].endsWith("WARN [Sync] (la línea anterior se repitió 99999 veces más)")) << lines[3].toStdString();
  EXPECT_TRUE(lines[4].endsWith("[t] después"));

  // Different lines that fill the files past two rotations still leave the run's start.
  const QString filler(1000, QLatin1Char('x'));
  // The leading number makes each line differ from the last, so none is folded into a count. The
  // messages alone come to about 1.7 MB.
  for (int i = 0; i < 1700; ++i) AppLogger::info("t", QString::number(i) + filler);
  const QString all = test::await(AppLogger::readAll());
  EXPECT_FALSE(all.contains("error anterior")) << "the rotation did happen";
  EXPECT_TRUE(all.contains("[boot] fase: start"));
  // The start line shared a file with "error anterior", which is gone by now, so it is found here
  // only because rotation carries it into the current file.
  EXPECT_TRUE(readFile(logs("morvia.log")).contains("[boot] fase: start"));
  EXPECT_TRUE(all.contains("[t] 1699x"));
}

TEST_F(LogFixture, AFileOfExactlyTheLimitIsNotRotated) {
  // The size is compared before the new line is added: the append takes this file over the limit,
  // yet the same call does not rotate it.
  writeFile(logs("morvia.log"), QByteArray(AppLogger::kRotateAboveBytes, 'a'));
  AppLogger::info("t", "x");
  AppLogger::drain();
  EXPECT_FALSE(QFile::exists(logs("morvia.1.log")));
}

TEST_F(LogFixture, BootMarkerReportsThePreviousStart) {
  struct Case {
    QByteArray marker;
    QString expected;  // empty: nothing logged about the previous start
  };
  // A marker is a phase and a time joined by "|". The phase decides the outcome: update_install is
  // an expected stop (INFO), window is a start that did not finish (WARN), while ok and an empty
  // marker log nothing.
  const Case cases[] = {
      {"update_install|2026-12-01T10:00:00.000", "INFO [boot] primer arranque tras instalar una actualización (update_install|2026-12-01T10:00:00.000)"},
      {"window|2026-12-01T10:00:00.000", "WARN [boot] el arranque anterior NO terminó. Última fase: window|2026-12-01T10:00:00.000"},
      {"ok|2026-12-01T10:00:00.000", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    QDir(dir.path() + "/logs").removeRecursively();
    writeFile(dir.path() + "/boot.marker", c.marker);
    BootMarker::resetForTesting();
    BootMarker::begin();
    const QString all = test::await(AppLogger::readAll());
    // begin() logs nothing about its own start phase, so the absence of the tag is enough to show
    // that the previous start went unmentioned.
    if (c.expected.isEmpty())
      EXPECT_FALSE(all.contains("[boot]")) << c.marker.constData();
    else
      EXPECT_TRUE(all.contains(c.expected)) << all.toStdString();
    // begin() must read the old marker before this overwrite, or the previous phase would be lost.
    EXPECT_TRUE(readFile(dir.path() + "/boot.marker").startsWith("start|"));
  }
}

TEST_F(LogFixture, AfterOkTheMarkerIsFrozen) {
  BootMarker::begin();
  BootMarker::phase("window");
  EXPECT_TRUE(readFile(dir.path() + "/boot.marker").startsWith("window|"));
  BootMarker::ok();
  // ok() ends the marker's updates: this later phase neither rewrites the file nor logs a line,
  // and the second ok() adds no second completion line.
  BootMarker::phase("update_check");
  BootMarker::ok();
  EXPECT_TRUE(readFile(dir.path() + "/boot.marker").startsWith("ok|"));
  EXPECT_FALSE(readFile(dir.path() + "/boot.marker").contains('\n'));
  const QString all = test::await(AppLogger::readAll());
  EXPECT_EQ(all.count("arranque completo"), 1);
  EXPECT_FALSE(all.contains("fase: update_check"));
}

TEST_F(LogFixture, ErrorCaptureCopiesPrintsAndFrameworkMessages) {
  installErrorCapture(nullptr);
  qDebug("desde un print");
  qDebug("%s", "");
  qWarning("aviso del toolkit");
  const QString all = test::await(AppLogger::readAll());
  EXPECT_TRUE(all.contains("INFO [print] desde un print"));
  EXPECT_EQ(all.count("[print]"), 1) << "an empty print is forwarded, not logged";
  EXPECT_TRUE(all.contains(QStringLiteral("WARN [%1] aviso del toolkit").arg(kFrameworkLogTag)));
}

TEST_F(LogFixture, AScreenThatThrowsShowsTheRedPanelAndIsLogged) {
  // The return type is written out because a lambda that only throws would deduce void.
  // buildGuarded() catches the exception and hands back the panel as the widget.
  QWidget* w = buildGuarded([]() -> QWidget* { throw std::runtime_error("bad state"); });
  auto* panel = qobject_cast<VisibleError*>(w);
  ASSERT_NE(panel, nullptr);
  auto* label = panel->findChild<QLabel*>("VisibleErrorText");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Error al mostrar esta pantalla.\nDetalle en Dev Tools → Registros.\n\nbad state");
  EXPECT_TRUE(test::await(AppLogger::readAll()).contains(QStringLiteral("ERROR [%1] bad state").arg(kFrameworkLogTag)));
  delete w;
}

}  // namespace
