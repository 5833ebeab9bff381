#pragma once
// What completing a sale tells the selling screen.
#include "domain/print_outcome.h"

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
  // The signer refused the sale's document: its reason, shown to the cashier.
  std::optional<QString> dteRefusal;
  QString dtePendingReason;  // why an expected document is not issued, when known

  // Completed, printed, and no expected document missing.
  bool isClean() const { return ok && printOutcome == PrintOutcome::printed && !(dteExpected && !dteIssued); }

  // What the cashier is told of a document expected and not issued: "Documento no
  // emitido: <reason>" after a refusal, else "El documento tributario quedó pendiente de
  // emisión." followed by the recorded cause when there is one, so the cashier knows
  // whether a retry will do or the terminal needs attention; empty when there is nothing
  // to tell.
  QString documentNote() const;

  // "No hay una venta activa que cobrar."
  static SubmitResult refusal();

  friend bool operator==(const SubmitResult&, const SubmitResult&) = default;
};

}  // namespace morvia
