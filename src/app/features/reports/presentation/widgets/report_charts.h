#pragma once
// The report charts, drawn with QPainter so they follow the theme: the sales curve as
// bars of both periods, the hours of the day as rows, and the payment mix as one bar of
// segments. Each shows its figures in a tooltip.
#include "features/reports/domain/report_entities.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace morvia {

// One bar split into weighted segments of the given colours.
class SegmentBar : public QWidget {
  Q_OBJECT
 public:
  SegmentBar(QList<int> weights, QList<QColor> colors, QStringList tips, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {200, 12}; }
  // The segment under x; -1 outside.
  int segmentAt(int x) const;
  const QList<int>& weights() const { return weights_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QList<int> weights_;
  QList<QColor> colors_;
  QStringList tips_;
};

// The columns of the sales curve: the previous period's bar behind the current one,
// labels every `stride` columns and on the selected one. At least 26 wide per column.
class SeriesBars : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMinColumn = 26;
  SeriesBars(QWidget* parent = nullptr);
  void setSeries(QList<SeriesPointEntity> current, QList<SeriesPointEntity> previous);
  void setSelected(std::optional<int> index);
  void setBarsHeight(int h);
  std::optional<int> selected() const { return selected_; }
  int columnCount() const { return static_cast<int>(current_.size()); }
  // Whether the label of column i is drawn.
  bool showsLabel(int i) const;
  QRect columnRect(int i) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void columnClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int columnAt(int x) const;
  QList<SeriesPointEntity> current_;
  QList<SeriesPointEntity> previous_;
  std::optional<int> selected_;
  int barsHeight_ = 150;
};

// How many neighbouring points share a column when `points` must fit in `columns`.
qsizetype seriesPointsPerColumn(qsizetype points, int columns);
// Every `per` neighbouring points as one, labelled from the first to the last, their
// totals added.
QList<SeriesPointEntity> seriesMerged(const QList<SeriesPointEntity>& points, qsizetype per);

// The sales curve with its top line (detail of the selected column, legend). A series
// longer than a year of days is drawn with neighbouring points merged, so the curve
// keeps the whole period and its width stays bounded.
class SalesSeriesChart : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxColumns = 366;
  explicit SalesSeriesChart(QWidget* parent = nullptr);
  void setSeries(const QList<SeriesPointEntity>& current, const QList<SeriesPointEntity>& previous);
  QString topLine() const;
  SeriesBars* bars() const { return bars_; }
  QScrollArea* scroller() const { return scroll_; }
  bool isEmpty() const { return current_.isEmpty(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onColumn(int index);
  void refreshTopLine();
  QList<SeriesPointEntity> current_;
  QList<SeriesPointEntity> previous_;
  QLabel* top_ = nullptr;
  QLabel* empty_ = nullptr;
  QWidget* body_ = nullptr;
  SeriesBars* bars_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

// One row per hour: its label, a bar against the busiest hour and the amount; the peak
// in the accent colour and bold; below, the peak's caption. Past 24 buckets the rest is
// one line ("y 12 más") with their sum.
class HourProfileChart : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownHours = 24;
  HourProfileChart(const QList<HourBucketEntity>& hours, QWidget* parent = nullptr);
  int peakIndex() const { return peak_; }
  QString caption() const { return caption_; }

 private:
  int peak_ = -1;
  QString caption_;
};

// `all` in at most `rows` rows: the first `rows` - 1 and "Otros (n)" with the rest summed.
QList<PaymentBreakdownEntity> paymentsInRows(const QList<PaymentBreakdownEntity>& all, int rows);

// The payment mix: the segment bar, a row per payment and the cash expected in the drawer.
// Past six ways of paying, the first five and "Otros" with the rest summed.
class PaymentMixCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownPayments = 6;
  PaymentMixCard(const QList<PaymentBreakdownEntity>& payments, int64_t cashExpectedCents, QWidget* parent = nullptr);
  SegmentBar* bar() const { return bar_; }
  QStringList shareTexts() const { return shares_; }

 private:
  SegmentBar* bar_ = nullptr;
  QStringList shares_;
};

}  // namespace morvia
