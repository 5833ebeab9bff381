#pragma once
// Printing a cash session's count from the cash pages. The printing feature, which
// knows the printers, binds the real service; until it does, nothing is printed.
#include "core/providers/scope.h"
#include "core/providers/stand_in.h"
#include "domain/print_outcome.h"
#include "platform/future.h"

#include <QtCore/QString>

#include <memory>

namespace morvia {

// The cash-count ticket of a cash session: `noPrinter` without a selected printer,
// `nothingToPrint` when the session does not exist.
class CashArqueoPrintService {
 public:
  virtual ~CashArqueoPrintService() = default;
  [[nodiscard]] virtual Future<PrintOutcome> printForSession(const QString& sessionId) = 0;
};

// The stand-in: every request answers `noPrinter`.
class IdleCashArqueoPrintService final : public CashArqueoPrintService, public StandIn {
 public:
  [[nodiscard]] Future<PrintOutcome> printForSession(const QString& sessionId) override;
  const char* owner() const override { return "printing"; }
};

inline const Provider<CashArqueoPrintService> cashArqueoPrintServiceProvider{
    [](Scope&) -> std::shared_ptr<CashArqueoPrintService> { return std::make_shared<IdleCashArqueoPrintService>(); },
    "cashArqueoPrintServiceProvider"};

}  // namespace morvia
