#pragma once
// "Resumen": the period's figures against the comparison period, alerts, the sales
// curve, the hours, the payment mix, the best sellers and each store's part, in one of
// three layouts by the available width.
#include "features/reports/presentation/pages/report_tab_deps.h"
#include "features/reports/presentation/providers/report_load.h"

#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace morvia {

class SalesSeriesChart;
class BusyIndicator;
class ProgressStrip;

// The figures: the period total with its change and caption, the estimated margin
// (beside it at 560 wide and more, below it otherwise) and the three tiles (side by side
// at 360 wide and more).
class KpiHeader : public QWidget {
  Q_OBJECT
 public:
  KpiHeader(SalesKpis current, SalesKpis previous, SalesPeriod period, QWidget* parent = nullptr);
  bool marginBeside() const { return marginBeside_; }
  bool tilesInRow() const { return tilesInRow_; }
  bool hasMargin() const { return current_.marginBaseCents >= 1; }
  QStringList texts() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  SalesKpis current_;
  SalesKpis previous_;
  SalesPeriod period_;
  bool marginBeside_ = true;
  bool tilesInRow_ = true;
};

// One alert: icon, title over subtitle, chevron; a click opens its route.
class SalesAlertRow : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The alerts, one row per kind (repeats of a kind added up), opening its route when
// `leadsTo` says the role may open it (every route without `leadsTo`).
class SalesAlertsBand : public QFrame {
  Q_OBJECT
 public:
  SalesAlertsBand(const QList<SalesAlertEntity>& alerts, std::function<void(const QString&)> open,
                  QWidget* parent = nullptr, const std::function<bool(const QString&)>& leadsTo = {});
};

// Each store's total, share and change: the first ten stores, and the rest of a larger
// chain as one line with their count and summed total.
class StoresTable : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownStores = 10;
  StoresTable(const QList<StoreBreakdownEntity>& stores, int64_t periodTotalCents, QWidget* parent = nullptr);
  bool isWide() const { return wide_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  QList<StoreBreakdownEntity> stores_;
  int64_t periodTotalCents_;
  bool wide_ = true;
  bool built_ = false;
};

class SalesSummaryTab : public ReportTab {
  Q_OBJECT
 public:
  enum class Layout { wide, medium, narrow };
  static Layout layoutFor(int width);

  SalesSummaryTab(const ReportTabDeps& deps, QWidget* parent = nullptr);
  void refresh() override;

  ReportLoad<SalesSummaryEntity>& load() { return *load_; }
  Layout layout() const { return layout_; }
  // The blocks of the dashboard in their order, row by row (titles or object names).
  QList<QStringList> blockRows() const { return rows_; }
  SalesSeriesChart* chart() const { return chart_; }
  QWidget* dashboard() const { return dashboard_; }
  QWidget* errorView() const;
  bool showsSpinner() const;

  std::function<void()> onSeeAll;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void redraw() override { render(); }
  void render();
  void buildDashboard(const SalesSummaryEntity& s);

  ReportTabDeps deps_;
  std::unique_ptr<ReportLoad<SalesSummaryEntity>> load_;
  QStackedWidget* stack_ = nullptr;
  BusyIndicator* spinner_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  ProgressStrip* strip_ = nullptr;
  QWidget* dashboard_ = nullptr;
  QWidget* error_ = nullptr;
  SalesSeriesChart* chart_ = nullptr;
  std::optional<int> keptSelection_;
  Layout layout_ = Layout::wide;
  QList<QStringList> rows_;
  std::optional<SalesSummaryEntity> shown_;
};

}  // namespace morvia
