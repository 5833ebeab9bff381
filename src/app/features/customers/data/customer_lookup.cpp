/*
 * Finds customers for the sale in the terminal's table and, for a RUT only, on the server.
 * findByRut normalises the text and asks the table; on a miss with a valid check character
 * askServer queries the server, and cacheLocally stores the match before it is reported. The
 * picker source is separate: it takes its customers from the ListCustomers use case and stores
 * nothing. Each step returns a future, and the steps of the RUT lookup are chained through
 * thenOnUi with the service as context.
 */
#include "features/customers/data/customer_lookup.h"

#include "core/providers/clock.h"
#include "core/providers/future_steps.h"
#include "core/utils/comma_list.h"
#include "core/utils/rut.h"
#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "features/customers/data/customer_exception.h"
#include "features/customers/data/customer_grpc_datasource.h"
#include "features/customers/domain/customer_repository.h"

namespace morvia {

CustomerEntity customerFromRow(const db::Customer& row) {
  return CustomerEntity{.id = row.id,
                        .orgId = row.orgId,
                        .clientType = row.clientType,
                        .rut = row.rut,
                        .name = row.name,
                        .giro = row.giro,
                        .phone = row.phone,
                        .email = row.email,
                        .note = row.note,
                        .cityCode = row.cityCode,
                        .commune = row.commune,
                        .streetAddress = row.streetAddress,
                        .reference = row.reference,
                        .facebook = row.facebook,
                        .twitter = row.twitter,
                        .active = row.active,
                        .tags = splitCsv(row.tags),
                        .updatedAt = row.updatedAt};
}

namespace {

QList<CustomerEntity> rowsToEntities(const QList<db::Customer>& rows) {
  QList<CustomerEntity> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.append(customerFromRow(row));
  return out;
}

}  // namespace

CustomerLookupServiceImpl::CustomerLookupServiceImpl(std::shared_ptr<db::AppDatabase> database,
                                                     std::shared_ptr<CustomerGrpcDatasource> client,
                                                     std::shared_ptr<Clock> clock)
    : database_(std::move(database)), client_(std::move(client)), clock_(std::move(clock)) {}

Future<CustomerLookup> CustomerLookupServiceImpl::findByRut(const QString& orgId, const QString& text) {
  const QString rut = normalizeRut(text);
  // Counts the normalised characters, not the typed ones, so a text that shrinks below 3 never
  // reaches the table.
  if (rut.size() < 3) return readyFuture(CustomerLookup::notFound());
  return thenOnUi(database_->customersDao().findByRut(orgId, rut), this,
                  [this, rut](const std::optional<db::Customer>& row) -> Future<CustomerLookup> {
                    // The local row is looked at before the check character, so a stored customer
                    // is found even when its RUT would fail isValidRut.
                    if (row) return readyFuture(CustomerLookup::found(customerFromRow(*row)));
                    // A mistyped RUT costs no server call and opens no creation with it.
                    if (!isValidRut(rut)) return readyFuture(CustomerLookup::invalidCheckDigit());
                    return askServer(rut);
                  });
}

Future<CustomerLookup> CustomerLookupServiceImpl::askServer(const QString& rut) {
  return thenOnUi(
      client_->listCustomers(kServerPageSize, rut, std::nullopt), this,
      [this, rut](const CustomerPage& page) -> Future<CustomerLookup> {
        // The server's search also lists customers whose RUT only contains the text.
        for (const CustomerEntity& c : page.customers) {
          // Both sides are compared in normalised form, so a difference in notation does not hide
          // a match. An inactive match is passed over and the loop goes on to the next customer.
          if (!c.active || normalizeRut(c.rut) != rut) continue;
          // The result waits for the write, so a found customer is already in the table. c is
          // captured by copy, because the page it refers to may be gone by then.
          return thenOnUi(cacheLocally(c), this, [c] { return CustomerLookup::found(c); });
        }
        return readyFuture(CustomerLookup::notFound());
      },
      [](const Failure& failure) -> Future<CustomerLookup> {
        // Whatever status the service answered with reads as offline, so the caller sees an
        // outcome and not an error.
        if (failure.is<CustomerException>()) return readyFuture(CustomerLookup::offline());
        throw failure;
      });
}

Future<QList<CustomerEntity>> CustomerLookupServiceImpl::search(const QString& orgId, const QString& text) {
  return database_->customersDao().search(orgId, text.trimmed()).then(QtFuture::Launch::Sync, &rowsToEntities);
}

Future<void> CustomerLookupServiceImpl::cacheLocally(const CustomerEntity& c) {
  // Naming no tags here is what keeps a known row's tags through the upsert.
  const db::CustomersCompanion row{.id = c.id,
                                   .orgId = c.orgId,
                                   .clientType = c.clientType,
                                   .rut = c.rut,
                                   .name = c.name,
                                   .giro = c.giro,
                                   .phone = c.phone,
                                   .email = c.email,
                                   .note = c.note,
                                   .cityCode = c.cityCode,
                                   .commune = c.commune,
                                   .streetAddress = c.streetAddress,
                                   .reference = c.reference,
                                   .facebook = c.facebook,
                                   .twitter = c.twitter,
                                   .active = c.active,
                                   .updatedAt = c.updatedAt.value_or(clock_->now())};
  return database_->customersDao().upsertAll({row});
}

// The organisation parameter goes unused: the server takes it from the session. Of the page only
// the customers are kept; the total is dropped.
Future<QList<CustomerEntity>> CustomerPickerSourceImpl::customersForPicker(const QString&, const QString& query) {
  return list_->call(query, std::nullopt).then(QtFuture::Launch::Sync, [](const CustomerPage& page) {
    return page.customers;
  });
}

}  // namespace morvia
