#pragma once
// What completing a sale tells the selling screen.
#include "features/printing/domain/print_outcome.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

// The tax document of a completed sale: issued, or pending with the reason it was
// left so (empty when none was recorded).
struct DteOutcome {
  bool issued = false;
  QString pendingReason;
  friend bool operator==(const DteOutcome&, const DteOutcome&) = default;
};

struct SubmitResult {
  bool ok = false;
  std::optional<QString> saleId;
  PrintOutcome printOutcome = PrintOutcome::nothingToPrint;
  bool dteIssued = false;
  bool dteExpected = false;
  int64_t changeCents = 0;  // the sum of the payments' change
  std::optional<QString> message;
  QString dtePendingReason;  // why an expected document is not issued, when known

  // Completed, printed, and no expected document missing.
  bool isClean() const { return ok && printOutcome == PrintOutcome::printed && !(dteExpected && !dteIssued); }

  // For an expected document that is not issued: "El documento tributario quedó
  // pendiente de emisión." and, when it was recorded, the cause, so the cashier knows
  // whether a retry will do or the terminal needs attention. Empty otherwise.
  QString dtePendingNote() const;

  // "No hay una venta activa que cobrar."
  static SubmitResult refusal();

  friend bool operator==(const SubmitResult&, const SubmitResult&) = default;
};

}  // namespace morvia
