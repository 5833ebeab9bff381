#pragma once
// A scope for the suites that run the terminal's own screens and logic: a real SQLite
// file and a real preference file in a temporary folder, the session kept in those
// preferences and a fake clock. The suites add their own stand-ins on top in SetUp.
#include "core/providers/clock.h"
#include "core/providers/scope.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace morvia::db {
class AppDatabase;
}

namespace morvia::test {

class TerminalScopeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  db::AppDatabase& database();
  // Runs `sql` as one write that tells the watchers of `tables` about it.
  void execOn(const QSet<QString>& tables, const QString& sql);
  // The first column of the first row, as text ("NULL" for null, "NO ROW" without one).
  QString queryOne(const QString& sql);
  qint64 count(const QString& table) { return queryOne(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong(); }

  // Enrols this terminal in a store and signs a user of an organisation in.
  void enrolTerminal(const QString& deviceId, const QString& storeId);
  void signInUser(const QString& orgId, const QString& userId, const QString& name);

  QTemporaryDir dir;
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(9, 3)));
  Scope scope;
};

}  // namespace morvia::test
