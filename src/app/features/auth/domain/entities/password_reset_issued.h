#pragma once
#include <chrono>

namespace morvia {

// The answer to a password-reset request: how long the e-mailed code stays valid and
// how long to wait before another code may be asked for.
struct PasswordResetIssued {
  std::chrono::seconds expiresIn{0};
  std::chrono::seconds resendIn{0};
};

}  // namespace morvia
