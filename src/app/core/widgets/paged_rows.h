#pragma once
// A scrolling column of rows for a list of any length: it builds the rows of one page
// at a time (50 by default) and offers "Cargar más" for the next, so memory and the UI
// thread stay bounded whatever the server sends. A page is built a few rows per turn of
// the event loop, the first ones at once, so no turn holds the UI thread for long, and
// into blocks of a few rows each, so a turn costs what its new rows cost however many
// rows are already shown. A
// refresh replaces the rows on screen in place, a few per turn, each old row staying
// until its new one takes its place (showing a whole page of new rows in one turn held
// the UI thread for a frame or more), so the place and the focused row are kept. A new
// list's rows replace the old ones with their container (never taken out of it one by
// one: each move restyles the row), and what the rows were built from is released on a
// pool thread (a list of 100,000 items costs a frame to free).
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <functional>

class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace morvia {

class PagedRowList : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 50;
  // Rows built in one turn of the event loop: a new row costs its first polish and paint,
  // so few at a time keep each turn short.
  static constexpr int kRowsPerTurn = 2;
  // Rows are laid out in blocks of this many: a new row costs the layout of its own block
  // and a glance at each block's cached size, never the layout of every row above it.
  // Each row gets the height it asks for at the column's width, top to bottom: rows are
  // never squeezed or stretched to fill the column.
  static constexpr int kRowsPerBlock = 16;

  using RowFor = std::function<QWidget*(int index)>;
  // Where a list stands: the rows wanted on screen and the scroll position.
  struct Place {
    int rows = 0;
    int scroll = 0;
  };

  explicit PagedRowList(QWidget* parent = nullptr, int pageSize = kPageSize);

  // Shows the first page of `count` rows, each built by `rowFor` when it is reached.
  // With `keepPlace` (a refresh of the same list) as many rows as were shown before are
  // built again, each in place of its old one over the next turns, and the scroll
  // position is kept.
  void setRows(int count, RowFor rowFor, bool keepPlace = false);
  // Shows at least `place.rows` rows (whole pages) and scrolls to `place.scroll`: a list
  // rebuilt in a new view returns to where the old one stood.
  void setRows(int count, RowFor rowFor, Place place);
  Place place() const;
  // The same list again with some rows changed (a list grown at its end, or answered
  // again): the rows on screen stay where they are, only those at `changed` are built
  // anew and rows past `count` go; at least `rows` rows are wanted on screen (whole pages),
  // the new ones built a few per turn. A list with nothing on screen, or whose refresh is
  // still being built, is set as setRows does.
  void updateRows(int count, RowFor rowFor, const QList<int>& changed, int rows);
  // The next page, when there is one ("Cargar más").
  void loadMore();

  int rowCount() const { return count_; }
  // Rows wanted on screen (the pages shown so far), and rows built of those.
  int shownRows() const { return target_; }
  int builtRows() const { return built_; }
  bool hasMore() const { return target_ < count_; }
  QPushButton* moreButton() const { return more_; }
  // The layout of the rows on screen: its margins hold around them and its spacing
  // between them (a new set of rows takes both).
  QVBoxLayout* column() const { return column_; }
  // The room kept after the last thing the list shows, its rows or "Cargar más" (16 px
  // at first): room for a floating button belongs here, not in the column's bottom
  // margin, which would open a gap between the last row and "Cargar más".
  void setEndPadding(int pixels);
  // The widget that holds the rows on screen (they sit in blocks inside it, so a search
  // of its children must not stop at direct ones); while a row is being built, the
  // block it will join (a row made with it as parent is never moved). Another list shown
  // in place of rows gets a new one: take it when a row is built, not before.
  QWidget* rowsWidget() const { return building_ ? building_ : content_; }
  // Builds every row still due now instead of over the next turns.
  void finishBuilding();
  // A list inside a form that scrolls as a whole (a check box per store): the list has no
  // scroll bar of its own and is as tall as the rows it shows and its "Cargar más", so
  // the form's one scroll bar reaches every row; it stays bounded by the page of rows.
  void growWithRows();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildSome(int rows);
  void scheduleBuild();
  void updateMore();
  // The row at `index` built again in its place, shown in the turn the old one goes; the
  // keyboard focus on the old row moves to the new one.
  void rebuildRow(int index);
  void focusRow(QWidget* row);
  // Rows from `index` on go, with the blocks they leave empty.
  void dropRowsFrom(int index);
  // Whether a refresh is still replacing the rows on screen.
  bool refreshing() const { return built_ < builtWidgets_.size(); }
  // A new, empty container of rows laid out as the one on screen.
  QWidget* newRowsWidget();
  // `rows` takes the place of the rows on screen, which are deleted.
  void showRowsWidget(QWidget* rows);
  // Deletes a container of rows that is off screen, a block per turn.
  void deleteInParts(QWidget* rows);
  void releaseRowFor();
  // The height of the rows shown and the button, when the list grows with them.
  void fitHeight();
  // The block of `rows` that takes the next row: the last one, or a new one when it is full.
  QWidget* openBlock(QWidget* rows);
  QWidget* openFirstBlock();

  int pageSize_;
  int count_ = 0;
  int target_ = 0;
  int built_ = 0;
  int generation_ = 0;
  int restoreScroll_ = -1;
  bool growsWithRows_ = false;
  bool fitQueued_ = false;
  RowFor rowFor_;
  QVBoxLayout* outer_ = nullptr;
  QSpacerItem* end_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  // The container a row joins while it is built.
  QWidget* building_ = nullptr;
  QPushButton* more_ = nullptr;
  // The rows on screen by index (none where the row function gave none): the first
  // `built_` are the current list's, any after them a refreshed list's old rows.
  QList<QPointer<QWidget>> builtWidgets_;
};

}  // namespace morvia
