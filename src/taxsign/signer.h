#pragma once
// Signing one boleta, factura or credit note end to end: certificate, CAF and its checks,
// the document with its timbre, the XML signature, and a verification of the result.
#include <string>

#include "request.h"

namespace taxsign {

// The signed DTE as UTF-8 text. Its declaration says ISO-8859-1: the bytes that go to the
// tax authority are this text written in ISO-8859-1 (every character fits; it was checked).
std::string signDocument(const SignRequest& request);

}  // namespace taxsign
