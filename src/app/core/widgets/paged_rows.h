#pragma once
// A scrolling column of rows for a list of any length: it builds the rows of one page
// at a time (50 by default) and offers "Cargar más" for the next, so memory and the UI
// thread stay bounded whatever the server sends. A page is built a few rows per turn of
// the event loop, the first ones at once, so no turn holds the UI thread for long.
#include <QtWidgets/QScrollArea>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace morvia {

class PagedRowList : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 50;
  // Rows built in one turn of the event loop: a new row costs its first polish and paint,
  // so few at a time keep each turn short.
  static constexpr int kRowsPerTurn = 2;

  using RowFor = std::function<QWidget*(int index)>;
  // Where a list stands: the rows wanted on screen and the scroll position.
  struct Place {
    int rows = 0;
    int scroll = 0;
  };

  explicit PagedRowList(QWidget* parent = nullptr, int pageSize = kPageSize);

  // Shows the first page of `count` rows, each built by `rowFor` when it is reached.
  // With `keepPlace` (a refresh of the same list) as many rows as were shown before are
  // built again and the scroll position is kept.
  void setRows(int count, RowFor rowFor, bool keepPlace = false);
  // Shows at least `place.rows` rows (whole pages) and scrolls to `place.scroll`: a list
  // rebuilt in a new view returns to where the old one stood.
  void setRows(int count, RowFor rowFor, Place place);
  Place place() const;
  // The next page, when there is one ("Cargar más").
  void loadMore();

  int rowCount() const { return count_; }
  // Rows wanted on screen (the pages shown so far), and rows built of those.
  int shownRows() const { return target_; }
  int builtRows() const { return built_; }
  bool hasMore() const { return target_ < count_; }
  QPushButton* moreButton() const { return more_; }
  QVBoxLayout* column() const { return column_; }
  // The widget the rows are children of.
  QWidget* rowsWidget() const { return content_; }
  // Builds every row still due now instead of over the next turns.
  void finishBuilding();

 private:
  void buildSome(int rows);
  void scheduleBuild();
  void updateMore();

  int pageSize_;
  int count_ = 0;
  int target_ = 0;
  int built_ = 0;
  int generation_ = 0;
  int restoreScroll_ = -1;
  RowFor rowFor_;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QPushButton* more_ = nullptr;
};

}  // namespace morvia
