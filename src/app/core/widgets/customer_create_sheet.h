#pragma once
// The customer create form as the customer field opens it. The customer register binds
// it in its registration; until then the default stands in and fails visibly. Tests use
// fakes.
#include "core/providers/scope.h"
#include "domain/lookup_sources.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

class QWidget;

namespace morvia {

// Opens the customer create form with the RUT filled in; completes with the created
// customer, or none when it is dismissed.
class CustomerCreateSheet {
 public:
  virtual ~CustomerCreateSheet() = default;
  virtual Future<std::optional<CustomerEntity>> open(QWidget* context, const QString& rut) = 0;
};

// Fails every opening with "La creación de clientes aún no está disponible en este
// terminal.", which the customer field shows.
std::shared_ptr<CustomerCreateSheet> customerCreateSheetStandIn();

inline const Provider<CustomerCreateSheet> customerCreateSheetProvider{
    [](Scope&) { return customerCreateSheetStandIn(); }, "customerCreateSheetProvider"};

}  // namespace morvia
