/*
 * Reads products and services from the local database and turns both into the same kind of row, so
 * that the editor can treat them alike. Both entry points do their queries and the mapping inside
 * one callback handed to the database's read, and they capture their arguments by value so that
 * nothing refers back to the caller. The search lists products before services. The lookup by
 * reference answers one row for each reference asked, in the same order, with a placeholder where
 * neither query finds the item.
 */
#include "features/price_lists/data/price_list_catalog_source.h"

#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"

#include <QtCore/QHash>

namespace morvia {

namespace {

// A stored but empty path counts as missing, so the subtitle is blank only when the fallback is.
QString pathOr(const std::optional<QString>& path, const QString& fallback) {
  return path && !path->isEmpty() ? *path : fallback;
}

}  // namespace

PriceRowItem priceRowOfProduct(const db::Product& p) {
  PriceRowItem row;
  row.ref = PriceItemRef::product(p.id);
  row.name = p.name;
  row.subtitle = pathOr(p.categoryPath, p.sku);
  row.generalPriceCents = p.unitPriceCents;
  row.costCents = p.costCents;
  // The exemption wins over the stored rate: an exempt product stored with a rate of 19 gets 0.
  row.taxRate = p.isTaxExempt ? 0 : p.taxRatePct;
  if (p.priceUnit == QLatin1String("kg")) {
    row.unitSuffix = QStringLiteral("/kg");
  } else if (p.priceUnit == QLatin1String("l")) {
    row.unitSuffix = QStringLiteral("/l");
  }
  return row;
}

PriceRowItem priceRowOfService(const db::Service& s) {
  PriceRowItem row;
  row.ref = PriceItemRef::service(s.id);
  row.name = s.name;
  row.subtitle = pathOr(s.categoryPath, QStringLiteral("Servicio"));
  row.generalPriceCents = s.unitPriceCents;
  // Fixed at 0, not read from the service.
  row.costCents = 0;
  row.taxRate = s.taxRatePct;
  if (s.pricingMode == QLatin1String("hourly")) row.unitSuffix = QStringLiteral("/h");
  return row;
}

PriceRowItem placeholderPriceRow(const PriceItemRef& ref) {
  PriceRowItem row;
  // The reference asked for is kept, so the row still points at its item; the price, cost and rate
  // stay at the row's defaults.
  row.ref = ref;
  row.name = ref.isService ? QStringLiteral("Servicio no encontrado") : QStringLiteral("Producto no encontrado");
  row.subtitle = QStringLiteral("No está en el catálogo de este terminal");
  return row;
}

Future<QList<PriceRowItem>> PriceListCatalogSource::search(const QString& query) {
  // Read when the search is called, not when the callback runs, so a later change of session
  // cannot alter this query.
  const QString orgId = orgId_();
  return database_->read([orgId, query](db::SqliteConnection& c) {
    QList<PriceRowItem> rows;
    // The limit goes to each query separately, so a search can give up to 200 rows: 100 products
    // and then 100 services.
    for (const auto& p : db::ProductsDao::searchPaged(c, orgId, query, kSearchLimit, 0)) rows.append(priceRowOfProduct(p));
    for (const auto& s : db::ServicesDao::search(c, orgId, query, db::LikeText::wildcards, kSearchLimit))
      rows.append(priceRowOfService(s));
    return rows;
  });
}

Future<QList<PriceRowItem>> PriceListCatalogSource::byRefs(const QList<PriceItemRef>& refs) {
  return database_->read([refs](db::SqliteConnection& c) {
    QStringList productIds;
    QStringList serviceIds;
    for (const auto& ref : refs) (ref.isService ? serviceIds : productIds).append(ref.id);
    // Keyed by reference because the final order comes from the request, not from the order in
    // which the queries answer.
    QHash<PriceItemRef, PriceRowItem> found;
    if (!productIds.isEmpty())
      for (const auto& p : db::ProductsDao::findByIds(c, productIds)) found.insert(PriceItemRef::product(p.id), priceRowOfProduct(p));
    if (!serviceIds.isEmpty())
      for (const auto& s : db::ServicesDao::findByIds(c, serviceIds)) found.insert(PriceItemRef::service(s.id), priceRowOfService(s));
    QList<PriceRowItem> rows;
    rows.reserve(refs.size());
    // A reference asked twice gets its row twice, which keeps the result aligned with the request
    // position by position.
    for (const auto& ref : refs) rows.append(found.value(ref, placeholderPriceRow(ref)));
    return rows;
  });
}

}  // namespace morvia
