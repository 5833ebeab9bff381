#pragma once
// The customer lookups of the sale: a RUT is looked up in the terminal's own customer
// table first and on the server second, and what the server finds is kept in the table
// so that the next lookup answers offline. The name search reads the table only.
#include "domain/lookup_sources.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <memory>

namespace morvia {

class Clock;
class CustomerGrpcDatasource;
class ListCustomers;
namespace db {
class AppDatabase;
struct Customer;
}

// A customer row of the terminal's table as an entity: columns copied as stored, the
// tags read from their list.
CustomerEntity customerFromRow(const db::Customer& row);

class CustomerLookupServiceImpl final : public QObject, public CustomerLookupService {
  Q_OBJECT
 public:
  // How many customers the server is asked for when a RUT is not known locally.
  static constexpr int kServerPageSize = 20;

  CustomerLookupServiceImpl(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<CustomerGrpcDatasource> client,
                            std::shared_ptr<Clock> clock);

  // The RUT is normalised; fewer than 3 characters are not found without any query. A
  // local active customer with exactly that RUT answers at once; else, unless the check
  // character is wrong (then invalidCheckDigit, and the server is not asked), the
  // server's first active customer whose normalised RUT equals it is stored and found.
  // A customer failure of the server call reads as offline; any other failure (a local
  // write, say) fails the future.
  [[nodiscard]] Future<CustomerLookup> findByRut(const QString& orgId, const QString& text) override;
  // The organisation's active local customers whose name or RUT contains the text.
  [[nodiscard]] Future<QList<CustomerEntity>> search(const QString& orgId, const QString& text) override;
  // Writes every column but the tags: a new row gets none, a known row keeps its own.
  // A customer without an update time is stamped with the clock's now.
  [[nodiscard]] Future<void> cacheLocally(const CustomerEntity& customer) override;

 private:
  [[nodiscard]] Future<CustomerLookup> askServer(const QString& rut);

  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<CustomerGrpcDatasource> client_;
  std::shared_ptr<Clock> clock_;
};

// The customer picker's search: at most 50 customers of the server's list.
class CustomerPickerSourceImpl final : public CustomerPickerSource {
 public:
  explicit CustomerPickerSourceImpl(std::shared_ptr<ListCustomers> list) : list_(std::move(list)) {}
  [[nodiscard]] Future<QList<CustomerEntity>> customersForPicker(const QString& orgId, const QString& query) override;

 private:
  std::shared_ptr<ListCustomers> list_;
};

}  // namespace morvia
