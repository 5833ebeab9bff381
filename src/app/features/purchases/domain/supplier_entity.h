#pragma once
// A supplier of the organisation, kept on the server only.
#include "core/grpc/grpc_error.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace morvia {

struct SupplierEntity {
  QString id;
  QString name;
  std::optional<QString> taxId;  // the RUT as typed
  std::optional<QString> contact;
  std::optional<QString> email;
  std::optional<QString> phone;
  std::optional<QString> address;
  bool active = true;
  friend bool operator==(const SupplierEntity&, const SupplierEntity&) = default;
};

struct SupplierListResult {
  QList<SupplierEntity> suppliers;
  int total = 0;  // the server's count of matches, which may exceed the page
};

// The optional texts of a supplier as a create or an update sends them.
struct SupplierFields {
  QString name;
  std::optional<QString> taxId;
  std::optional<QString> contact;
  std::optional<QString> email;
  std::optional<QString> phone;
  std::optional<QString> address;
  friend bool operator==(const SupplierFields&, const SupplierFields&) = default;
};

// Refusals of the supplier service with the Spanish message shown unchanged.
class SupplierException : public Failure {
 public:
  using Failure::Failure;
};

// How a failed call reads: 5 "Proveedor no encontrado.", 4, 6 and 14 as every feature
// words them, any other status the server's message or "Error desconocido (<code>)".
const CallFailureTexts& supplierFailureTexts();

}  // namespace morvia

namespace morvia {

// "El nombre es obligatorio" for a name blank after trimming, else none.
std::optional<QString> supplierNameError(const QString& name);
// "Email inválido" unless blank or one "@" with text before it and, after it, a "." that
// is neither its first nor its last character.
std::optional<QString> supplierEmailError(const QString& email);
// None for a blank RUT (a supplier may have none) or a valid one; otherwise the message
// of a RUT whose check character does not fit its body, or that is no RUT at all.
std::optional<QString> supplierTaxIdError(const QString& taxId);
// The form's texts as sent: trimmed, none when blank.
SupplierFields supplierFieldsOf(const QString& name, const QString& taxId, const QString& contact, const QString& email,
                                const QString& phone, const QString& address);
// "RUT: <rut>", the e-mail and the phone, those present, joined by "  ·  ".
QString supplierSubtitle(const SupplierEntity& supplier);

}  // namespace morvia
