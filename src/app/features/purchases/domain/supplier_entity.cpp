/*
 * Checks and shapes a supplier's texts: the error functions return a message or none, and
 * `supplierFieldsOf` trims the form for sending without validating it, so the checks have to run
 * separately.
 */
#include "features/purchases/domain/supplier_entity.h"

#include "core/utils/rut.h"

#include <QtCore/QStringList>

namespace morvia {

std::optional<QString> supplierNameError(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("El nombre es obligatorio");
  return std::nullopt;
}

std::optional<QString> supplierEmailError(const QString& email) {
  const QString e = email.trimmed();
  if (e.isEmpty()) return std::nullopt;
  const QString invalid = QStringLiteral("Email inválido");
  if (e.count(QLatin1Char('@')) != 1) return invalid;
  const qsizetype at = e.indexOf(QLatin1Char('@'));
  // An "@" in first place leaves no text before it.
  if (at < 1) return invalid;
  const QString domain = e.mid(at + 1);
  // The loop skips the first and last characters, so "a.cl" passes while ".cl" and "cl." do not. A
  // domain under three characters never enters it and is refused.
  for (qsizetype i = 1; i + 1 < domain.size(); ++i) {
    if (domain[i] == QLatin1Char('.')) return std::nullopt;
  }
  return invalid;
}

std::optional<QString> supplierTaxIdError(const QString& taxId) { return rutCheckError(taxId); }

SupplierFields supplierFieldsOf(const QString& name, const QString& taxId, const QString& contact, const QString& email,
                                const QString& phone, const QString& address) {
  // Blank and absent become the same none, so no optional field goes out as an empty text.
  const auto opt = [](const QString& t) -> std::optional<QString> {
    const QString v = t.trimmed();
    if (v.isEmpty()) return std::nullopt;
    return v;
  };
  return SupplierFields{name.trimmed(), opt(taxId), opt(contact), opt(email), opt(phone), opt(address)};
}

QString supplierSubtitle(const SupplierEntity& s) {
  QStringList parts;
  if (s.taxId) parts << QStringLiteral("RUT: ") + *s.taxId;
  if (s.email) parts << *s.email;
  if (s.phone) parts << *s.phone;
  return parts.join(QStringLiteral("  ·  "));
}

}  // namespace morvia
