/*
 * Shows the product catalog as a grid or a list with search, sorting, category chips and loading
 * of further pages on scroll. State flows one way: user actions call the notifier or change the
 * page's mode, sort or category, and render then redraws from the notifier's state and those
 * fields. The grid creates widgets just for rows near the viewport and recycles them through a
 * spare list, so a slot in tiles_ may be null. The page hands it a tile factory, and scroll bar
 * signals make it fill the rows coming into view. The constructor builds the widgets before its
 * first render and connects the notifier before the first load.
 */
#include "features/catalog/presentation/pages/catalog_page.h"

#include "core/providers/scope.h"
#include "core/router/app_router.h"
#include "core/session/session_provider.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "domain/lookup_sources.h"
#include "features/catalog/presentation/pages/product_form_page.h"
#include "features/catalog/presentation/providers/catalog_notifier.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/products_replica_version.h"
#include "features/catalog/presentation/widgets/catalog_form_parts.h"
#include "features/catalog/presentation/widgets/product_cards.h"
#include "features/catalog/presentation/widgets/products_module_scaffold.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

namespace morvia {

namespace {

// Takes a widget out of the tree at once and deletes it once control returns to the
// event loop (it may be the one whose signal is running).
void discard(QWidget* w) {
  // Hidden before it loses its parent, since a widget without a parent is a window of its own.
  w->hide();
  w->setParent(nullptr);
  w->deleteLater();
}

// Distance in pixels from the end of the scroll range at which maybeLoadMore asks for the next
// page.
constexpr int kLoadMoreMargin = 200;
// Bottom margin of the scrolled content, below the last products and the loading ring.
constexpr int kBottomRoom = 88;

QToolButton* toolButton(const QString& name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoRaise(true);
  return b;
}

// The empty view of a category without products: a funnel struck through.
QPixmap filterOffIcon(const AppTheme& theme, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QStringLiteral("<path d='M4 5h16l-6 7.5V19l-4-2v-4.5z' stroke='C' fill='none' "
                                       "stroke-linejoin='round'/><path d='M3 3l18 18' stroke='C'/>"),
                        theme.colors.onSurfaceVariant, size, devicePixelRatio);
}

}  // namespace

// ---- grid

CatalogGrid::CatalogGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CatalogGrid"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The height depends on how many columns fit the width, so the layout has to ask heightForWidth.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void CatalogGrid::setTiles(int count, MakeTile make, int keep) {
  // keep is the number of leading tiles whose items are unchanged. It is clamped to both the old
  // and the new size, so the fill below starts inside the list.
  keep = std::clamp(keep, 0, std::min(count, static_cast<int>(tiles_.size())));
  // The tiles of the old items wait to show new ones, the nearest to the top first.
  QList<QWidget*> spare;
  for (int i = keep; i < tiles_.size(); ++i)
    if (tiles_[i]) spare.append(tiles_[i]);
  spare.append(spare_);
  spare_ = std::move(spare);
  tiles_.resize(count);
  // The new slots start empty. place() then makes tiles for the rows on screen, taking from spare_
  // first, which is why the spares are trimmed and hidden after it and not before: a tile reused
  // at once is never hidden in between.
  std::fill(tiles_.begin() + keep, tiles_.end(), nullptr);
  make_ = std::move(make);
  place();
  // Those not shown again this turn wait hidden; past a screenful or two they go.
  while (spare_.size() > kMaxSpareTiles) discard(spare_.takeLast());
  for (QWidget* tile : std::as_const(spare_)) tile->hide();
  updateGeometry();
}

int CatalogGrid::heightForWidth(int width) const {
  const auto g = catalogGridGeometry(width);
  // Rows are rounded up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows, and no tiles give 0.
  // Empty slots count too, so the scroll range covers tiles not made yet. The geometry is worked
  // out for the width asked about, not taken from geometry_, which belongs to the current width.
  return g.heightFor((static_cast<int>(tiles_.size()) + g.columns - 1) / g.columns);
}

QSize CatalogGrid::sizeHint() const { return {600, heightForWidth(600)}; }

void CatalogGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void CatalogGrid::place() {
  // geometry_ is renewed first, because placing the tiles and finding the shown rows both read it.
  geometry_ = catalogGridGeometry(width());
  for (int i = 0; i < tiles_.size(); ++i)
    if (tiles_[i]) placeTile(i);
  revealShown();
}

void CatalogGrid::placeTile(int i) {
  const QRect at = geometry_.tileRect(i);
  auto* tile = tiles_[i];
  // A product card is given its size through its own setter; other tiles simply get a fixed size.
  if (auto* card = qobject_cast<ProductGridCard*>(tile))
    card->setTileSize(at.width(), at.height());
  else
    tile->setFixedSize(at.size());
  tile->move(at.topLeft());
}

std::pair<int, int> CatalogGrid::shownRows() const {
  // The shown part in the grid's own coordinates: the viewport of the scroll area it is
  // in, or all of it outside one.
  int top = 0;
  int bottom = heightForWidth(width());
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      // Negative when the viewport starts above the grid; the rows are clamped to 0 below.
      top = mapFrom(area->viewport(), QPoint(0, 0)).y();
      bottom = top + area->viewport()->height();
      break;
    }
  }
  const double rowStep = geometry_.tileHeight + CatalogGridGeometry::kSpacing;
  // Both row numbers are inclusive, and the last may lie past the final row, so callers bound it
  // by the tile count. With a row step of 300 and a viewport from 450 to 1050, the rows are 1 to
  // 3.
  return {std::max(0, static_cast<int>(top / rowStep)), std::max(0, static_cast<int>(bottom / rowStep))};
}

void CatalogGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The scroll area around the grid is its one Tab stop: the tiles are reached from it by
  // Tab and moved between by the arrows.
  if (QScrollArea* area = scrollArea(); area && area != watchedArea_) {
    // The filter is installed once for an area, however often the grid is hidden and shown again.
    watchedArea_ = area;
    area->installEventFilter(this);
  }
  if (watchedArea_) watchedArea_->setProperty(kHandsKeyboardIn, true);
  // A grid filled while hidden has made no tiles, so its first ones are made here.
  revealShown();
}

void CatalogGrid::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The list shown instead: the scroll area is a stop only while it scrolls.
  if (watchedArea_) watchedArea_->setProperty(kHandsKeyboardIn, false);
}

QScrollArea* CatalogGrid::scrollArea() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
  return nullptr;
}

// Picks the tile that takes the focus when the keyboard enters the grid: the last one focused by
// key if its row is on screen, otherwise the first tile of the first shown row. With 3 columns,
// current_ at 4 and rows 3 to 5 shown, that is tile 9. An empty grid gives -1.
int CatalogGrid::entryTile() const {
  if (tiles_.isEmpty()) return -1;
  const auto [first, last] = shownRows();
  const int columns = std::max(1, geometry_.columns);
  const int row = current_ / columns;
  if (current_ < tiles_.size() && row >= first && row <= last) return current_;
  return std::min(static_cast<int>(tiles_.size()) - 1, first * columns);
}

void CatalogGrid::focusTile(int index) {
  if (tiles_.isEmpty() || !make_) return;
  index = std::clamp(index, 0, static_cast<int>(tiles_.size()) - 1);
  const int columns = std::max(1, geometry_.columns);
  // The target may be a slot never filled or one released by scrolling, so its row is made before
  // it is focused.
  if (!tiles_[index]) makeRows(index / columns, index / columns);
  QWidget* tile = tiles_[index];
  if (!tile) return;
  current_ = index;
  // By a key: the kit scrolls it into view and its ring shows.
  tile->setFocus(Qt::TabFocusReason);
}

void CatalogGrid::keyPressEvent(QKeyEvent* event) {
  QWidget* focused = QApplication::focusWidget();
  // Slots not made yet are null, so without the test for a null focus widget the search would
  // match one of them.
  const int at = focused ? static_cast<int>(tiles_.indexOf(focused)) : -1;
  // Keypad arrows carry KeypadModifier and are let through; with another modifier the key is left
  // to the base class.
  if (at < 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int columns = std::max(1, geometry_.columns);
  const int last = static_cast<int>(tiles_.size()) - 1;
  int to = at;
  switch (event->key()) {
    // Left and Right run on across row ends: with 3 columns, Left from tile 3 goes to tile 2.
    case Qt::Key_Left: to = at - 1; break;
    case Qt::Key_Right: to = at + 1; break;
    case Qt::Key_Up: to = at - columns; break;
    // Down from a row above a shorter last row goes to the last tile.
    case Qt::Key_Down: to = at / columns < last / columns ? std::min(last, at + columns) : at; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    default: QWidget::keyPressEvent(event); return;
  }
  // A step off the grid moves nothing, such as Up from the first row, where the index turns
  // negative. The key is still accepted, so it does not pass on to the scroll area and scroll it.
  if (to >= 0 && to <= last && to != at) focusTile(to);
  event->accept();
}

// Takes Tab and Shift+Tab out of the grid in one step. The search starts at the scroll area and
// skips what is inside it, because the area is itself a stop: Shift+Tab landing on it would be
// sent straight back to a tile by eventFilter.
bool CatalogGrid::focusNextPrevChild(bool next) {
  QWidget* focused = QApplication::focusWidget();
  QScrollArea* area = scrollArea();
  if (!area || !focused || !isAncestorOf(focused)) return QWidget::focusNextPrevChild(next);
  for (QWidget* w = next ? area->nextInFocusChain() : area->previousInFocusChain(); w && w != area;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (area->isAncestorOf(w) || w->window() != window() || w->isWindow()) continue;
    // The same conditions a normal Tab stop has to meet; a widget with a focus proxy is passed
    // over, as its focus would go elsewhere.
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return QWidget::focusNextPrevChild(next);
}

// Passes keyboard focus from the scroll area on to a tile. A mouse click has another focus reason
// and leaves the focus on the area.
bool CatalogGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedArea_ && event->type() == QEvent::FocusIn && isVisible() && !tiles_.isEmpty()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
      QMetaObject::invokeMethod(
          this,
          [this] {
            // Queued so that the area's own focus change finishes first. Focus or visibility may
            // have changed by the time this runs, so both are tested again.
            if (watchedArea_ && watchedArea_->hasFocus() && isVisible()) focusTile(entryTile());
          },
          Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void CatalogGrid::revealShown() {
  // A hidden grid (its page's first answer comes before the page is on screen) has no
  // width or shown rows of its own yet: its tiles are made when it shows.
  if (!make_ || tiles_.isEmpty() || !isVisible()) return;
  // The rows on screen now; the row above them and the row below in a turn of their own,
  // so that a page of results costs its turn only the tiles a user sees.
  const auto [first, last] = shownRows();
  // Released before new rows are made, so the tiles just freed can serve the rows coming into
  // view.
  releaseFarRows(first, last);
  makeRows(first, last);
  // marginsQueued_ keeps one such turn pending at a time, although fast scrolling calls this many
  // times.
  if (!marginsQueued_ && !madeRows(std::max(0, first - 1), last + 1)) {
    marginsQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          marginsQueued_ = false;
          if (!make_ || tiles_.isEmpty() || !isVisible()) return;
          // Read again, since the view may have scrolled after the turn was queued.
          const auto [first, last] = shownRows();
          makeRows(std::max(0, first - 1), last + 1);
        },
        Qt::QueuedConnection);
  }
}

void CatalogGrid::releaseFarRows(int firstRow, int lastRow) {
  // Tiles more than a screen away from the rows shown go back to the spares, to show
  // the products scrolled to next: a grid scrolled through many pages holds a few
  // screens of tiles, so leaving the page, or a turn of "load more", does not cost a tile
  // for every product passed. The tile with the keyboard stays.
  const int span = lastRow - firstRow + 1;
  // The kept range is the shown rows plus as many rows above and below. With 3 columns and rows 10
  // to 13 shown, span is 4 and tiles 18 to 53 stay.
  const int from = std::max(0, firstRow - span) * geometry_.columns;
  const int to = (lastRow + span + 1) * geometry_.columns;
  QWidget* focused = QApplication::focusWidget();
  for (int i = 0; i < tiles_.size(); ++i) {
    QWidget* tile = tiles_[i];
    if (!tile || (i >= from && i < to)) continue;
    if (focused && (tile == focused || tile->isAncestorOf(focused))) continue;
    // The slot is emptied but not removed, so indexes and height stay the same and makeRows can
    // fill it again.
    tiles_[i] = nullptr;
    tile->hide();
    spare_.append(tile);
  }
  while (spare_.size() > kMaxSpareTiles) discard(spare_.takeLast());
}

// True when no slot in these rows is empty. Rows past the end count as made, so callers may ask
// for one row below the last.
bool CatalogGrid::madeRows(int firstRow, int lastRow) const {
  const int end = std::min(static_cast<int>(tiles_.size()), (lastRow + 1) * geometry_.columns);
  for (int i = firstRow * geometry_.columns; i < end; ++i)
    if (!tiles_[i]) return false;
  return true;
}

// Tests the rows that revealShown fills, margins included, but does not ask whether the grid is
// visible: a hidden grid with items still to be made can answer true.
bool CatalogGrid::hasTilesDue() const {
  if (!make_ || tiles_.isEmpty()) return false;
  const auto [first, last] = shownRows();
  return !madeRows(std::max(0, first - 1), last + 1);
}

// Fills the empty slots of these inclusive rows. firstRow must not be negative, while lastRow may
// lie past the end.
void CatalogGrid::makeRows(int firstRow, int lastRow) {
  const int end = std::min(static_cast<int>(tiles_.size()), (lastRow + 1) * geometry_.columns);
  for (int i = firstRow * geometry_.columns; i < end; ++i) {
    if (tiles_[i]) continue;
    QWidget* reuse = spare_.isEmpty() ? nullptr : spare_.takeFirst();
    // The factory may return the spare with a new product in it or a widget of its own. A spare it
    // did not use has already left spare_, so it is discarded here.
    QWidget* tile = make_(i, reuse);
    if (reuse && tile != reuse) discard(reuse);
    if (tile->parentWidget() != this) tile->setParent(this);
    // No Tab stop of its own: the grid is one stop, its tiles walked by the arrows.
    tile->setFocusPolicy(Qt::NoFocus);
    tiles_[i] = tile;
    placeTile(i);
    // Shown after it has its parent, size and place, so it does not appear elsewhere first.
    tile->show();
  }
}

// ---- page

CatalogPage::CatalogPage(Scope& scope, AppRouter& router, OpenNew openNew, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      router_(router),
      openNew_(std::move(openNew)),
      notifier_(scope.read(catalogNotifierProvider)),
      session_(scope.read(sessionProvider)),
      replica_(scope.read(productsReplicaVersionProvider)),
      images_(scope.read(productImageSourceProvider)) {
  // The order in this constructor matters: setViewMode and setSort near its end call render, which
  // uses the widgets built above them.
  setObjectName(QStringLiteral("CatalogPage"));
  holdsKeyboardWithoutStop(this);
  const auto mutedTone = [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; };

  auto* bodyHost = new QWidget;
  auto* column = new QVBoxLayout(bodyHost);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(0);

  // search, view toggle and sort
  auto* top = new QHBoxLayout;
  top->setContentsMargins(16, 0, 16, 0);
  top->setSpacing(8);
  search_ = new SearchTextField(QStringLiteral("Buscar por nombre, SKU o código de barras…"), false, bodyHost);
  search_->setObjectName(QStringLiteral("CatalogSearch"));
  // Search text goes straight to the notifier; the page redraws when the notifier reports a
  // change.
  connect(search_, &SearchTextField::changed, this, [this](const QString& text) { notifier_->search(orgId(), text); });
  top->addWidget(search_, 1);
  viewToggle_ = toolButton(QStringLiteral("ViewToggle"), bodyHost);
  connect(viewToggle_, &QToolButton::clicked, this, [this] {
    setViewMode(mode_ == CatalogViewMode::grid ? CatalogViewMode::list : CatalogViewMode::grid);
  });
  redrawOnThemeChange(viewToggle_, [this] { paintViewToggle(); });
  top->addWidget(viewToggle_);
  sortButton_ = toolButton(QStringLiteral("SortButton"), bodyHost);
  sortButton_->setToolTip(QStringLiteral("Ordenar"));
  sortButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  sortButton_->setPopupMode(QToolButton::InstantPopup);
  sortButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  auto* menu = new QMenu(sortButton_);
  for (auto s : {CatalogSort::nameAsc, CatalogSort::priceAsc, CatalogSort::priceDesc}) {
    auto* action = menu->addAction(catalogSortLabel(s));
    action->setCheckable(true);
    // setSort compares this number with the chosen sort to move the check mark.
    action->setData(static_cast<int>(s));
    // Choosing the entry already checked would uncheck it, but setSort sets the marks again.
    connect(action, &QAction::triggered, this, [this, s] { setSort(s); });
  }
  sortButton_->setMenu(menu);
  top->addWidget(sortButton_);
  column->addLayout(top);

  // chips and results line
  auto* chipsHost = new QWidget(bodyHost);
  // Left empty here; renderChips fills it once products are loaded.
  chipsHolder_ = new QVBoxLayout(chipsHost);
  chipsHolder_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(chipsHost);
  results_ = new QLabel(bodyHost);
  results_->setObjectName(QStringLiteral("ResultsLine"));
  applyTextStyle(results_, AppTextStyles::productSub());
  setThemedTextColor(results_, mutedTone);
  results_->setContentsMargins(16, 0, 16, 8);
  column->addWidget(results_);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("CatalogContent"));
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 0, 0, kBottomRoom);
  contentColumn->setSpacing(0);
  // Grid and list share one scrolled column, and render shows one of them at a time.
  grid_ = new CatalogGrid(content);
  contentColumn->addWidget(grid_);
  list_ = new QWidget(content);
  list_->setObjectName(QStringLiteral("CatalogList"));
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(16, 8, 16, 0);
  listColumn_->setSpacing(8);
  contentColumn->addWidget(list_);
  moreIndicator_ = new BusyIndicator(24, 3, content);
  moreIndicator_->setObjectName(QStringLiteral("LoadingMore"));
  contentColumn->addWidget(moreIndicator_, 0, Qt::AlignHCenter);
  // Takes up spare height, so a few products stay at the top.
  contentColumn->addStretch(1);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("CatalogScroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidget(content);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &CatalogPage::maybeLoadMore);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, grid_, &CatalogGrid::revealShown);
  // The range changes when the content grows or the viewport is resized, which can bring rows into
  // view without a scroll.
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, grid_, &CatalogGrid::revealShown);
  // The kit's list states around the products: the ring of the first load, a failure
  // with "Reintentar", and the empty views with their own way out.
  body_ = new ListStateView(scroll_, QString(), [this] { retry(); }, bodyHost);
  column->addWidget(body_, 1);

  // One action feeds both the button in the app bar and the floating one, so both open the same
  // form.
  const ListPrimaryAction primary{QStringLiteral("Nuevo producto"), [this] { openNewProduct(); }};
  auto* frame = new ProductsModuleScaffold(
      router, ProductsTab::productos, new DesktopConstrained(bodyHost),
      QList<QWidget*>{refreshAction(this, [this] { refreshWithCurrentSearch(); })} + primary.appBarActions(this), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  primary.fab(this)->setObjectName(QStringLiteral("NewProductFab"));

  auto* find = new QShortcut(QKeySequence::Find, this);
  // Works while the focus is in the page or one of its children; showEvent puts it on the page at
  // first so that the shortcut answers before a click.
  find->setContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, this, [this] {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
  });

  connect(notifier_.get(), &NotifierBase::changed, this, &CatalogPage::render);
  // A change reported by the replica version triggers a fresh request, which comes back through
  // render.
  connect(replica_.get(), &NotifierBase::changed, this, &CatalogPage::refreshWithCurrentSearch);
  setViewMode(CatalogViewMode::grid);
  setSort(CatalogSort::nameAsc);
  // Comes after the connections above, so a state change it causes reaches render.
  notifier_->load(orgId());
}

// Read from the session at each request instead of being stored, so a later session is picked up.
// Without a session it is a null string.
QString CatalogPage::orgId() const {
  const auto s = session_->session();
  return s ? s->orgId : QString();
}

void CatalogPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Guards the focus, not the loading, which starts in the constructor. On later shows the focus
  // stays where it is.
  if (!loadedOnce_) {
    loadedOnce_ = true;
    setFocus(Qt::OtherFocusReason);
  }
}

void CatalogPage::setViewMode(CatalogViewMode mode) {
  mode_ = mode;
  paintViewToggle();
  render();
}

// The icon and tooltip stand for the view a click leads to, not the one on screen: in grid mode
// the button shows list lines.
void CatalogPage::paintViewToggle() {
  const QColor c = AppTheme::of(viewToggle_).colors.onSurfaceVariant;
  if (mode_ == CatalogViewMode::grid) {
    viewToggle_->setToolTip(QStringLiteral("Vista de lista"));
    viewToggle_->setIcon(QIcon(lineIconPixmap(
        QStringLiteral("<path d='M8 6h13M8 12h13M8 18h13M3 6h.01M3 12h.01M3 18h.01' stroke='C' fill='none' "
                       "stroke-linecap='round'/>"),
        c, 22, devicePixelRatioF())));
  } else {
    viewToggle_->setToolTip(QStringLiteral("Vista de cuadrícula"));
    viewToggle_->setIcon(QIcon(lineIconPixmap(
        QStringLiteral("<rect x='3' y='3' width='7' height='7' stroke='C' fill='none'/><rect x='14' y='3' width='7' "
                       "height='7' stroke='C' fill='none'/><rect x='3' y='14' width='7' height='7' stroke='C' "
                       "fill='none'/><rect x='14' y='14' width='7' height='7' stroke='C' fill='none'/>"),
        c, 22, devicePixelRatioF())));
  }
}

// Sorts the products already loaded; no request is sent. A later page is merged into the same
// order when render runs again.
void CatalogPage::setSort(CatalogSort sort) {
  sort_ = sort;
  sortButton_->setText(QStringLiteral("⇅ ") + catalogSortLabel(sort) + QStringLiteral(" ▾"));
  for (auto* action : sortButton_->menu()->actions()) action->setChecked(action->data().toInt() == static_cast<int>(sort));
  render();
}

// A second tap on the selected chip clears the filter. The filter covers the loaded products and
// sends no request.
void CatalogPage::tapCategory(const QString& id) {
  if (category_ == id)
    category_.reset();
  else
    category_ = id;
  render();
}

void CatalogPage::clearCategory() {
  category_.reset();
  render();
}

void CatalogPage::refreshWithCurrentSearch() { notifier_->refresh(orgId()); }

void CatalogPage::retry() { notifier_->load(orgId()); }

// Refreshes once the router is back at the depth it had before a push. With depth 2 and a page
// pushed to 3, going deeper does nothing, and the first change at 2 or less refreshes. A watch
// still pending is dropped first, so returning refreshes one time.
void CatalogPage::afterReturn(int depth) {
  disconnect(returnWatch_);
  returnWatch_ = connect(&router_, &NotifierBase::changed, this, [this, depth] {
    if (static_cast<int>(router_.state().stack.size()) > depth) return;
    disconnect(returnWatch_);
    refreshWithCurrentSearch();
  });
}

void CatalogPage::openNewProduct() {
  // The callback may run after this page is gone; the guarded pointer is then null and nothing
  // happens.
  QPointer<CatalogPage> self(this);
  const auto closed = [self] {
    if (self) self->refreshWithCurrentSearch();
  };
  // An opener given to the constructor takes the place of the built-in dialog. Both get the same
  // callback.
  if (openNew_)
    openNew_(this, closed);
  else
    openProductFormDialog(scope_, this, closed);
}

void CatalogPage::openProduct(const QString& id) {
  // Read before the push. Taken afterwards it would include the new page, and the watch would fire
  // while that page is still open.
  const int depth = static_cast<int>(router_.state().stack.size());
  router_.push(QStringLiteral("/catalog/") + id);
  afterReturn(depth);
}

void CatalogPage::openCategories() {
  const int depth = static_cast<int>(router_.state().stack.size());
  router_.push(QStringLiteral("/categories"));
  afterReturn(depth);
}

// Follows what the body shows: the failure text during a failure, the label of the empty view
// otherwise. messageButton picks its button the same way.
QLabel* CatalogPage::messageText() const {
  return body_->shown() == ListStateView::Shown::failure ? body_->failureText() : body_->emptyLabel();
}

QPushButton* CatalogPage::messageButton() const {
  return body_->shown() == ListStateView::Shown::failure ? body_->retryButton() : body_->emptyAction();
}

void CatalogPage::renderChips() {
  const auto* loaded = std::get_if<CatalogLoaded>(&notifier_->state());
  const QList<CatalogChip> shown = loaded ? catalogChips(loaded->products) : QList<CatalogChip>();
  QStringList ids;
  for (const auto& chip : shown) ids << chip.categoryId;
  // The same categories (a turn of "load more", a search within them): the chips take
  // their new counts and selection in place; building the row anew cost each turn more
  // than its tiles.
  if (chips_ && loaded && ids == chipIds_) {
    // chipButtons_, chipIds_ and shown run in parallel, so equal ids let the index join them. A
    // tap on a chip ends here too, which keeps the button whose signal is running. setChecked does
    // not emit clicked, so tapCategory is not called again.
    for (qsizetype i = 0; i < shown.size(); ++i) {
      chipButtons_[i]->setText(shown[i].label);
      chipButtons_[i]->setChecked(category_ == shown[i].categoryId);
    }
    return;
  }
  clearLayout(chipsHolder_);
  // The pointers and ids are dropped together with the row they describe; a null chips_ makes the
  // next loaded state build it anew.
  chips_ = nullptr;
  chipIds_.clear();
  chipButtons_.clear();
  if (!loaded) return;
  QList<QWidget*> chips;
  for (const auto& chip : shown) {
    auto* b = makeFilterChip(chip.label, category_ == chip.categoryId);
    b->setObjectName(QStringLiteral("CategoryChip"));
    b->setProperty("categoryId", chip.categoryId);
    // Copied for the handler, which outlives the local list of chips.
    const QString id = chip.categoryId;
    connect(b, &QPushButton::clicked, this, [this, id] { tapCategory(id); });
    chips << b;
    chipButtons_ << b;
  }
  chipIds_ = ids;
  // The row is still built without categories, because the button to manage them sits in it.
  if (chips.isEmpty()) {
    auto* none = new QLabel(QStringLiteral("Sin categorías"));
    none->setObjectName(QStringLiteral("NoCategories"));
    applyTextStyle(none, AppTextStyles::productSub());
    chips << none;
  }
  auto* manage = new QToolButton;
  manage->setObjectName(QStringLiteral("ManageCategories"));
  manage->setToolTip(QStringLiteral("Gestionar categorías"));
  manage->setAutoRaise(true);
  manage->setCursor(Qt::PointingHandCursor);
  const auto paintManage = [this, manage] {
    manage->setIcon(QIcon(lineIconPixmap(
        QStringLiteral("<path d='M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z' stroke='C' "
                       "fill='none' stroke-linejoin='round'/>"),
        AppTheme::of(manage).colors.onSurfaceVariant, 22, devicePixelRatioF())));
  };
  paintManage();
  redrawOnThemeChange(manage, paintManage);
  connect(manage, &QToolButton::clicked, this, &CatalogPage::openCategories);
  chips_ = new FilterChipBar(chips, manage);
  chips_->setObjectName(QStringLiteral("CategoryChips"));
  chipsHolder_->addWidget(chips_);
}

void CatalogPage::render() {
  // Turns the state into one of five views: loading, failure, no products, none in the chosen
  // category, or the products. The four early returns leave the tiles and shownNow_ as they are,
  // so the two still match at the next comparison.
  const auto& state = notifier_->state();
  renderChips();
  const auto* loaded = std::get_if<CatalogLoaded>(&state);
  results_->setVisible(loaded != nullptr);
  if (std::holds_alternative<CatalogLoading>(state)) {
    body_->showLoading();
    return;
  }
  if (const auto* failure = std::get_if<CatalogFailure>(&state)) {
    body_->showFailure(
        ListStateMessage{stateIcon(iconPixmap, AppIcon::warning, StateIconTone::error), {}, failure->message, {}, {}, {}});
    return;
  }
  // Loading and failure have returned by now, so loaded is used from here on.
  const QList<ProductEntity> shown = catalogShown(loaded->products, category_, sort_);
  results_->setText(catalogResultsLine(loaded->products, loaded->total, category_, static_cast<int>(shown.size())));
  if (loaded->products.isEmpty()) {
    if (!loaded->search.isEmpty())
      body_->showEmpty(ListStateMessage{stateIcon(iconPixmap, AppIcon::search), {},
                                        QStringLiteral("Sin resultados para esta búsqueda."), {},
                                        QStringLiteral("Limpiar búsqueda"), [this] { search_->clearSearch(); }});
    else
      body_->showEmpty(ListStateMessage{stateIcon(iconPixmap, AppIcon::inventory), {},
                                        QStringLiteral("Aún no hay productos.\nCrea el primero."), {}, {}, {}});
    return;
  }
  // The filter outlives a search or refresh, so the chosen category may have neither products nor
  // a chip left to untap. The button here is then the way to clear it.
  if (shown.isEmpty()) {
    body_->showEmpty(ListStateMessage{filterOffIcon, {}, QStringLiteral("Sin productos en esta categoría."), {},
                                      QStringLiteral("Quitar filtro"), [this] { clearCategory(); }});
    return;
  }

  // No painting happens inside this turn, so the content's updates are left on: turning
  // them back on asks every widget under it for a repaint, a cost that grew with each
  // page of tiles loaded.
  const int keepScroll = scroll_->verticalScrollBar()->value();
  const bool grid = mode_ == CatalogViewMode::grid;
  // The tiles or cards of the unchanged start are kept: a turn of "load more" only adds.
  qsizetype same = 0;
  if (shownAs_ == mode_)
    while (same < shown.size() && same < shownNow_.size() && shown[same] == shownNow_[same]) ++same;
  shownNow_ = shown;
  shownAs_ = mode_;
  const auto tapOf = [this](const ProductEntity& p) { return [this, id = p.id] { openProduct(id); }; };
  const auto pathOf = [](const ProductEntity& p) {
    return p.category ? std::optional<QString>(p.category->path) : std::nullopt;
  };
  if (grid) {
    clearLayout(listColumn_);
    grid_->setTiles(
        static_cast<int>(shown.size()),
        [this, shown, tapOf, pathOf](int i, QWidget* reuse) -> QWidget* {
          const ProductEntity& p = shown.at(i);
          // The cast also gives null when there was no spare, and a new card is made.
          if (auto* card = qobject_cast<ProductGridCard*>(reuse)) {
            card->showProduct(p, pathOf(p), tapOf(p));
            return card;
          }
          return new ProductGridCard(p, pathOf(p), tapOf(p), images_, grid_);
        },
        static_cast<int>(same));
  } else {
    // Empties the grid, but some of its tiles stay hidden as spares for a switch back.
    grid_->setTiles(0, {});
    // Removed from the end until the unchanged start is left: 30 cards with same at 20 lose 10.
    // takeAt hands over the layout item, so it is deleted apart from its widget.
    while (listColumn_->count() > same) {
      QLayoutItem* item = listColumn_->takeAt(listColumn_->count() - 1);
      if (QWidget* w = item->widget()) discard(w);
      delete item;
    }
    // Unlike the grid, the list makes a card for each added product at once.
    for (qsizetype i = listColumn_->count(); i < shown.size(); ++i) {
      const ProductEntity& p = shown.at(i);
      listColumn_->addWidget(new CatalogProductCard(p, pathOf(p), tapOf(p), images_, list_));
    }
  }
  // When the view switches to the grid, this triggers its showEvent, which makes the tiles that
  // setTiles could not make while hidden.
  grid_->setVisible(grid);
  list_->setVisible(!grid);
  moreIndicator_->setVisible(loaded->loadingMore);
  body_->showLoaded();
  scroll_->verticalScrollBar()->setValue(keepScroll);
}

void CatalogPage::maybeLoadMore() {
  auto* bar = scroll_->verticalScrollBar();
  // With a maximum of 1000, loading starts at a position of 800.
  if (bar->value() < bar->maximum() - kLoadMoreMargin) return;
  const auto* loaded = std::get_if<CatalogLoaded>(&notifier_->state());
  // A request already running or a finished list stops further ones, although this is called for
  // every scroll step.
  if (loaded && loaded->hasMore && !loaded->loadingMore) notifier_->loadMore(orgId());
}

}  // namespace morvia
