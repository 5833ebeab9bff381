#pragma once
// The save and delete of one customer form. Each form gets its own notifier, made when
// the form opens and dropped with it, so a new form always starts idle.
#include "core/providers/notifier.h"
#include "features/customers/domain/customer_repository.h"

#include <memory>
#include <optional>

namespace morvia {

struct CustomerFormState {
  enum class Kind { idle, loading, success, deleted, failure };
  Kind kind = Kind::idle;
  std::optional<CustomerEntity> customer;  // success: as the server returned it
  QString message;                         // failure

  static CustomerFormState idle() { return {}; }
  static CustomerFormState loading() { return {Kind::loading, {}, {}}; }
  static CustomerFormState success(CustomerEntity c) { return {Kind::success, std::move(c), {}}; }
  static CustomerFormState deleted() { return {Kind::deleted, {}, {}}; }
  static CustomerFormState failure(QString message) { return {Kind::failure, {}, std::move(message)}; }
  friend bool operator==(const CustomerFormState&, const CustomerFormState&) = default;
};

class CustomerFormNotifier : public Notifier<CustomerFormState> {
 public:
  static QString unexpectedSaveMessage() { return QStringLiteral("Error inesperado. Intenta de nuevo."); }
  static QString unexpectedDeleteMessage() { return QStringLiteral("Error al eliminar el cliente."); }

  CustomerFormNotifier(std::shared_ptr<CreateCustomer> create, std::shared_ptr<UpdateCustomer> update,
                       std::shared_ptr<DeleteCustomer> remove);

  // Creates the customer when `id` is none (`active` is then not sent), else updates it.
  void save(const std::optional<QString>& id, const CustomerFields& fields, bool active);
  // Deactivates the customer on the server.
  void remove(const QString& id);
  void reset() { setState(CustomerFormState::idle()); }

 private:
  std::shared_ptr<CreateCustomer> create_;
  std::shared_ptr<UpdateCustomer> update_;
  std::shared_ptr<DeleteCustomer> remove_;
};

}  // namespace morvia
