#pragma once
// The one failure type inside the signer: a Spanish text meant for the person at the till.
// Texts never carry a password, a key or certificate bytes.
#include <stdexcept>
#include <string>

namespace taxsign {

class SignerError : public std::runtime_error {
 public:
  explicit SignerError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void fail(const std::string& message) { throw SignerError(message); }

}  // namespace taxsign
