#pragma once
// How checkout is opened, and what charging answers to the checkout view.
#include "features/pos/domain/submit_result.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// The default entry (all false, no code) puts the focus on the charge button.
struct CheckoutEntry {
  bool cash = false;        // F2: select the exact-cash kind
  bool otherKinds = false;  // F6: open the list of other kinds
  bool customer = false;    // F7: open the customer field
  std::optional<QString> kindCode;  // F3 to F5: select the kind with this code
  std::optional<QString> keyLabel;  // the key that asked for `kindCode` ("F3"), for the message

  friend bool operator==(const CheckoutEntry&, const CheckoutEntry&) = default;
};

// The outcome of one charge: a result when the sale was completed, an error text when
// completing failed, neither when a check called the charge off (checkout stays as it was).
struct ChargeAttempt {
  std::optional<SubmitResult> result;
  std::optional<QString> error;

  friend bool operator==(const ChargeAttempt&, const ChargeAttempt&) = default;
};

}  // namespace morvia
