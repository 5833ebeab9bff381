#pragma once
// Which payment kinds the organisation accepts, for the payment kinds page: the server's
// whole catalogue and the enabled codes, toggled in place and saved together. After a
// save the local copy of the enabled kinds is synchronised, so the counter offers the
// new choice at once.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/payments/domain/payment_kind_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace morvia {

class PaymentKindGrpcDatasource;

struct OrgPaymentKindsLoading {
  friend bool operator==(const OrgPaymentKindsLoading&, const OrgPaymentKindsLoading&) = default;
};

struct OrgPaymentKindsFailure {
  QString message;
  friend bool operator==(const OrgPaymentKindsFailure&, const OrgPaymentKindsFailure&) = default;
};

struct OrgPaymentKindsLoaded {
  QList<PaymentKindEntity> catalogue;  // in the server's order
  QStringList selectedCodes;           // in the order they were ticked; no repeats
  bool isSaving = false;
  std::optional<QString> saveError;
  bool saved = false;
  friend bool operator==(const OrgPaymentKindsLoaded&, const OrgPaymentKindsLoaded&) = default;
};

using OrgPaymentKindsState = std::variant<OrgPaymentKindsLoading, OrgPaymentKindsFailure, OrgPaymentKindsLoaded>;

class OrgPaymentKindsNotifier : public Notifier<OrgPaymentKindsState> {
 public:
  // `syncLocal` refreshes the local enabled kinds and never fails.
  OrgPaymentKindsNotifier(std::shared_ptr<PaymentKindGrpcDatasource> remote, std::function<Future<void>()> syncLocal);

  // The catalogue and the organisation's codes together; never fails.
  Future<void> load();
  // Removes the code when selected, else adds it at the end; only while loaded.
  void toggle(const QString& code);
  // Sends the selection in order, then synchronises the local kinds. True when the
  // server stored it; only while loaded and not already saving.
  Future<bool> save();

  const OrgPaymentKindsLoaded* loaded() const { return std::get_if<OrgPaymentKindsLoaded>(&state()); }

 private:
  std::shared_ptr<PaymentKindGrpcDatasource> remote_;
  std::function<Future<void>()> syncLocal_;
  int loadGeneration_ = 0;
};

std::shared_ptr<OrgPaymentKindsNotifier> makeOrgPaymentKindsNotifier(Scope& scope);

}  // namespace morvia
