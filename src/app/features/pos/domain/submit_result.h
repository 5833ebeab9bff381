#pragma once
// What completing a sale tells the selling screen.
#include "features/printing/domain/print_outcome.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

struct SubmitResult {
  bool ok = false;
  std::optional<QString> saleId;
  PrintOutcome printOutcome = PrintOutcome::nothingToPrint;
  bool dteIssued = false;
  bool dteExpected = false;
  int64_t changeCents = 0;  // the sum of the payments' change
  std::optional<QString> message;

  // Completed, printed, and no expected document missing.
  bool isClean() const { return ok && printOutcome == PrintOutcome::printed && !(dteExpected && !dteIssued); }

  // "No hay una venta activa que cobrar."
  static SubmitResult refusal();

  friend bool operator==(const SubmitResult&, const SubmitResult&) = default;
};

}  // namespace morvia
