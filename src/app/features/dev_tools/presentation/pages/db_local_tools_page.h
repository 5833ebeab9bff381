#pragma once
// The local database inspector ("/dev/db"): every table of the schema with its columns
// and rows, and the destructive tools (empty a table, empty all, reset the terminal),
// each asked for first with what would be lost before the server has it.
#include "core/widgets/destructive_confirm.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace morvia {

class AppRouter;
class DbInspector;
class LoadStack;
class Scope;
class TerminalReset;
template <class T>
class CachedLoad;
struct DbTableSummary;

class DbLocalToolsPage : public QWidget {
  Q_OBJECT
 public:
  DbLocalToolsPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  void reload();
  void clearTable(const QString& table, qint64 listedRows);
  void clearAllTables();
  void resetTerminal();

 private:
  void render();
  // Counts what would be lost, adds it to the question, asks, and runs `onYes` on yes.
  void confirmThen(DestructiveConfirm ask, std::function<void()> onYes);
  // Asks, then runs `clear` and tells `done` of the rows deleted.
  void confirmClear(const DestructiveConfirm& ask, std::function<Future<qint64>()> clear,
                    std::function<QString(qint64)> done);

  AppRouter& router_;
  std::shared_ptr<DbInspector> inspector_;
  std::shared_ptr<CachedLoad<QList<DbTableSummary>>> tables_;
  std::shared_ptr<TerminalReset> reset_;
  LoadStack* body_ = nullptr;
  QVBoxLayout* cards_ = nullptr;
};

}  // namespace morvia
