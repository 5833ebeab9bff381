#pragma once
// Small readers for the documents the signer writes, and the xmlsec1 verifier.
#include <string>

namespace taxsign_test {

// Content of the first <name>...</name> (or <name attr...>...</name>); empty when absent.
std::string tagText(const std::string& xml, const std::string& name);
// The first whole element <name ...>...</name>.
std::string element(const std::string& xml, const std::string& name);

struct VerifyOutcome {
  bool ok = false;
  std::string output;
};
// Runs `xmlsec1 --verify --id-attr:ID Documento --trusted-pem <cert>` on the document bytes.
VerifyOutcome xmlsecVerify(const std::string& documentBytes);

}  // namespace taxsign_test
