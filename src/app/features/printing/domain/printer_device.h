#pragma once
// The one ticket printer a terminal prints on, as chosen in the printer settings and
// kept in the preference store as a small JSON object.
#include <QtCore/QString>

#include <optional>
#include <string>

namespace morvia {

// How the printer is reached, in this order.
enum class PrinterConnectionType { network, usb, bluetooth };

QString printerConnectionTypeName(PrinterConnectionType type);
// The type whose name equals `name`; `network` for any other text.
PrinterConnectionType printerConnectionTypeFromName(const QString& name);

struct PrinterDevice {
  static constexpr int kDefaultPort = 9100;

  QString name;   // as discovery reported it, or as typed for a network printer
  QString label;  // the cashier's own name for a discovered printer; may be empty
  PrinterConnectionType connectionType = PrinterConnectionType::network;
  QString address;  // IP address or host name, USB address or Bluetooth address
  int port = kDefaultPort;

  // {"name", "connectionType", "address", "port", "label"}, in that order.
  std::string toJson() const;
  // Missing texts read as empty, an unknown type as `network`, a missing port as 9100
  // and a fractional one truncated. None for text that is not a JSON object or a field
  // of the wrong type.
  static std::optional<PrinterDevice> fromJson(const std::string& text);

  friend bool operator==(const PrinterDevice&, const PrinterDevice&) = default;
};

}  // namespace morvia
