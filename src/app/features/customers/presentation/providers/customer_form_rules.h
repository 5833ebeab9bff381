#pragma once
// What the customer form checks and sends, apart from its widgets: the validation
// messages of its fields and the fields sent from what was typed.
#include "features/customers/domain/customer_types.h"

#include <optional>

namespace morvia::customer_form {

// The form's text as typed, before trimming.
struct Input {
  QString clientType = QStringLiteral("person");
  QString rut;
  QString name;
  QString giro;
  QString phone;
  QString email;
  QString note;
  std::optional<QString> cityCode;
  QString commune;
  QString streetAddress;
  QString reference;
  QString tags;
  QString facebook;
  QString twitter;
};

// Required, and a RUT whose check character fits its body: a factura to any other is
// refused by the tax authority.
std::optional<QString> rutError(const QString& text);
std::optional<QString> nameError(const QString& text);
// Only asked of companies.
std::optional<QString> giroError(const QString& text);
// One "@" with text before it and a dot with text on both sides after it; blank passes.
std::optional<QString> emailError(const QString& text);

// The comma-separated segments trimmed and lower-cased, empty ones dropped, in order:
// promotion rules name segments in lower case, and " VIP" must reach them as "vip".
QStringList parseTags(const QString& text);

// What the form sends: the RUT normalised (the form has checked it), the
// texts trimmed and absent when blank, the giro only for a company.
CustomerFields fieldsFrom(const Input& input);

}  // namespace morvia::customer_form
