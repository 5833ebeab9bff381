/*
 * Runs the catalogue's reads as database jobs and chains its writes from a remote call to a local
 * one. A read job queries through the DAOs and turns the rows into entities before it hands them
 * back. A create or update maps the entity the server answered to a row, upserts it and then
 * yields that same entity; a delete removes the local row after the remote call. Paged product
 * searches share one kept search order, and a product search whose ticket goes stale ends as
 * superseded.
 */
#include "features/catalog/data/catalog_repositories_impl.h"

#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/daos/brands_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"
#include "features/catalog/data/catalog_grpc_datasources.h"
#include "features/catalog/data/catalog_rows.h"

#include <sqlite3.h>

#include <algorithm>

namespace morvia {

namespace {

// Both tables are named because keepLocally changes both in one write.
const db::TableSet kProductTables{QStringLiteral("products"), QStringLiteral("product_pack_items")};
const db::TableSet kBrands{QStringLiteral("brands")};
const db::TableSet kServices{QStringLiteral("services")};

// A whole list's page size: its length held between 1 and 9999.
int wholeListPageSize(qsizetype count) { return static_cast<int>(std::clamp<qsizetype>(count, 1, 9999)); }

// While it lives, the connection's statements stop (SQLITE_INTERRUPT) once the ticket
// goes stale: a search typed over stops the scan of the one it replaced.
class StopWhenStale {
 public:
  // A ticket that is stale already costs no query. The throw comes before the handler is
  // installed, which matters because the destructor does not run for an object whose constructor
  // threw.
  StopWhenStale(db::SqliteConnection& c, const ReadTicket& ticket) : db_(c.handle()), ticket_(ticket) {
    if (ticket_.stale()) throw SupersededRead();
    // SQLite keeps one progress handler per connection, so this one replaces whichever was set
    // before.
    if (ticket_.replaceable()) sqlite3_progress_handler(db_, kSteps, &StopWhenStale::check, this);
  }
  ~StopWhenStale() {
    // The handler holds a pointer to this object, so it has to go before the object does;
    // otherwise a later statement on the same connection would call into a dead guard.
    if (ticket_.replaceable()) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  // A copy's destructor would remove the handler while the first guard still relies on it.
  StopWhenStale(const StopWhenStale&) = delete;
  StopWhenStale& operator=(const StopWhenStale&) = delete;
  // After an interrupted statement: the read fails as superseded, not as a database fault.
  void rethrowIfStale() const {
    if (ticket_.stale()) throw SupersededRead();
  }

 private:
  static constexpr int kSteps = 2000;  // virtual machine steps between two looks
  // SQLite takes a plain function, so the guard arrives as the user pointer; 1 aborts the running
  // statement and 0 lets it go on.
  static int check(void* self) { return static_cast<StopWhenStale*>(self)->ticket_.stale() ? 1 : 0; }
  sqlite3* db_;
  // Held by reference: the ticket must outlive the guard, as it does within one listProducts call.
  const ReadTicket& ticket_;
};

}  // namespace

// ---------------------------------------------------------------- products

ProductRepositoryImpl::ProductRepositoryImpl(std::shared_ptr<ProductGrpcDatasource> remote,
                                             std::shared_ptr<db::AppDatabase> database)
    : remote_(std::move(remote)), database_(std::move(database)), searchOrder_(std::make_shared<db::SearchOrder>()) {}

Future<ProductListing> ProductRepositoryImpl::listProducts(const QString& orgId, const QString& search, int page,
                                                           int pageSize, ReadTicket ticket) {
  // The job captures copies and a shared pointer to the order, not the repository, so it can still
  // run after this call has returned or the repository is gone.
  return database_->read(
      [orgId, search, page, pageSize, ticket = std::move(ticket), order = searchOrder_](db::SqliteConnection& c) {
        return listProducts(c, orgId, search, page, pageSize, ticket, order.get());
      });
}

ProductListing ProductRepositoryImpl::listProducts(db::SqliteConnection& c, const QString& orgId, const QString& search,
                                                   int page, int pageSize, const ReadTicket& ticket,
                                                   db::SearchOrder* order) {
  // Lives until the function ends, so the lookups of brand names and pack components can be
  // stopped as well as the search itself.
  StopWhenStale stop(c, ticket);
  try {
    return readListing(c, orgId, search, page, pageSize, order);
  } catch (const SupersededRead&) {
    throw;
  } catch (...) {
    // An interrupted statement surfaces as a database error. If the ticket is stale, that error is
    // replaced by SupersededRead; if it is still current, the original error goes on unchanged.
    stop.rethrowIfStale();
    throw;
  }
}

ProductListing ProductRepositoryImpl::readListing(db::SqliteConnection& c, const QString& orgId, const QString& search,
                                                  int page, int pageSize, db::SearchOrder* order) {
  ProductListing listing;
  // A page size of 0 or below asks for the whole list; `page` and `order` then play no part.
  if (pageSize > 0) {
    // Pages count from 1: page 3 of 40 starts at 40 * 2 = 80, and page 0 or a negative one reads
    // as the first. Widening before the multiplication keeps a large page number from overflowing
    // an int.
    const qint64 offset = qint64(pageSize) * (std::max(page, 1) - 1);
    const db::SearchPage found = db::ProductsDao::searchPage(c, orgId, search, pageSize, offset, order);
    // The count of all matches, not the length of this page.
    listing.total = static_cast<int>(found.total);
    listing.products = productsFromRows(c, found.rows);
    listing.pageSize = pageSize;
  } else {
    listing.products = productsFromRows(c, db::ProductsDao::search(c, orgId, search));
    listing.total = static_cast<int>(listing.products.size());
    // An empty list reports a page size of 1 and one of 12000 products reports 9999, while the
    // total keeps the true length.
    listing.pageSize = wholeListPageSize(listing.products.size());
  }
  return listing;
}

Future<ProductEntity> ProductRepositoryImpl::getProduct(const QString& id) {
  auto local = database_->read([id](db::SqliteConnection& c) -> std::optional<ProductEntity> {
    const auto row = db::ProductsDao::findById(c, id);
    if (!row) return std::nullopt;
    // Goes through the list mapping so that a single product gets its brand name and pack
    // components just as a listed one does; one row gives one entity.
    return productsFromRows(c, {*row}).value(0);
  });
  return thenOnUi(local, &context_, [this, id](std::optional<ProductEntity> found) {
    if (found) return readyFuture(std::move(*found));
    // The server is asked only when the local table has no such row, and its answer is handed on
    // without being stored.
    return remote_->getProduct(id);
  });
}

// What is stored and returned is the server's answer, not `fields`.
Future<ProductEntity> ProductRepositoryImpl::createProduct(const ProductEntity& fields) {
  return keepLocally(attempt([&] { return remote_->createProduct(fields); }));
}

Future<ProductEntity> ProductRepositoryImpl::updateProduct(const ProductEntity& product) {
  return keepLocally(attempt([&] { return remote_->updateProduct(product); }));
}

Future<ProductEntity> ProductRepositoryImpl::keepLocally(QFuture<ProductEntity> saved) {
  return thenOnUi(saved, &context_, [this](ProductEntity product) {
    // Rows are built before the write is queued, so the job carries plain values and does not
    // touch the repository.
    const db::ProductsCompanion row = productRowFor(product, database_->now());
    const auto components = packItemRowsFor(product);
    // The row and its components in one transaction: a product is never left with the
    // components of what it was before.
    auto written = database_->write(kProductTables, [row, components, id = product.id](db::SqliteConnection& c) {
      db::ProductsDao::upsertAll(c, {row});
      db::ProductsDao::replacePackItems(c, id, components);
    });
    // The caller gets the product only after the local write, so a search started from its
    // continuation can find the new row.
    return thenOnUi(written, &context_, [product] { return product; });
  });
}

Future<void> ProductRepositoryImpl::deleteProduct(const QString& id) {
  // Until the local delete has run, a local search can still return the product.
  return thenOnUi(attempt([&] { return remote_->deleteProduct(id); }), &context_,
                  [this, id] { return database_->productsDao().deleteById(id); });
}

// ---------------------------------------------------------------- brands

BrandRepositoryImpl::BrandRepositoryImpl(std::shared_ptr<BrandGrpcDatasource> remote,
                                         std::shared_ptr<db::AppDatabase> database)
    : remote_(std::move(remote)), database_(std::move(database)) {}

Future<QList<BrandEntity>> BrandRepositoryImpl::search(const QString& orgId, const QString& query) {
  return database_->read([orgId, query](db::SqliteConnection& c) {
    QList<BrandEntity> brands;
    for (const db::Brand& row : db::BrandsDao::search(c, orgId, query)) brands.append(brandFromRow(row));
    return brands;
  });
}

Future<BrandEntity> BrandRepositoryImpl::createBrand(const std::optional<QString>& imagePath, const QString& name) {
  // The datasource takes the name first and the image path second, the reverse of this method.
  return thenOnUi(attempt([&] { return remote_->createBrand(name, imagePath); }), &context_, [this](BrandEntity brand) {
    const db::BrandsCompanion row = brandRowFor(brand, database_->now());
    auto written = database_->write(kBrands, [row](db::SqliteConnection& c) { db::BrandsDao::upsertAll(c, {row}); });
    return thenOnUi(written, &context_, [brand] { return brand; });
  });
}

// Asks the local table only: a brand that exists on the server but has not been pulled yet is not
// found.
Future<bool> BrandRepositoryImpl::existsByName(const QString& orgId, const QString& name) {
  return database_->brandsDao().existsActiveByName(orgId, name);
}

// ---------------------------------------------------------------- services

ServiceRepositoryImpl::ServiceRepositoryImpl(std::shared_ptr<ServiceGrpcDatasource> remote,
                                             std::shared_ptr<db::AppDatabase> database)
    : remote_(std::move(remote)), database_(std::move(database)) {}

Future<ServiceListing> ServiceRepositoryImpl::listServices(const QString& orgId, const QString& search, int offset,
                                                           int limit) {
  return database_->read([orgId, search, offset, limit](db::SqliteConnection& c) {
    ServiceListing listing;
    // Here a limit of 0 still counts as a page and only a negative one asks for the whole list,
    // unlike products. The offset counts rows, not pages, and is ignored for the whole list.
    if (limit >= 0) {
      const db::ServicePage page = db::ServicesDao::searchPage(c, orgId, search, limit, offset);
      listing.services.reserve(page.rows.size());
      for (const db::Service& row : page.rows) listing.services.append(serviceFromRow(row));
      listing.total = static_cast<int>(page.total);
      listing.pageSize = limit;
      return listing;
    }
    for (const db::Service& row : db::ServicesDao::search(c, orgId, search)) listing.services.append(serviceFromRow(row));
    listing.total = static_cast<int>(listing.services.size());
    listing.pageSize = wholeListPageSize(listing.services.size());
    return listing;
  });
}

Future<ServiceEntity> ServiceRepositoryImpl::createService(const ServiceFields& fields) {
  return keepLocally(attempt([&] { return remote_->createService(fields); }));
}

Future<ServiceEntity> ServiceRepositoryImpl::updateService(const QString& id, const ServiceFields& fields) {
  return keepLocally(attempt([&] { return remote_->updateService(id, fields); }));
}

// The service counterpart of the product step, with a single row and no components to replace.
Future<ServiceEntity> ServiceRepositoryImpl::keepLocally(QFuture<ServiceEntity> saved) {
  return thenOnUi(saved, &context_, [this](ServiceEntity service) {
    const db::ServicesCompanion row = serviceRowFor(service, database_->now());
    auto written = database_->write(kServices, [row](db::SqliteConnection& c) { db::ServicesDao::upsertAll(c, {row}); });
    return thenOnUi(written, &context_, [service] { return service; });
  });
}

Future<void> ServiceRepositoryImpl::deleteService(const QString& id) {
  return thenOnUi(attempt([&] { return remote_->deleteService(id); }), &context_,
                  [this, id] { return database_->servicesDao().deleteById(id); });
}

}  // namespace morvia
