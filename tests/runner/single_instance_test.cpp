// One program per data folder: the lock, the local socket and the take-over of locks
// whose owner is gone.
#include "runner/single_instance.h"
#include "test_helpers.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace morvia::runner {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  QTemporaryDir root;
  QString folder() const { return root.filePath(QStringLiteral("data/Morvia")); }

  // A lock file as a process that is gone (or another program with a reused id) left it.
  void leaveLock(qint64 pid, const QByteArray& appName, qint64 ageSeconds) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString path = QDir(folder()).filePath(QStringLiteral("morvia.lock"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(pid) + '\n' + appName + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
    f.close();
    const time_t when = QDateTime::currentDateTime().addSecs(-ageSeconds).toSecsSinceEpoch();
    utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
  }
};

TEST_F(SingleInstanceTest, ASecondInstanceIsRefusedAndBringsTheFirstForward) {
  SingleInstance first(folder());
  ASSERT_TRUE(first.acquire());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700) << "the data folder is private";

  int shown = 0;
  QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });
  SingleInstance second(folder());
  EXPECT_FALSE(second.acquire());
  EXPECT_FALSE(second.isOwner());
  EXPECT_TRUE(second.askOwnerToShow());
  EXPECT_TRUE(test::waitUntil([&] { return shown == 1; }));

  // The first keeps answering; a request of any other shape is ignored.
  EXPECT_TRUE(second.askOwnerToShow());
  EXPECT_TRUE(test::waitUntil([&] { return shown == 2; }));
}

TEST_F(SingleInstanceTest, EachDataFolderHasItsOwnInstance) {
  SingleInstance a(folder());
  SingleInstance b(root.filePath(QStringLiteral("data/Otra")));
  EXPECT_TRUE(a.acquire());
  EXPECT_TRUE(b.acquire());
  EXPECT_NE(a.serverName(), b.serverName());
}

TEST_F(SingleInstanceTest, TheFolderIsFreeOnceTheFirstEnds) {
  {
    SingleInstance first(folder());
    ASSERT_TRUE(first.acquire());
  }
  SingleInstance next(folder());
  EXPECT_TRUE(next.acquire());
  EXPECT_TRUE(next.askOwnerToShow()) << "the new owner listens";
}

TEST_F(SingleInstanceTest, LocksLeftBehindAreTakenOverOnlyWhenTheirOwnerIsReallyGone) {
  struct Case {
    const char* name;
    bool ownerAlive;        // the lock names this test's own (running) process
    qint64 ageSeconds;
    bool expectTaken;
  };
  const Case cases[] = {
      {"process gone (killed)", false, 1, true},
      {"process id alive, silent and old: a reused id", true, 60, true},
      {"process id alive, silent and new: may still be starting", true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(folder()).removeRecursively();
    // A process id above the system's maximum is never running; this test's own process
    // is, under its own name, so only the socket and the age can tell.
    const QByteArray ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    leaveLock(c.ownerAlive ? QCoreApplication::applicationPid() : 4194304 + 7, ownName, c.ageSeconds);
    SingleInstance instance(folder());
    EXPECT_EQ(instance.acquire(), c.expectTaken);
  }
}

}  // namespace
}  // namespace morvia::runner

namespace morvia::runner {
namespace {
TEST_F(SingleInstanceTest, TheDataFolderAndItsLockAreTheUsersAlone) {
  const auto modeOf = [](const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
  };
  // Made fresh, and made by an earlier version open to everyone.
  for (const bool existedOpen : {false, true}) {
    QTemporaryDir base;
    const QString data = base.filePath(QStringLiteral("share/Morvia"));
    if (existedOpen) {
      ASSERT_TRUE(QDir().mkpath(data));
      ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    }
    SingleInstance instance(data);
    ASSERT_TRUE(instance.acquire());
    EXPECT_EQ(modeOf(data), 0700u) << existedOpen;
    EXPECT_EQ(modeOf(instance.lockFilePath()), 0600u) << existedOpen;
  }
  // Every folder the program creates on the way is the user's alone, not only the last
  // (the organisation's folder above the data folder was left 0755).
  QTemporaryDir base;
  ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
  const QString data = base.filePath(QStringLiteral("share/Morvia/Morvia"));
  SingleInstance instance(data);
  ASSERT_TRUE(instance.acquire());
  for (const QString& made : {base.filePath(QStringLiteral("share")), base.filePath(QStringLiteral("share/Morvia")), data})
    EXPECT_EQ(modeOf(made), 0700u) << made.toStdString();
  EXPECT_EQ(modeOf(base.path()), 0755u) << "a folder that was there is left as it was";
}
}  // namespace
}  // namespace morvia::runner
