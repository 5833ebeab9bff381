#pragma once
// The results of the counter's search window for one key: the local catalogue first
// (products of the terminal's store, services of the organisation), and the server only
// when both local lists are empty. A local search that fails fails the search; so does the
// server's when a list it was asked for failed and nothing was found: a failure never reads
// as "nothing found".
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "features/pos/domain/pos_search_hit.h"
#include "features/settings/domain/org_selling_settings.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <compare>
#include <memory>

class QObject;

namespace morvia {

class PosCatalogLocalDatasource;
class PosRemoteCatalog;
class PosPriceListResolver;

// What the results depend on: the session's organisation ("" without one), the typed
// query, what the organisation sells and the terminal's store ("" without one).
struct PosSearchKey {
  QString orgId;
  QString search;
  OrgSells sells = OrgSells::products;
  QString storeId;
  friend bool operator==(const PosSearchKey&, const PosSearchKey&) = default;
};

class PosSearchSource {
 public:
  // The local catalogue answers products and services in one job (searchHits).
  PosSearchSource(std::shared_ptr<PosCatalogLocalDatasource> local, std::shared_ptr<PosRemoteCatalog> remote,
                  std::shared_ptr<PosPriceListResolver> prices);

  // The ordered hits for `key` (mergeSearchHits). Continuations run on the thread of
  // `context`; destroying it cancels the search.
  [[nodiscard]] Future<QList<PosSearchHit>> search(const PosSearchKey& key, QObject* context) const;
  // One event now and one after every change of the local products, services or prices.
  Stream<qint64> changes() const;
  // Results the caller no longer shows: freed off the UI thread.
  void release(QList<PosSearchHit> hits) const;

 private:
  [[nodiscard]] Future<QList<PosSearchHit>> searchServer(const PosSearchKey& key, QObject* context) const;

  std::shared_ptr<PosCatalogLocalDatasource> local_;
  std::shared_ptr<PosRemoteCatalog> remote_;
  std::shared_ptr<PosPriceListResolver> prices_;
};

extern const Provider<PosSearchSource> posSearchSourceProvider;

// The failure of a search the server could not answer.
extern const QString kPosServerSearchFailed;
// What the search window says of a failed search: what failed, and what to do.
QString posSearchFailureText(const Failure& failure);

}  // namespace morvia
