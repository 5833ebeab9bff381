#pragma once
// The customers page's list: one server page of at most 50 customers for a search text
// and a client type, with the server's count of all that match. Lives for the process.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/customers/domain/customer_repository.h"

#include <memory>
#include <optional>

namespace morvia {

struct CustomerListState {
  enum class Kind { loading, loaded, failure };
  Kind kind = Kind::loading;
  QList<CustomerEntity> customers;    // loaded: in the server's order
  int total = 0;                      // loaded: all matching customers
  QString search;                     // loaded: the search of that request
  std::optional<QString> clientType;  // loaded: its filter, none for both types
  QString message;                    // failure

  static CustomerListState loading() { return {}; }
  static CustomerListState loaded(CustomerPage page, QString search, std::optional<QString> clientType) {
    return {Kind::loaded, std::move(page.customers), page.total, std::move(search), std::move(clientType), {}};
  }
  static CustomerListState failure(QString message) { return {Kind::failure, {}, 0, {}, {}, std::move(message)}; }
  friend bool operator==(const CustomerListState&, const CustomerListState&) = default;
};

class CustomerListNotifier : public Notifier<CustomerListState> {
 public:
  static QString unexpectedMessage() { return QStringLiteral("Error inesperado al cargar los clientes."); }

  explicit CustomerListNotifier(std::shared_ptr<ListCustomers> list)
      : Notifier(CustomerListState::loading()), list_(std::move(list)) {}

  // Shows the loading state, then fetches with an empty search.
  void load(const std::optional<QString>& clientType);
  // Asks the server and publishes its answer, keeping the shown list until then. An
  // answer that arrives after a newer request started is dropped, so fast typing never
  // leaves an older search on screen.
  void fetch(const QString& search, const std::optional<QString>& clientType);

 private:
  std::shared_ptr<ListCustomers> list_;
  quint64 generation_ = 0;
};

extern const Provider<CustomerListNotifier> customerListNotifierProvider;

}  // namespace morvia
