#pragma once
// "Cajas": how the cash sessions of every terminal in the scope ended. A headline sums
// up shortages, surpluses and sessions still open or closed without a count; one card
// per session (the first 50) opens its detail.
#include "features/reports/presentation/pages/report_tab_deps.h"
#include "features/reports/presentation/providers/report_load.h"

#include <QtWidgets/QFrame>

class QLabel;
class QVBoxLayout;

namespace morvia {

class ModalOverlay;
class ProgressStrip;

// The headline of the totals.
class CashSessionsHeadline : public QFrame {
  Q_OBJECT
 public:
  enum class Tone { neutral, green, error, amber };
  CashSessionsHeadline(const CashSessionTotals& totals, QWidget* parent = nullptr);
  Tone tone() const { return tone_; }
  QStringList texts() const;

 private:
  Tone tone_ = Tone::neutral;
};

// "Abierta", "Cuadra", "+$1.000", "−$1.000" or "Sin conteo".
QString cashOutcomeText(const CashSessionReportEntity& s);
// The card's subtitle: "Abierta desde Hoy 09:00 · sin cerrar" or "Ayer 09:00 → 18:30 · Ana".
QString cashSessionSubtitle(const CashSessionReportEntity& s, const QDateTime& now);

class CashSessionCard : public QFrame {
  Q_OBJECT
 public:
  CashSessionCard(const CashSessionReportEntity& s, const QDateTime& now, QWidget* parent = nullptr);
  QStringList texts() const;

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The detail of one session: a dialog on windows wider than 900, a bottom sheet otherwise.
ModalOverlay* showCashSessionDetail(QWidget* context, const CashSessionReportEntity& s, const QDateTime& now);

class CashSessionsTab : public ReportTab {
  Q_OBJECT
 public:
  CashSessionsTab(const ReportTabDeps& deps, QWidget* parent = nullptr);
  void refresh() override;
  ReportLoad<CashSessionsReport>& load() { return *load_; }
  QList<CashSessionCard*> cards() const;
  CashSessionsHeadline* headline() const;
  QString messageText() const { return message_; }
  QWidget* content() const { return content_; }

 private:
  void redraw() override { render(); }
  void render();
  ReportTabDeps deps_;
  std::unique_ptr<ReportLoad<CashSessionsReport>> load_;
  ProgressStrip* strip_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QWidget* content_ = nullptr;
  QString message_;
};

}  // namespace morvia
