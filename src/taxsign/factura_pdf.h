#pragma once
// The printed factura as PDF (Qt's PDF writer): a tributary copy and, when asked, a
// "CEDIBLE" copy with the receipt acknowledgement box.
#include <string>

#include "request.h"

namespace taxsign {

// PDF bytes. Needs a QGuiApplication in the process (fonts); fails clearly without one.
std::string printFactura(const PrintRequest& request);

}  // namespace taxsign
