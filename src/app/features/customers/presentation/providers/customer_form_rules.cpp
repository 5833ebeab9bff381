/*
 * Checks and cleans the text typed into the customer form, keeping no state between calls. The
 * error functions return nothing when the text passes and a message otherwise. fieldsFrom does not
 * validate, so the checks have to run before it.
 */
#include "features/customers/presentation/providers/customer_form_rules.h"

#include "core/utils/rut.h"

#include <QtCore/QRegularExpression>

namespace morvia::customer_form {

namespace {

std::optional<QString> requiredText(const QString& text, const char* message) {
  if (text.trimmed().isEmpty()) return QString::fromUtf8(message);
  return std::nullopt;
}

std::optional<QString> trimmedOrNone(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

}  // namespace

std::optional<QString> rutError(const QString& text) {
  // Blank text gets its own message first, so the RUT check sees only text with content.
  if (auto missing = requiredText(text, "El RUT es obligatorio")) return missing;
  return rutCheckError(text);
}
std::optional<QString> nameError(const QString& text) { return requiredText(text, "Este campo es obligatorio"); }
std::optional<QString> giroError(const QString& text) {
  return requiredText(text, "El giro es obligatorio para empresas");
}

std::optional<QString> emailError(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]+$"));
  const QString t = text.trimmed();
  if (t.isEmpty() || pattern.match(t).hasMatch()) return std::nullopt;
  return QStringLiteral("Email inválido");
}

QStringList parseTags(const QString& text) {
  QStringList tags;
  // " VIP, ,Mayorista" gives "vip" and "mayorista"; repeated tags are kept.
  for (const QString& piece : text.split(QLatin1Char(','))) {
    const QString tag = piece.trimmed().toLower();
    if (!tag.isEmpty()) tags.append(tag);
  }
  return tags;
}

CustomerFields fieldsFrom(const Input& input) {
  CustomerFields f;
  f.clientType = input.clientType;
  f.rut = normalizeRut(input.rut);
  f.name = input.name.trimmed();
  // A giro typed before switching to a person is left out.
  if (input.clientType == QLatin1String("company")) f.giro = trimmedOrNone(input.giro);
  f.phone = trimmedOrNone(input.phone);
  f.email = trimmedOrNone(input.email);
  f.note = trimmedOrNone(input.note);
  f.cityCode = input.cityCode;
  f.commune = trimmedOrNone(input.commune);
  f.streetAddress = trimmedOrNone(input.streetAddress);
  f.reference = trimmedOrNone(input.reference);
  f.facebook = trimmedOrNone(input.facebook);
  f.twitter = trimmedOrNone(input.twitter);
  f.tags = parseTags(input.tags);
  return f;
}

}  // namespace morvia::customer_form
