#include "features/customers/data/city_list.h"

#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "database/database_providers.h"

namespace morvia {

QFuture<QList<CityEntity>> CityList::cities() {
  const bool failed = read_ && read_->isFinished() && (read_->isCanceled() || read_->resultCount() == 0);
  if (!read_ || failed) {
    read_ = database_->citiesDao().getAll().then(QtFuture::Launch::Sync, [](const QList<db::City>& rows) {
      QList<CityEntity> cities;
      cities.reserve(rows.size());
      for (const db::City& row : rows) cities.append(CityEntity{row.code, row.name});
      return cities;
    });
  }
  return *read_;
}

const Provider<CityList> citiesProvider{
    [](Scope& scope) { return std::make_shared<CityList>(scope.read(db::appDatabaseProvider)); }, "citiesProvider"};

}  // namespace morvia
