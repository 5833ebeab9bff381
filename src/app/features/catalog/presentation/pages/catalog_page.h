#pragma once
// The catalogue: the organisation's local products, searched as the user types, in a
// grid or a list, filtered by a category of the loaded products and sorted in memory.
// It refreshes whenever the sync engine's products pull changes the replica and after
// the dialogs and pages it opens are closed.
#include "features/catalog/presentation/pages/catalog_view.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class ListStateView;
class CatalogNotifier;
class ProductImageSource;
class ProductsReplicaVersion;
class Scope;
class SearchTextField;
class SessionNotifier;

// The grid of product tiles; its columns and tile size follow its width. Its height
// is that of every tile, but a tile is made only when its row comes within a row of
// the part of the grid its scroll area shows: a page of results costs the UI thread the
// tiles on screen (the rows next to them a turn later), and the others as they are
// scrolled to. Tiles scrolled more than a screen away are taken back to show others. The tiles of the previous results are shown again for the new ones
// rather than made anew: a search replaces most tiles, and giving a tile other texts
// costs a fraction of making and styling one.
class CatalogGrid : public QWidget {
  Q_OBJECT
 public:
  // The tile of item `index`: `reuse` (a tile of earlier results, or null) shown again
  // for it, or a new one (with this grid as parent).
  using MakeTile = std::function<QWidget*(int index, QWidget* reuse)>;
  // Tiles of earlier results kept hidden for the next ones, at most.
  static constexpr int kMaxSpareTiles = 64;
  explicit CatalogGrid(QWidget* parent = nullptr);
  // Replaces the tiles with `count` tiles made by `make`. The first `keep` tiles already
  // made stay as they are: they show the same items (a turn of "load more" only adds
  // tiles); the others are handed to `make` again as their rows come into view.
  void setTiles(int count, MakeTile make, int keep = 0);
  // Makes the tiles of the rows shown (after a scroll or a resize) at once, and those of
  // the row above and the row below them in the next turn of the event loop.
  void revealShown();
  // Whether tiles of the rows shown or next to them are still to be made.
  bool hasTilesDue() const;
  int columns() const { return geometry_.columns; }
  int tileCount() const { return static_cast<int>(tiles_.size()); }
  // The keyboard on the tile of item `index` (made when it is not), scrolled into view.
  void focusTile(int index);
  // The tile at `index`, or null while it is not made.
  QWidget* tileAt(int index) const { return tiles_.value(index); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The arrows move the keyboard from tile to tile (Home and End to the first and the
  // last); Return opens the tile with it (the tile's own key).
  void keyPressEvent(QKeyEvent* event) override;
  // Tab from a tile leaves the grid: to the stop after (or before) its scroll area.
  bool focusNextPrevChild(bool next) override;
  // The scroll area's FocusIn by Tab hands the keyboard to a tile.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* scrollArea() const;
  // The tile the keyboard goes to when Tab reaches the grid: the one it was last on
  // while it shows, else the first one shown.
  int entryTile() const;
  void place();
  void placeTile(int index);
  // The first and last rows the scroll area shows.
  std::pair<int, int> shownRows() const;
  void makeRows(int firstRow, int lastRow);
  // Puts the tiles far from the rows shown among the spares.
  void releaseFarRows(int firstRow, int lastRow);
  bool madeRows(int firstRow, int lastRow) const;
  QList<QWidget*> tiles_;  // null until made
  // Tiles of earlier results not shown again yet, in their old order.
  QList<QWidget*> spare_;
  MakeTile make_;
  CatalogGridGeometry geometry_;
  bool marginsQueued_ = false;
  int current_ = 0;  // the tile the keyboard was last on
  QPointer<QScrollArea> watchedArea_;
};

class CatalogPage : public QWidget {
  Q_OBJECT
 public:
  // `openNew` shows the form of a new product and calls its argument once that form is
  // closed; without it the product form opens in a dialog.
  using OpenNew = std::function<void(QWidget* page, std::function<void()> closed)>;
  CatalogPage(Scope& scope, AppRouter& router, OpenNew openNew = {}, QWidget* parent = nullptr);

  SearchTextField* searchField() const { return search_; }
  ListStateView* body() const { return body_; }
  QScrollArea* scrollArea() const { return scroll_; }
  CatalogGrid* grid() const { return grid_; }
  QWidget* list() const { return list_; }
  QLabel* resultsLine() const { return results_; }
  QWidget* chipRow() const { return chips_; }
  QToolButton* viewToggle() const { return viewToggle_; }
  QToolButton* sortButton() const { return sortButton_; }
  // The text and the button of the failure or empty view on screen.
  QLabel* messageText() const;
  QPushButton* messageButton() const;

  CatalogViewMode viewMode() const { return mode_; }
  CatalogSort sort() const { return sort_; }
  std::optional<QString> selectedCategory() const { return category_; }

  void setViewMode(CatalogViewMode mode);
  void setSort(CatalogSort sort);
  // Selects the category, or clears it when it is the selected one.
  void tapCategory(const QString& id);
  void clearCategory();
  void openNewProduct();
  void openProduct(const QString& id);
  void openCategories();
  void refreshWithCurrentSearch();
  void retry();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString orgId() const;
  void render();
  void renderChips();
  void paintViewToggle();
  void afterReturn(int depth);
  void maybeLoadMore();

  Scope& scope_;
  AppRouter& router_;
  OpenNew openNew_;
  std::shared_ptr<CatalogNotifier> notifier_;
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<ProductsReplicaVersion> replica_;
  std::shared_ptr<ProductImageSource> images_;

  SearchTextField* search_ = nullptr;
  QToolButton* viewToggle_ = nullptr;
  QToolButton* sortButton_ = nullptr;
  QWidget* chips_ = nullptr;
  // The category chips on screen (in chips_) and their categories, in order.
  QList<QPushButton*> chipButtons_;
  QStringList chipIds_;
  QVBoxLayout* chipsHolder_ = nullptr;
  QLabel* results_ = nullptr;
  ListStateView* body_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  CatalogGrid* grid_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  // What the tiles or the list's cards show now, so that a render keeps those of an
  // unchanged start.
  QList<ProductEntity> shownNow_;
  std::optional<CatalogViewMode> shownAs_;
  QWidget* moreIndicator_ = nullptr;

  std::optional<QString> category_;
  CatalogSort sort_ = CatalogSort::nameAsc;
  CatalogViewMode mode_ = CatalogViewMode::grid;
  bool loadedOnce_ = false;
  QMetaObject::Connection returnWatch_;
};

}  // namespace morvia
