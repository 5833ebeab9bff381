/*
 * Loads the activity codes from the local table and shares one future of them between callers.
 */
#include "features/settings/presentation/providers/acteco_provider.h"

#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "database/database_providers.h"

namespace morvia {

// A QFuture that ended with an exception also counts as cancelled, which is how a failed read is
// recognised; one still running is left alone.
Future<QList<ActecoEntity>> ActecoCache::all() {
  // A failed read is not kept: the next use tries the table again.
  if (kept_ && kept_->isFinished() && kept_->isCanceled()) kept_.reset();
  // The future is kept, not the list, so callers arriving during the read join it instead of
  // starting another.
  if (!kept_) {
    kept_ = database_->actecoDao().getAll().then(QtFuture::Launch::Sync, [](const QList<db::ActecoData>& rows) {
      QList<ActecoEntity> codes;
      codes.reserve(rows.size());
      for (const auto& row : rows) codes.append({row.codigo, row.descripcion});
      return codes;
    });
  }
  return *kept_;
}

const Provider<ActecoCache> actecoProvider{
    [](Scope& scope) { return std::make_shared<ActecoCache>(scope.read(db::appDatabaseProvider)); }, "actecoProvider"};

}  // namespace morvia
