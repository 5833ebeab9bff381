// Opening the file safely: private modes, a short lock of another connection waited
// for, and a damaged file logged with its reason and left untouched.
#include "database/daos/parameters_dao.h"
#include "db_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <sys/stat.h>

using namespace morvia;
using namespace morvia::db;
using namespace morvia::db::test;

namespace {

// Returns the permission bits without the file type, or -1 when the path cannot be read, so a
// missing file fails the comparison instead of passing as some mode.
int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return st.st_mode & 0777;
}

class OpeningTest : public DbTest {};

TEST_F(OpeningTest, TheFileIsCreated0600InA0700Folder) {
  // Neither "nuevo" nor "datos" exists yet, so the modes of both levels are those given when the
  // database creates them.
  const QString folder = dir_.filePath(QStringLiteral("nuevo/datos"));
  const QString file = folder + QStringLiteral("/pelmar_db.sqlite");
  AppDatabase database(file, clock_);
  EXPECT_EQ(get(database.parametersDao().getDefaultLeaseSize()), 100);
  get(database.rawUpdate(QStringLiteral("UPDATE parameters SET default_lease_size = 7"), {}));
  EXPECT_EQ(modeOf(file), 0600);
  EXPECT_EQ(modeOf(folder), 0700);
  EXPECT_EQ(modeOf(dir_.filePath(QStringLiteral("nuevo"))), 0700);
  for (const QString& name : QDir(folder).entryList(QDir::Files))  // journals take the file's mode
    EXPECT_EQ(modeOf(folder + QLatin1Char('/') + name), 0600) << name.toStdString();
  database.close();
}

TEST_F(OpeningTest, AnExistingFileIsTightenedTo0600) {
  db().close();
  { RawFile(path()).exec(QStringLiteral("CREATE TABLE t (x)")); }
  // This is mode 0604, readable by others. The file also holds a foreign table and no schema of
  // ours, and opening it must still create the parameters with their default of 100.
  ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
  reopen();
  EXPECT_EQ(get(db().parametersDao().getDefaultLeaseSize()), 100);
  EXPECT_EQ(modeOf(path()), 0600);
}

TEST_F(OpeningTest, AShortLockOfAnotherConnectionIsWaitedFor) {
  // Completes the opening and the creation of the schema first, so that the later write has only
  // the lock to wait for.
  EXPECT_EQ(get(db().parametersDao().getDefaultLeaseSize()), 100);
  RawFile other(path());
  // BEGIN IMMEDIATE takes the write lock at once, and it is held until the timer commits.
  other.exec(QStringLiteral("BEGIN IMMEDIATE; UPDATE parameters SET default_lease_size = 5"));
  bool released = false;
  QTimer::singleShot(200, [&] {
    other.exec(QStringLiteral("COMMIT"));
    released = true;
  });
  // Without a busy timeout this fails at once with "database is locked".
  auto write = db().rawUpdate(QStringLiteral("UPDATE parameters SET default_lease_size = default_lease_size + 1"), {});
  EXPECT_FALSE(failureOf(write));
  EXPECT_TRUE(released);
  // 6 is the committed 5 plus one; an increment of the original value would have left 101.
  EXPECT_EQ(RawFile(path()).one(QStringLiteral("SELECT default_lease_size FROM parameters")), "6");
}

TEST_F(OpeningTest, ADamagedFileIsLoggedWithItsReasonAndLeftUntouched) {
  db().close();
  QByteArray garbage;
  // A fixed pattern, the same in each run. It starts with the bytes 0, 138 and 25, so it cannot
  // pass for the "SQLite format 3" header.
  for (int i = 0; i < 8192; ++i) garbage.append(static_cast<char>((i * 7919) % 251));
  {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
  }
  // reopen() closes the old object a second time, so close() has to accept that.
  reopen();
  QStringList told;
  // Connected after reopen(), which makes a new object, and before the first statement, which is
  // the one that fails to open the file.
  QObject::connect(&db(), &AppDatabase::openFailed, &context_, [&](const QString& reason) { told << reason; });
  auto failure = failureOf(db().parametersDao().getDefaultLeaseSize());
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failureOf(db().parametersDao().getDefaultLeaseSize())) << "still damaged at the next statement";
  // Delivers signals that are still queued, so a second report would be counted as well.
  morvia::test::flushEvents();
  EXPECT_EQ(told, QStringList{QStringLiteral("file is not a database")}) << "said once, with SQLite's reason";
  const QString lines = log();
  EXPECT_NE(lines.indexOf(QStringLiteral("ERROR [db] no se pudo abrir la base de datos local ") + path()), -1)
      << lines.toStdString();
  EXPECT_NE(lines.indexOf(QStringLiteral("file is not a database")), -1) << lines.toStdString();
  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), garbage) << "the file is kept as it was for whoever repairs it";
}

}  // namespace
