#pragma once
// Records the cash-count tickets asked for and answers with a chosen outcome (the real
// printing belongs to the printing feature and needs a printer).
#include "features/cash/domain/cash_arqueo_print_service.h"
#include "platform/future.h"
#include "platform/ready_future.h"

#include <vector>

namespace morvia::test {

class RecordingArqueoPrinter final : public CashArqueoPrintService {
 public:
  std::vector<QString> printed;
  PrintOutcome outcome = PrintOutcome::printed;
  Future<PrintOutcome> printForSession(const QString& sessionId) override {
    printed.push_back(sessionId);
    return readyFuture(outcome);
  }
};

}  // namespace morvia::test
