/*
 * Converts a printer record to a JSON text and back, with the connection type stored as a word.
 * Reading starts from a default record and overwrites what the text supplies, so a field left out
 * keeps its default. One field of the wrong type discards the record as a whole. A new connection
 * type needs both name functions changed, or it would come back as `network`.
 */
#include "features/printing/domain/printer_device.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace morvia {

QString printerConnectionTypeName(PrinterConnectionType type) {
  switch (type) {
    case PrinterConnectionType::usb: return QStringLiteral("usb");
    case PrinterConnectionType::bluetooth: return QStringLiteral("bluetooth");
    case PrinterConnectionType::network: break;
  }
  // Reached by `network` and by a value outside the enum, so the function returns a name either
  // way.
  return QStringLiteral("network");
}

PrinterConnectionType printerConnectionTypeFromName(const QString& name) {
  if (name == QLatin1String("usb")) return PrinterConnectionType::usb;
  if (name == QLatin1String("bluetooth")) return PrinterConnectionType::bluetooth;
  return PrinterConnectionType::network;
}

std::string PrinterDevice::toJson() const {
  nlohmann::ordered_json json;
  json["name"] = name.toStdString();
  json["connectionType"] = printerConnectionTypeName(connectionType).toStdString();
  json["address"] = address.toStdString();
  json["port"] = port;
  json["label"] = label.toStdString();
  return json.dump();
}

namespace {

// A text field: absent or null reads as empty; another type makes the record unreadable.
bool readPrinterText(const nlohmann::json& json, const char* key, QString& out) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = QString::fromStdString(it->get<std::string>());
  return true;
}

}  // namespace

std::optional<PrinterDevice> PrinterDevice::fromJson(const std::string& text) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // leaves by the next check.
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  PrinterDevice device;
  QString type;
  if (!readPrinterText(json, "name", device.name) || !readPrinterText(json, "address", device.address) ||
      !readPrinterText(json, "label", device.label) || !readPrinterText(json, "connectionType", type))
    return std::nullopt;
  device.connectionType = printerConnectionTypeFromName(type);
  if (const auto it = json.find("port"); it != json.end() && !it->is_null()) {
    if (!it->is_number()) return std::nullopt;
    // Cut before the range test: 9100.7 becomes 9100. The test must come before the cast, since
    // converting a double outside int's range is undefined; 3000000000 is refused.
    const double port = std::trunc(it->get<double>());
    if (!std::isfinite(port) || port < std::numeric_limits<int>::min() || port > std::numeric_limits<int>::max())
      return std::nullopt;
    device.port = static_cast<int>(port);
  }
  return device;
}

}  // namespace morvia
