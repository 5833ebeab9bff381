#pragma once
// The last look at a factura or credit note before it is issued: receiver, lines,
// estimated totals and payment form; "Enviar" issues it, and once issued its PDF can be
// printed or saved.
#include "core/providers/scope.h"
#include "features/dte/domain/factura_types.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace morvia {

class Clock;
class FacturaEmissionService;
class FacturaPrintService;
class FolioOrchestrator;
class SiiBusyButton;

class FacturaPreviewModal : public QWidget {
  Q_OBJECT
 public:
  enum class Status { idle, sending, error, success };

  FacturaPreviewModal(Scope& scope, FacturaDraft draft, QWidget* parent = nullptr);

  Status status() const { return status_; }
  qint64 folio() const { return folio_; }
  QPushButton* closeIcon() const { return closeIcon_; }
  // The footer's buttons as now shown, left to right.
  QList<QPushButton*> footerButtons() const { return footerButtons_; }
  QPushButton* footerButton(const QString& text) const;
  QLabel* outcomeBox() const { return outcome_; }
  QWidget* totalsBlock() const { return totals_; }
  bool isPrinting() const { return printing_; }
  // The pending row a failed send left, which closing without issuing withdraws.
  std::optional<QString> pendingRowId() const { return status_ == Status::error ? rowId_ : std::nullopt; }
  bool isDownloading() const { return downloading_; }

  void send();
  void print();
  void download();

 Q_SIGNALS:
  void closeRequested();
  void statusChanged();

 protected:
  // Enter sends (and, once issued, closes); it never cancels.
  void keyPressEvent(QKeyEvent* event) override;
  // Opens with the keyboard on "Enviar".
  void showEvent(QShowEvent* event) override;

 private:
  void renderFooter();
  void renderOutcome();
  void showPdfFailure(const Failure& failure);

  FacturaDraft draft_;
  std::shared_ptr<FacturaEmissionService> emission_;
  std::shared_ptr<FolioOrchestrator> folios_;
  std::shared_ptr<FacturaPrintService> printer_;
  std::shared_ptr<Clock> clock_;
  Status status_ = Status::idle;
  QString error_;
  std::optional<QString> rowId_;
  qint64 folio_ = 0;
  QString dteXml_;
  bool printing_ = false;
  bool downloading_ = false;
  QPushButton* closeIcon_ = nullptr;
  QWidget* totals_ = nullptr;
  QLabel* outcome_ = nullptr;
  QHBoxLayout* footer_ = nullptr;
  QList<QPushButton*> footerButtons_;
};

// Opens the preview over `context`; done when it closes. Closed without being issued
// after a failed send, its pending row is withdrawn and the cashier told so.
Future<void> showFacturaPreviewModal(QWidget* context, Scope& scope, const FacturaDraft& draft);

}  // namespace morvia
