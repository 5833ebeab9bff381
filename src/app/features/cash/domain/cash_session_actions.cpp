#include "features/cash/domain/cash_session_actions.h"

#include "database/app_database.h"
#include "database/daos/cash_sessions_dao.h"
#include "database/database_providers.h"

namespace morvia {

CashSessionActions::CashSessionActions(std::shared_ptr<db::AppDatabase> database) : database_(std::move(database)) {}

QFuture<std::optional<QString>> CashSessionActions::currentSessionId(const QString& terminalId) {
  return database_->cashSessionsDao().currentSession(terminalId).then(
      QtFuture::Launch::Sync, [](const std::optional<db::LocalShift>& session) {
        return session ? std::optional<QString>(session->id) : std::nullopt;
      });
}

const Provider<CashSessionActions> cashSessionActionsProvider{
    [](Scope& scope) { return std::make_shared<CashSessionActions>(scope.read(db::appDatabaseProvider)); },
    "cashSessionActionsProvider"};

}  // namespace morvia
