#pragma once
// "Ranking": the products sold in the scope ranked by amount, units or margin, each with
// a bar against the leader, and the products with stock that did not sell. Also the
// compact card of best sellers that the summary shows.
#include "features/reports/presentation/pages/report_tab_deps.h"
#include "features/reports/presentation/providers/report_load.h"

#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class BusyIndicator;
class ProgressStrip;

class TopProductsCard : public QWidget {
  Q_OBJECT
 public:
  TopProductsCard(const QList<TopProductEntity>& products, int64_t periodTotalCents,
                  std::function<void(const TopProductEntity&)> onTap, QWidget* parent = nullptr);
};

// One ranked product: rank, name and SKU, main figure and caption, bar and detail text.
class ProductRankRow : public QFrame {
  Q_OBJECT
 public:
  ProductRankRow(int rank, const TopProductEntity& product, ProductSort sort, double maxMetric,
                 int64_t periodTotalCents, QWidget* parent = nullptr);
  QString mainText() const;
  QString captionText() const;
  QString detailText() const;
  double barFraction() const;
  QColor mainColor() const;

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* main_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* detail_ = nullptr;
  double fraction_ = 0;
};

// The metric of a product for a sort, and the greatest among a list (0 when none is above 0).
double productMetric(const TopProductEntity& p, ProductSort sort);
double maxProductMetric(const QList<TopProductEntity>& products, ProductSort sort);

class UnsoldProductsSection : public QWidget {
  Q_OBJECT
 public:
  UnsoldProductsSection(ReportLoad<UnsoldProductsReport>& load, std::shared_ptr<Clock> clock,
                        std::function<void(const QString&)> push, QWidget* parent = nullptr);
  bool isOpen() const { return open_; }
  void toggle();
  QString titleText() const;
  QString headlineText() const;

 private:
  void render();
  ReportLoad<UnsoldProductsReport>& load_;
  std::shared_ptr<Clock> clock_;
  std::function<void(const QString&)> push_;
  QVBoxLayout* column_ = nullptr;
  bool open_ = false;
  int shownRows_ = 50;  // the rows built while open; "Cargar más" adds a page
  QString title_;
  QString headline_;
};

class TopProductsTab : public ReportTab {
  Q_OBJECT
 public:
  TopProductsTab(const ReportTabDeps& deps, QWidget* parent = nullptr);
  void refresh() override;
  void setSort(ProductSort sort);
  ProductSort sort() const { return sort_; }
  QList<QPushButton*> sortChips() const { return chips_; }
  QList<ProductRankRow*> rows() const;
  ReportLoad<ProductSalesReport>& ranking() { return *ranking_; }
  ReportLoad<UnsoldProductsReport>& unsold() { return *unsold_; }
  UnsoldProductsSection* unsoldSection() const;
  QString noteText() const { return note_; }
  QWidget* content() const { return content_; }

 private:
  void redraw() override { render(); }
  void render();
  ReportTabDeps deps_;
  ProductSort sort_ = ProductSort::amount;
  std::unique_ptr<ReportLoad<ProductSalesReport>> ranking_;
  std::unique_ptr<ReportLoad<UnsoldProductsReport>> unsold_;
  QList<QPushButton*> chips_;
  ProgressStrip* strip_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QWidget* content_ = nullptr;
  QString note_;
};

}  // namespace morvia
