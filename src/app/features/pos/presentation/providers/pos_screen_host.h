#pragma once
// What the selling screen's logic asks of the screen that shows it: the code field, the
// messages, the dialogs and the navigation. The page implements it with widgets; the
// logic stays free of them, so that its order of steps can be tested alone.
#include "domain/catalog_entities.h"
#include "features/pos/domain/pos_search_hit.h"
#include "features/pos/domain/submit_result.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace morvia {

struct ChargeAttempt;
struct CheckoutEntry;

enum class PosMessageTone { neutral, success, warning, error };

struct PosMessageAction {
  QString label;
  std::function<void()> run;
};

// A transient message at the bottom of the screen.
struct PosMessage {
  QString text;
  PosMessageTone tone = PosMessageTone::neutral;
  int durationMs = 4000;
  std::optional<PosMessageAction> action = std::nullopt;
};

// The choice of the dialog shown when no folio could be obtained.
enum class FolioErrorAction { retry, chargeAnyway, cancel };

struct FolioErrorPrompt {
  bool offline = false;
  QString title;
  QString text;
};

// The ticket preview shown when a sale's ticket did not come out.
struct TicketPreviewRequest {
  QString saleId;
  PrintOutcome outcome = PrintOutcome::noPrinter;
  QString title;
  QString dtePending;  // the note on a pending tax document (SubmitResult::documentNote); empty: none
};

// How the ticket preview was closed: with a code scanned while it was open, asking to
// set up a printer, asking to print again, or with nothing.
struct TicketPreviewAnswer {
  enum class Kind { none, scanned, configurePrinter, reprint };
  Kind kind = Kind::none;
  QString code;
};

// A yes-or-no question; closing it counts as no.
struct PosQuestion {
  QString title;
  QString text;
  QString noLabel;
  QString yesLabel;
  bool destructive = false;  // the yes button in the theme's error colour
};

class PosScreenHost {
 public:
  virtual ~PosScreenHost() = default;

  // ---- the code field ----
  virtual QString inputText() const = 0;
  // Sets the text with the caret at its end; the field's change callback is not called.
  virtual void setInputText(const QString& text) = 0;
  virtual void focusInput() = 0;
  // Whether a line of the cart panel or the screen may take keys now (no other page,
  // dialog or sheet above the screen).
  virtual bool isCurrentRoute() const = 0;
  virtual bool inputHasFocus() const = 0;

  // ---- messages and dialogs ----
  virtual void showMessage(const PosMessage& message) = 0;
  [[nodiscard]] virtual Future<bool> ask(const PosQuestion& question) = 0;
  // The search window with a starting text; a hit, or none when closed without one.
  [[nodiscard]] virtual Future<std::optional<PosSearchHit>> openSearch(const QString& text, const QString& storeId) = 0;
  // The weight or hours dialogs, from a starting value; the typed value or none.
  [[nodiscard]] virtual Future<std::optional<double>> askWeight(const ProductEntity& product, std::optional<double> initial) = 0;
  [[nodiscard]] virtual Future<std::optional<double>> askHours(const ServiceEntity& service, std::optional<double> initial) = 0;

  // ---- checkout ----
  // Whether the checkout view is embedded in the screen (the wide market layout).
  virtual bool checkoutEmbedded() const = 0;
  // Starts the embedded checkout view with an entry (nothing when it is not built).
  [[nodiscard]] virtual Future<void> applyCheckoutEntry(const CheckoutEntry& entry) = 0;
  // The modal checkout; it calls `submit` when the cashier confirms a covered payment and
  // closes with the completed sale's result, or with none when cancelled.
  [[nodiscard]] virtual Future<std::optional<SubmitResult>> showCheckoutDialog(const CheckoutEntry& entry,
                                                                  std::function<Future<ChargeAttempt>()> submit) = 0;
  [[nodiscard]] virtual Future<void> showSaleCompletedSheet(const SubmitResult& result, bool showPrintNotes) = 0;
  [[nodiscard]] virtual Future<TicketPreviewAnswer> showTicketPreview(const TicketPreviewRequest& request) = 0;
  [[nodiscard]] virtual Future<std::optional<FolioErrorAction>> askFolioError(const FolioErrorPrompt& prompt) = 0;

  // ---- navigation ----
  virtual void go(const QString& location) = 0;
  // Pushes a page and finishes when it has been closed again.
  [[nodiscard]] virtual Future<void> pushAndWait(const QString& location) = 0;
};

}  // namespace morvia
