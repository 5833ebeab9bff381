#pragma once
// The commitments calendar: one month as a six-week grid with a day's status dots, a
// summary of the month, and the entries of the chosen day as cards. It draws the
// calendar state, moves between months, and opens the commitment form; supplier
// invoices are sent to the payables list. It stores nothing itself.
#include "features/commitments/presentation/pages/commitment_editors.h"
#include "features/commitments/presentation/providers/calendar_notifier.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class ListStateView;
class Scope;
class SessionNotifier;

// Six rows of seven day cells under the weekday names; a tap selects the cell's date.
class MonthGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeaderHeight = 20;
  MonthGrid(QWidget* parent = nullptr);
  void setMonth(QDate month, const QHash<QDate, QList<CalendarEntryEntity>>& byDay, QDate selected, QDate today,
                bool showDots);
  double cellHeight() const;
  QRect cellRect(QDate date) const;
  QList<QDate> days() const { return days_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void daySelected(QDate day);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QDate month_;
  QList<QDate> days_;
  QHash<QDate, QList<CalendarEntryEntity>> byDay_;
  QDate selected_;
  QDate today_;
  bool showDots_ = true;
};

// One calendar entry: a tile by kind, the title, the subtitle, the status pill, the
// amount and a chevron; the whole card opens the entry.
class CalendarEntryCard : public QWidget {
  Q_OBJECT
 public:
  CalendarEntryCard(const CalendarEntryEntity& entry, QDate today, QWidget* parent = nullptr);
  const CalendarEntryEntity& entry() const { return entry_; }

 Q_SIGNALS:
  void opened(const morvia::CalendarEntryEntity& entry);

 private:
  CalendarEntryEntity entry_;
};

// The month block (bar, progress strip, summary, grid), the day header and the day's
// entries, split side by side above 900 wide and stacked in one scroll view otherwise.
class CalendarMonthView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSplitAbove = 900;
  CalendarMonthView(QWidget* parent = nullptr);
  void display(const CalendarState& state, QDate selected, QDate today);

  bool isSplit() const { return split_; }
  QWidget* monthBlock() const { return monthBlock_; }
  MonthGrid* grid() const { return grid_; }
  QLabel* monthLabel() const { return monthName_; }
  QLabel* summaryLabel() const { return summary_; }
  QLabel* dayHeaderLabel() const { return dayHeader_; }
  // The copy of the day header held at the top while the stacked view scrolls past it.
  QWidget* pinnedHeader() const { return pinnedBox_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  QToolButton* todayButton() const { return todayButton_; }
  QWidget* progressLine() const { return progress_; }
  QList<CalendarEntryCard*> cards() const;
  QLabel* emptyText() const { return emptyText_; }
  QScrollArea* stackedScroll() const { return stackedScroll_; }
  // The month block's height in the stacked layout (the scroll target of a day tap).
  int stackedBlockHeight() const;
  // Where the last day tap scrolled the stacked view to, if it did.
  std::optional<int> lastScrollTarget() const { return lastScrollTarget_; }

 Q_SIGNALS:
  void daySelected(QDate day);
  void monthChosen(QDate day);
  void entryOpened(const morvia::CalendarEntryEntity& entry);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void fill();
  void onDayTapped(QDate day);
  void placePinnedHeader();

  CalendarState state_;
  QDate selected_;
  QDate today_;
  bool split_ = false;
  bool built_ = false;
  QVBoxLayout* root_ = nullptr;
  QWidget* monthBlock_ = nullptr;
  MonthGrid* grid_ = nullptr;
  QLabel* monthName_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* summaryIcon_ = nullptr;
  QLabel* dayHeader_ = nullptr;
  QWidget* dayHeaderBox_ = nullptr;
  QWidget* pinnedBox_ = nullptr;
  QLabel* pinned_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QToolButton* todayButton_ = nullptr;
  QWidget* progress_ = nullptr;
  QVBoxLayout* dayList_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QScrollArea* stackedScroll_ = nullptr;
  QWidget* stackedCentre_ = nullptr;
  QPropertyAnimation* scrollAnimation_ = nullptr;  // the view's own, outlives every rebuild
  std::optional<int> lastScrollTarget_;
};

class CommitmentsCalendarPage : public QWidget {
  Q_OBJECT
 public:
  CommitmentsCalendarPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  CalendarMonthView* monthView() const { return monthView_; }
  ListStateView* body() const { return body_; }
  std::optional<QDate> selectedDay() const { return selected_; }

  void selectDay(QDate day);
  void goToMonth(QDate day);
  void refresh();
  void newCommitment();
  void openEntry(const CalendarEntryEntity& entry);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString orgId() const;
  void render();

  AppRouter& router_;
  std::shared_ptr<CalendarNotifier> calendar_;
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<CommitmentGrpcDatasource> datasource_;
  CommitmentEditorDeps editors_;
  std::optional<QDate> selected_;
  bool loadedOnce_ = false;
  ListStateView* body_ = nullptr;
  CalendarMonthView* monthView_ = nullptr;
};

}  // namespace morvia
