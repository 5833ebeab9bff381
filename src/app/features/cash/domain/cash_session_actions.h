#pragma once
// What the counter and the cash drawer do with the terminal's cash session.
#include "core/providers/scope.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
}

class CashSessionActions {
 public:
  explicit CashSessionActions(std::shared_ptr<db::AppDatabase> database);
  virtual ~CashSessionActions() = default;

  // The id of the terminal's open cash session, or none when the drawer is closed.
  QFuture<std::optional<QString>> currentSessionId(const QString& terminalId);

 protected:
  db::AppDatabase& database() { return *database_; }

 private:
  std::shared_ptr<db::AppDatabase> database_;
};

extern const Provider<CashSessionActions> cashSessionActionsProvider;

}  // namespace morvia
