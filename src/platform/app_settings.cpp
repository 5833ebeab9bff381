/*
 * Looks settings up in the kSettings table, applies the environment override and masks secrets for
 * display.
 */
#include "platform/app_settings.h"

#include <QtCore/QByteArray>

#include <stdexcept>

namespace morvia {

const SettingDefinition& AppSettings::definition(Setting setting) {
  for (const auto& d : kSettings)
    if (d.setting == setting) return d;
  throw std::logic_error("unknown setting");
}

QString AppSettings::value(Setting setting) {
  const auto& d = definition(setting);
#ifndef MORVIA_TEST_BUILD
  if (d.testOnlyOverride) return QString::fromUtf8(d.defaultValue);
#endif
  // A variable that is set but empty still counts as an override: an empty MORVIA_GRPC_HOST gives
  // an empty host, not the default.
  if (qEnvironmentVariableIsSet(d.environment)) return qEnvironmentVariable(d.environment);
  return QString::fromUtf8(d.defaultValue);
}

QString AppSettings::displayValue(Setting setting) {
  const auto& d = definition(setting);
  const QString v = value(setting);
  if (d.secret) return v.isEmpty() ? QStringLiteral("(vacío)") : QStringLiteral("••••••");
  return v;
}

}  // namespace morvia
