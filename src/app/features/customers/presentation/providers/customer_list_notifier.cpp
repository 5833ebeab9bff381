/*
 * Runs the customer list's requests and publishes each outcome as one state. Every request takes a
 * new number from generation_, and its callbacks publish only while that number is still the
 * latest.
 */
#include "features/customers/presentation/providers/customer_list_notifier.h"

#include "core/providers/future_steps.h"
#include "features/customers/data/customer_exception.h"
#include "features/customers/presentation/providers/customer_providers.h"

namespace morvia {

void CustomerListNotifier::load(const std::optional<QString>& clientType) {
  setState(CustomerListState::loading());
  fetch(QString(), clientType);
}

void CustomerListNotifier::fetch(const QString& search, const std::optional<QString>& clientType) {
  // With requests 1 and 2 in flight, answer 1 finds generation_ at 2 and is dropped, whether it
  // succeeded or failed.
  const quint64 generation = ++generation_;
  onUi(
      attempt([&] { return list_->call(search, clientType); }), this,
      [this, generation, search, clientType](const CustomerPage& page) {
        if (generation != generation_) return;
        setState(CustomerListState::loaded(page, search, clientType));
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        // Only a CustomerException's own message reaches the user; other failures show the general
        // text.
        setState(CustomerListState::failure(failure.is<CustomerException>() ? failure.message() : unexpectedMessage()));
      });
}

const Provider<CustomerListNotifier> customerListNotifierProvider{
    [](Scope& scope) { return std::make_shared<CustomerListNotifier>(scope.read(listCustomersProvider)); },
    "customerListNotifierProvider"};

}  // namespace morvia
