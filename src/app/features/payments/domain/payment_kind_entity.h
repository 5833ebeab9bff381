#pragma once
// The organisation's payment kinds and one payment of a sale. Amounts in cents.
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

struct PaymentKindEntity {
  QString code;  // "cash", "card_debit", "card_credit", "transfer", ...
  QString label;
  QString description;  // empty when absent
  bool requiresReference = false;
  bool requiresChange = false;
  bool allowsPartial = true;
  bool isCashEquivalent = false;
  friend bool operator==(const PaymentKindEntity&, const PaymentKindEntity&) = default;
};

struct PaymentEntity {
  QString method;  // a payment kind's code
  int64_t amountCents = 0;
  int64_t changeCents = 0;
  std::optional<QString> reference;
  friend bool operator==(const PaymentEntity&, const PaymentEntity&) = default;
};

}  // namespace morvia
