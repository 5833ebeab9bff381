#pragma once
// The developer tools' state: the password check, the inspector with its cached table
// list and table pages, the terminal reset and the manual update check.
#include "core/providers/latest_load_notifier.h"
#include "core/providers/scope.h"
#include "features/dev_tools/data/db_inspector.h"
#include "features/dev_tools/data/dev_tools_grpc_datasource.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>

namespace morvia {

// A value read once on first display and kept until reloaded.
template <class T>
class CachedLoad : public LatestLoadNotifier<T> {
 public:
  using Fetch = std::function<Future<T>()>;
  explicit CachedLoad(Fetch fetch) : fetch_(std::move(fetch)) {}

  // Starts the first read; later calls keep the result.
  void ensureLoaded() {
    if (!started_) reload();
  }
  void reload() {
    started_ = true;
    this->load(fetch_, AsyncValue<T>::loading());
  }

 private:
  Fetch fetch_;
  bool started_ = false;
};

using DbTablesNotifier = CachedLoad<QList<DbTableSummary>>;
using DbTableRowsNotifier = CachedLoad<DbTablePage>;

std::shared_ptr<DevToolsGrpcDatasource> makeDevToolsDatasource(Scope& scope);
inline const Provider<DevToolsGrpcDatasource> devToolsDatasourceProvider{makeDevToolsDatasource,
                                                                         "devToolsDatasourceProvider"};

std::shared_ptr<DbInspector> makeDbInspector(Scope& scope);
inline const Provider<DbInspector> dbInspectorProvider{makeDbInspector, "dbInspectorProvider"};

// Every table with its row count, kept for the process until reloaded.
std::shared_ptr<DbTablesNotifier> makeDbTables(Scope& scope);
inline const Provider<DbTablesNotifier> dbTablesProvider{makeDbTables, "dbTablesProvider"};

// One table's first rows, per table name, kept until reloaded.
std::shared_ptr<DbTableRowsNotifier> makeDbTableRows(Scope& scope, const QString& table);
inline const FamilyProvider<DbTableRowsNotifier, QString> dbTableRowsProvider{makeDbTableRows, "dbTableRowsProvider"};

// Leaves the terminal as freshly installed: every table emptied, the session cleared,
// the enrolment removed and this program's preference file emptied, in that order,
// each step awaited. A failure stops it there; what was done stays done. It outlives
// the page that starts it, since clearing the session leaves that page.
class TerminalReset : public QObject {
 public:
  using Step = std::function<Future<void>()>;
  explicit TerminalReset(QList<Step> steps) : steps_(std::move(steps)) {}
  [[nodiscard]] Future<void> run() { return runFrom(0); }

 private:
  Future<void> runFrom(qsizetype index);
  QList<Step> steps_;
};
std::shared_ptr<TerminalReset> makeTerminalReset(Scope& scope);
inline const Provider<TerminalReset> terminalResetProvider{makeTerminalReset, "terminalResetProvider"};

// Asks the update channel whether it offers a newer release and whether the signed feed
// backs it, without downloading anything. The text of the outcome; it never fails.
struct ManualUpdateCheck {
  std::function<Future<QString>(QObject* context)> run;
};
std::shared_ptr<ManualUpdateCheck> makeManualUpdateCheck(Scope& scope);
inline const Provider<ManualUpdateCheck> manualUpdateCheckProvider{makeManualUpdateCheck, "manualUpdateCheckProvider"};

}  // namespace morvia
