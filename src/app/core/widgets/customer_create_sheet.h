#pragma once
// The customer create form as the customer field opens it. The customer register
// provides it by overriding the provider at start-up; tests use fakes.
#include "core/providers/scope.h"
#include "domain/lookup_sources.h"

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
  virtual QFuture<std::optional<CustomerEntity>> open(QWidget* context, const QString& rut) = 0;
};

inline const Provider<CustomerCreateSheet> customerCreateSheetProvider{
    [](Scope&) { return lookups_detail::unwired<CustomerCreateSheet>("customerCreateSheetProvider"); },
    "customerCreateSheetProvider"};

}  // namespace morvia
