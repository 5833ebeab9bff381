#pragma once
// After a sale whose ticket could not be printed (or found no printer), the ticket on
// screen exactly as the printer would print it, why it did not print, and the next
// step. One key closes it; scanning the next product closes it too, with that code.
#include "hardware/scanner/scan_key_buffer.h"
#include "domain/print_outcome.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace morvia {

class Scope;
class Clock;
class SaleTicketService;
class TicketPreview;
class ScannerKeyCapture;

// How the panel was closed.
struct TicketPreviewResult {
  enum class Kind { done, scanned, reprint, configurePrinter };
  Kind kind = Kind::done;
  QString code;  // the scanned code, for `scanned`

  static TicketPreviewResult done() { return {Kind::done, {}}; }
  static TicketPreviewResult scanned(const QString& code) { return {Kind::scanned, code}; }
  static TicketPreviewResult reprint() { return {Kind::reprint, {}}; }
  static TicketPreviewResult configurePrinter() { return {Kind::configurePrinter, {}}; }
  friend bool operator==(const TicketPreviewResult&, const TicketPreviewResult&) = default;
};

class TicketPreviewPanel : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    QString saleLocalId;
    PrintOutcome outcome = PrintOutcome::printed;
    QString dtePending;  // the note on a pending tax document; empty when there is none
    QString title;
  };

  // `isCurrent` tells whether the panel is the topmost screen (keys and scans act only
  // then); `now` measures the gaps between a reader's keystrokes.
  TicketPreviewPanel(Inputs inputs, std::shared_ptr<SaleTicketService> tickets, std::shared_ptr<Clock> clock,
                     MonotonicMs now, std::function<bool()> isCurrent, QWidget* parent = nullptr);
  ~TicketPreviewPanel() override;

  // The warning lines joined by line feeds; empty when there is no warning box.
  QString warningText() const;
  // The text shown in place of the ticket (an error or "nothing to show"); empty
  // otherwise.
  QString messageText() const;
  TicketPreview* ticket() const { return ticket_; }
  bool isBuilding() const;
  QPushButton* configureButton() const { return configure_; }
  QPushButton* reprintButton() const { return reprint_; }
  QPushButton* doneButton() const { return done_; }

  // Its full height (at most 820), not the least its text needs: the ticket fills the rest.
  QSize sizeHint() const override { return {480, 820}; }
  bool hasHeightForWidth() const override { return false; }

 Q_SIGNALS:
  void finished(const morvia::TicketPreviewResult& result);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void finish(const TicketPreviewResult& result);
  void showMessage(bool error, const QString& text);
  QWidget* buildHeader(const QString& title);
  QWidget* buildWarning(const QStringList& lines);

  std::function<bool()> isCurrent_;
  QStackedLayout* area_ = nullptr;
  QLabel* warning_ = nullptr;
  QLabel* messageIcon_ = nullptr;
  QLabel* message_ = nullptr;
  TicketPreview* ticket_ = nullptr;
  QPushButton* configure_ = nullptr;
  QPushButton* reprint_ = nullptr;
  QPushButton* done_ = nullptr;
  ScannerKeyCapture* capture_ = nullptr;
  bool finished_ = false;
};

// Opens the panel over `context`'s window: a dialog of at most 480 x 820 on a window
// wider than 900, else a bottom sheet of 0.92 of the window's height. Gives how it was
// closed, or none when it was dismissed otherwise (a click outside, the sheet dragged
// away).
[[nodiscard]] Future<std::optional<TicketPreviewResult>> showTicketPreview(Scope& scope, QWidget* context,
                                                              const QString& saleLocalId, PrintOutcome outcome,
                                                              const QString& dtePending, const QString& title);

}  // namespace morvia

Q_DECLARE_METATYPE(morvia::TicketPreviewResult)
