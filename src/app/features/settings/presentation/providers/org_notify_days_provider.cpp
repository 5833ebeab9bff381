/*
 * Turns the watched parameters row into a notifier state: loading until the first report, then a
 * new value with each one. A failure publishes an error that still carries the last known value,
 * so a reader can go on using it.
 */
#include "features/settings/presentation/providers/org_notify_days_provider.h"

#include "database/app_database.h"
#include "database/daos/parameters_dao.h"
#include "database/database_providers.h"

namespace morvia {

namespace {

const qint64 kDefaultNotifyDays = 3;

}  // namespace

OrgNotifyDaysNotifier::OrgNotifyDaysNotifier(std::shared_ptr<db::AppDatabase> database)
    : Notifier(AsyncValue<qint64>::loading()), database_(std::move(database)) {
  watch_ = database_->parametersDao().watch().listen(
      this,
      [this](const std::optional<db::Parameter>& row) {
        // Only a missing row gives 3; a row that holds 0 gives 0.
        setState(AsyncValue<qint64>::data(row ? row->commitmentNotifyDaysBefore : kDefaultNotifyDays));
      },
      [this](const Failure& failure) { setState(AsyncValue<qint64>::error(failure, state().valueOrNull())); });
}

const Provider<OrgNotifyDaysNotifier> orgNotifyDaysProvider{
    [](Scope& scope) { return std::make_shared<OrgNotifyDaysNotifier>(scope.read(db::appDatabaseProvider)); },
    "orgNotifyDaysProvider"};

}  // namespace morvia
