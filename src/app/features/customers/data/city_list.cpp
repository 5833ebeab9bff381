/*
 * Turns the local city rows into entities and lets callers share one stored read.
 */
#include "features/customers/data/city_list.h"

#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "database/database_providers.h"

namespace morvia {

std::shared_ptr<CityList> CityList::fromDatabase(std::shared_ptr<db::AppDatabase> database) {
  return std::make_shared<CityList>([database] {
    return database->citiesDao().getAll().then(QtFuture::Launch::Sync, [](const QList<db::City>& rows) {
      QList<CityEntity> cities;
      cities.reserve(rows.size());
      for (const db::City& row : rows) cities.append(CityEntity{row.code, row.name});
      return cities;
    });
  });
}

Future<QList<CityEntity>> CityList::cities() {
  // A canceled read, or a finished one without a result, counts as failed and is replaced. One
  // still running does not, so a second caller in that time gets the same future and starts no
  // other read.
  const bool failed = cities_ && cities_->isFinished() && (cities_->isCanceled() || cities_->resultCount() == 0);
  if (!cities_ || failed) cities_ = read_();
  return *cities_;
}

const Provider<CityList> citiesProvider{
    [](Scope& scope) { return CityList::fromDatabase(scope.read(db::appDatabaseProvider)); }, "citiesProvider"};

}  // namespace morvia
