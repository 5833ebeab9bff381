/*
 * Answers with an already finished future and does not look at the session id.
 */
#include "features/cash/domain/cash_arqueo_print_service.h"

#include "platform/ready_future.h"

namespace morvia {

Future<PrintOutcome> IdleCashArqueoPrintService::printForSession(const QString&) {
  return readyFuture(PrintOutcome::noPrinter);
}

}  // namespace morvia
