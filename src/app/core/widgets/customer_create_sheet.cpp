/*
 * Default behind the customer create form: opening it never shows a form but returns a future that
 * has already failed, carrying a message in the user's language, so the caller's ordinary failure
 * branch handles it.
 */
#include "core/widgets/customer_create_sheet.h"

#include "core/providers/stand_in.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

class PendingCustomerCreateSheet final : public CustomerCreateSheet, public StandIn {
 public:
  Future<std::optional<CustomerEntity>> open(QWidget*, const QString&) override {
    return failedFuture<std::optional<CustomerEntity>>(
        FeatureUnavailable(QStringLiteral("La creación de clientes aún no está disponible en este terminal.")));
  }
  const char* owner() const override { return "customers"; }
};

}  // namespace

std::shared_ptr<CustomerCreateSheet> customerCreateSheetStandIn() {
  return std::make_shared<PendingCustomerCreateSheet>();
}

}  // namespace morvia
