/*
 * Shows the lines of the active sale and turns clicks and keys into calls on the PosNotifier,
 * whose changed signal brings the result back to onState(). There the new state is compared with
 * the previous one to find a line added or increased, which gets the cursor, a flash and a scroll.
 * render() redraws from the notifier's state, the options, cursorId_ and flashId_; the last two
 * are line ids and not positions, so they stay with their line as others come and go. removeAt()
 * keeps the last removed line for undoRemove(). The weight or hours dialog at the end works apart
 * from the panel.
 */
#include "features/pos/presentation/widgets/cart_panel.h"
#include "core/utils/number_text.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/pos/domain/pos_shortcuts.h"
#include "features/pos/presentation/providers/pos_code_entry.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/pos/presentation/widgets/cart_item_row.h"
#include "features/pos/presentation/widgets/pos_icons.h"
#include "features/pos/presentation/widgets/quantity_dialogs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEasingCurve>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {

// Shows the empty cart's icon only while its page is tall enough for the icon and the
// texts under it (the selling screen's list of pending documents can take that room at
// 1024x700); squeezed, the layout would draw the texts over the icon.
class IconWhileRoom : public QObject {
 public:
  // The page is the parent, so the filter lives exactly as long as the page and its creator need
  // not keep a pointer.
  IconWhileRoom(QWidget* page, QWidget* icon) : QObject(page), page_(page), icon_(icon) {
    page->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == page_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
      const bool room = page_->height() >= roomNeeded();
      // isVisibleTo() gives the icon's own setting even while the page is hidden, as isVisible()
      // would not. Unchanged visibility is left alone to spare a new layout.
      if (room != icon_->isVisibleTo(page_)) icon_->setVisible(room);
    }
    // The event is only observed; the page still handles it.
    return false;
  }

 private:
  // The height the page needs with the icon shown: margins, widgets, fixed gaps and the spacing
  // between items. With margins of 9, spacing 6, a title of 24 and a text of 32, the seven items
  // give 18 + 72 + 12 + 24 + 4 + 32 = 162, plus 6 times 6, so 198. The stretches at both ends can
  // shrink to nothing and add only their spacing.
  int roomNeeded() const {
    const QLayout* layout = page_->layout();
    int need = layout->contentsMargins().top() + layout->contentsMargins().bottom();
    for (int i = 0; i < layout->count(); ++i) {
      QLayoutItem* item = layout->itemAt(i);
      // The icon counts with its fixed height even while hidden. Left out, the need would drop as
      // soon as it was hidden, and the next resize would bring it back without room. Its size hint
      // would not do, as the picture is smaller than the label.
      if (QWidget* w = item->widget()) need += w == icon_ ? w->height() : w->sizeHint().height();
      else if (item->spacerItem() && item->expandingDirections() == Qt::Orientations()) need += item->sizeHint().height();
    }
    // A layout can report a negative spacing when the style decides it, which must not reduce the
    // sum.
    return need + (layout->count() - 1) * std::max(0, layout->spacing());
  }

  QWidget* page_;
  QWidget* icon_;
};

QFrame* cartDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setProperty("divider", true);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  return line;
}

QLabel* cartHeaderLabel(const QString& text, int width, Qt::Alignment align, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("muted", true);
  applyTextStyle(label, AppTextStyles::sectionLabel().withColor(AppTheme::of(parent).colors.onSurfaceVariant));
  label->setAlignment(align | Qt::AlignVCenter);
  // A width of 0 leaves the label free, for the column that takes the remaining space.
  if (width > 0) label->setFixedWidth(width);
  return label;
}

}  // namespace

// ---------------------------------------------------------------- column header

CartTableHeader::CartTableHeader(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(28, 10, 28, 6);
  row->setSpacing(0);
  labels_ << cartHeaderLabel(QStringLiteral("PRODUCTO"), 0, Qt::AlignLeft, this);
  row->addWidget(labels_.last(), 1);
  row->addSpacing(8);
  labels_ << cartHeaderLabel(QStringLiteral("PRECIO"), CartItemRow::kPriceWidth, Qt::AlignRight, this);
  row->addWidget(labels_.last());
  row->addSpacing(20);
  labels_ << cartHeaderLabel(QStringLiteral("CANTIDAD"), CartItemRow::kQuantityWidth, Qt::AlignHCenter, this);
  row->addWidget(labels_.last());
  labels_ << cartHeaderLabel(QStringLiteral("TOTAL"), CartItemRow::kTotalWidth, Qt::AlignRight, this);
  row->addWidget(labels_.last());
  // Blank space over the rows' delete button, so that the "TOTAL" heading ends where the amounts
  // do.
  row->addSpacing(CartItemRow::kRemoveWidth);
}

// ---------------------------------------------------------------- panel

CartPanel::CartPanel(Scope& scope, CartPanelOptions options, QWidget* parent)
    : QWidget(parent),
      pos_(scope.read(posNotifierProvider)),
      clock_(scope.read(clockProvider)),
      options_(std::move(options)) {
  setObjectName(QStringLiteral("PosCartPanel"));
  // A plain QWidget subclass paints the background from its style sheet only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* headerRow = new QHBoxLayout;
  headerRow->setContentsMargins(20, 14, 12, 10);
  headerRow->setSpacing(8);
  title_ = new QLabel(QStringLiteral("Venta actual"), this);
  title_->setProperty("role", "headerTitle");
  applyTextStyle(title_, AppTextStyles::headerTitle().withSize(20).withWeight(800));
  count_ = new QLabel(this);
  count_->setProperty("muted", true);
  headerRow->addWidget(title_);
  headerRow->addWidget(count_, 0, Qt::AlignBaseline);
  headerRow->addStretch();
  void_ = new QPushButton(QStringLiteral("Anular venta"), this);
  void_->setProperty("variant", "text");
  void_->setFocusPolicy(Qt::NoFocus);
  void_->setCursor(Qt::PointingHandCursor);
  void_->setToolTip(QStringLiteral("Anular venta (Ctrl+Supr)"));
  markDestructive(void_);
  // The panel does not void anything itself: it passes on the item count at the moment of the
  // click and leaves the rest to its owner.
  connect(void_, &QPushButton::clicked, this, [this] {
    if (options_.onVoidSale) options_.onVoidSale(pos_->state().itemCount());
  });
  headerRow->addWidget(void_);
  column->addLayout(headerRow);
  topDivider_ = cartDivider(this);
  column->addWidget(topDivider_);

  body_ = new QStackedWidget(this);
  column->addWidget(body_, 1);

  empty_ = new QWidget(body_);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->addStretch();
  auto* emptyIcon = new QLabel(empty_);
  emptyIcon->setObjectName(QStringLiteral("PosCartEmptyIcon"));
  // Twice the 36 px corner radius in restyle(), which makes the background a circle; change both
  // together.
  emptyIcon->setFixedSize(72, 72);
  emptyIcon->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
  emptyColumn->addSpacing(12);
  auto* emptyTitle = new QLabel(QStringLiteral("Carrito vacío"), empty_);
  applyTextStyle(emptyTitle, AppTextStyles::headerTitle());
  emptyTitle->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyTitle);
  auto* emptyText = new QLabel(QStringLiteral("Escanea o busca un producto\npara comenzar."), empty_);
  emptyText->setProperty("muted", true);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyColumn->addSpacing(4);
  emptyColumn->addWidget(emptyText);
  emptyColumn->addStretch();
  new IconWhileRoom(empty_, emptyIcon);
  body_->addWidget(empty_);

  lines_ = new QWidget(body_);
  auto* linesColumn = new QVBoxLayout(lines_);
  linesColumn->setContentsMargins(0, 0, 0, 0);
  linesColumn->setSpacing(0);
  header_ = new CartTableHeader(lines_);
  linesColumn->addWidget(header_);
  scroll_ = new QScrollArea(lines_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);
  // Created without a parent because setWidget() below hands it to the scroll area, which then
  // owns it.
  rowsHost_ = new QWidget;
  rowsHost_->setObjectName(QStringLiteral("PosCartRows"));
  auto* rowsColumn = new QVBoxLayout(rowsHost_);
  rowsColumn->setContentsMargins(0, 0, 0, 8);
  rowsColumn->setSpacing(0);
  // This stretch has to stay the last item: it pushes the rows to the top, and renderRows()
  // inserts row i at position i, ahead of it.
  rowsColumn->addStretch();
  scroll_->setWidget(rowsHost_);
  linesColumn->addWidget(scroll_, 1);
  footerBox_ = new QWidget(lines_);
  auto* footerColumn = new QVBoxLayout(footerBox_);
  footerColumn->setContentsMargins(0, 0, 0, 0);
  footerColumn->setSpacing(0);
  footerColumn->addWidget(cartDivider(footerBox_));
  footer_ = new QLabel(footerBox_);
  footer_->setContentsMargins(28, 10, 28, 10);
  footerColumn->addWidget(footer_);
  linesColumn->addWidget(footerBox_);
  body_->addWidget(lines_);

  scrollAnimation_ = std::make_unique<ClockTransition>(
      this, clock_, kScrollMs,
      [this](double t) {
        // scrollTo() sets both ends before it starts the animation. From 100 to 300, a t of 0.5
        // puts the bar at 200.
        scroll_->verticalScrollBar()->setValue(scrollFrom_ +
                                               static_cast<int>(std::lround((scrollTarget_ - scrollFrom_) * t)));
      },
      QEasingCurve::OutCubic);

  // Taken before the first signal, so that lines already in the sale when the panel opens are not
  // treated as just added.
  previous_ = pos_->state();
  hasPrevious_ = true;
  connect(pos_.get(), &NotifierBase::changed, this, &CartPanel::onState);
  restyle();
  redrawOnThemeChange(this, [this] { restyle(); });
  render();
}

CartPanel::~CartPanel() { flashTimer_.cancel(); }

void CartPanel::setTableMode(bool tableMode) {
  if (options_.tableMode == tableMode) return;
  // This is only the wish for a table; render() still falls back to compact rows when the panel is
  // too narrow.
  options_.tableMode = tableMode;
  render();
}

void CartPanel::setWide(bool wide) {
  if (options_.wide == wide) return;
  options_.wide = wide;
  // The width option changes nothing but the background colour, so the rows need no new render.
  restyle();
}

void CartPanel::restyle() {
  const AppTheme theme = AppTheme::of(this);
  const QColor background = options_.wide ? theme.colors.surface : theme.colors.scaffoldBackground;
  QColor tint = theme.colors.primary;
  tint.setAlphaF(0.12);
  // The tint is written with its alpha, as HexArgb; the plain colour name would drop it and give a
  // solid circle.
  const QString sheet = QStringLiteral("#PosCartPanel, #PosCartRows { background: %1; }"
                                       "#PosCartEmptyIcon { background: %2; border-radius: 36px; }")
                            .arg(background.name(), tint.name(QColor::HexArgb));
  // Setting a sheet makes Qt style the panel and its children again, so an unchanged one is
  // skipped.
  if (styleSheet() != sheet) setStyleSheet(sheet);
  if (auto* icon = findChild<QLabel*>(QStringLiteral("PosCartEmptyIcon")))
    icon->setPixmap(posIconPixmap(PosIcon::cart, theme.colors.primary, 32));
  void_->setIcon(posIcon(PosIcon::deleteOutline, theme.colors.error, 18));
  void_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(theme.colors.error.name()));
  applyTextStyle(count_, AppTextStyles::productSub().withColor(theme.colors.onSurfaceVariant));
  applyTextStyle(footer_, AppTextStyles::productSub().withWeight(600).withColor(theme.colors.onSurfaceVariant));
}

QString CartPanel::countText(int64_t itemCount) {
  // The namespace must be spelled out, since the member of the same name hides the free function.
  return QStringLiteral("· ") + morvia::countText(itemCount, QStringLiteral("producto"), QStringLiteral("productos"));
}

QString CartPanel::footerText(int lineCount, int64_t itemCount) {
  return morvia::countText(lineCount, QStringLiteral("línea"), QStringLiteral("líneas")) + QStringLiteral(" · ") +
         morvia::countText(itemCount, QStringLiteral("unidad"), QStringLiteral("unidades"));
}

// Joins the names of the promotions that touch the line at this position, as in "2x1, Martes".
// With none it returns no label, and the row then falls back to its general word if the line still
// has a promotion discount.
std::optional<QString> CartPanel::promoLabel(const PosState& state, int index) {
  QStringList names;
  for (const AppliedPromotion& applied : state.promotions.applied) {
    const bool touches = std::any_of(applied.lines.begin(), applied.lines.end(),
                                     [index](const auto& entry) { return entry.first == index; });
    if (touches) names << applied.name;
  }
  if (names.isEmpty()) return std::nullopt;
  return names.join(QStringLiteral(", "));
}

// Finds the line to reveal after a change. With more lines than before, it is the first whose id
// is new. With the same number, it is the first whose quantity rose, compared by position: 1, 2
// becoming 1, 3 gives index 1. A lower quantity or a removed line reveals nothing.
std::optional<int> CartPanel::changedIndex(const PosState& previous, const PosState& next) {
  const qsizetype before = previous.items.size();
  const qsizetype after = next.items.size();
  if (after > before) {
    for (qsizetype i = 0; i < next.itemDriftIds.size(); ++i)
      if (!previous.itemDriftIds.contains(next.itemDriftIds[i])) return static_cast<int>(i);
    // No new id was found although the list grew, so the last line is taken as the added one.
    return static_cast<int>(after - 1);
  }
  if (after < before) return std::nullopt;
  for (qsizetype i = 0; i < after; ++i)
    if (next.items[i].quantity > previous.items[i].quantity) return static_cast<int>(i);
  return std::nullopt;
}

namespace {
// The cursor's index in a state: its line's position, else the last line; -1 when empty.
int cursorIndexIn(const PosState& state, const std::optional<QString>& cursorId) {
  if (state.items.isEmpty()) return -1;
  const int last = static_cast<int>(state.items.size() - 1);
  if (!cursorId) return last;
  const qsizetype at = state.itemDriftIds.indexOf(*cursorId);
  // The id list is not assumed to be as long as the items, so the position is capped to a line
  // that exists.
  return at < 0 ? last : std::min(static_cast<int>(at), last);
}
}  // namespace

int CartPanel::cursorIndex() const { return cursorIndexIn(pos_->state(), cursorId_); }

void CartPanel::onState() {
  const PosState& next = pos_->state();
  // A removed line belongs to its sale: once another sale is active (or none), undo
  // must not bring it into the new one.
  if (lastRemoved_ && lastRemoved_->saleId != next.activeSaleId) lastRemoved_.reset();
  if (!hasPrevious_) {
    previous_ = next;
    hasPrevious_ = true;
    render();
    return;
  }
  // A copy, because previous_ moves on in the next line while the comparisons below still need the
  // old state.
  const PosState previous = previous_;
  previous_ = next;
  if (const auto index = changedIndex(previous, next); index && *index < next.itemDriftIds.size()) {
    cursorId_ = next.itemDriftIds[*index];
    render();
    revealItem(*index);
  } else if (cursorId_ && !next.itemDriftIds.contains(*cursorId_) && !next.items.isEmpty()) {
    // The cursor's line is gone, so the cursor keeps its place. With A, B, C and the cursor on B,
    // removing B leaves it on C at index 1; with the cursor on C, removing C brings index 2 down
    // to 1, which is B.
    const int old = cursorIndexIn(previous, cursorId_);
    const int at = std::clamp(old, 0, static_cast<int>(next.itemDriftIds.size()) - 1);
    if (at >= 0 && at < next.itemDriftIds.size()) cursorId_ = next.itemDriftIds[at];
  }
  // An empty cart forgets the cursor, so the default, the last line, applies to what comes next.
  if (next.items.isEmpty()) cursorId_.reset();
  render();
}

void CartPanel::revealItem(int index) {
  const PosState& state = pos_->state();
  if (index < 0 || index >= state.itemDriftIds.size()) return;
  // Without this, the timer of an earlier flash would cut the new one short.
  flashTimer_.cancel();
  // The flash follows the id, so it stays on this line if others are removed before it ends.
  flashId_ = state.itemDriftIds[index];
  render();
  QPointer<CartPanel> self(this);
  flashTimer_ = clock_->after(kFlashMs, this, [self] {
    if (!self) return;
    self->flashId_.reset();
    self->render();
  });
  scrollTo(index, static_cast<int>(state.items.size()));
}

void CartPanel::scrollTo(int index, int count) {
  // After the rows are laid out, so that the list's extent is known.
  QTimer::singleShot(0, this, [this, index, count] {
    if (QLayout* l = rowsHost_->layout()) l->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll_, &request);  // the list's new extent, now
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int max = bar->maximum();
    // Scrolls in proportion to the line's place: with a maximum of 600 and 4 lines, index 1 goes
    // to 600 * 2 / 4 = 300 and the last line to 600. A single line goes to the top. The product is
    // taken in 64 bits so that a long list cannot overflow it.
    const int target = count >= 2 ? static_cast<int>(static_cast<int64_t>(max) * (index + 1) / count) : 0;
    scrollTarget_ = std::clamp(target, 0, std::max(0, max));
    // Starting at the bar's present value lets a new scroll take over from one still running.
    scrollFrom_ = bar->value();
    scrollAnimation_->start();
  });
}

void CartPanel::moveCursor(int step) {
  const PosState& state = pos_->state();
  if (state.items.isEmpty()) return;
  // The cursor stops at both ends and does not wrap. With no cursor set it counts from the last
  // line: of 3 lines, a step of -1 goes to index 1.
  const int index = std::clamp(cursorIndex() + step, 0, static_cast<int>(state.items.size()) - 1);
  if (index < state.itemDriftIds.size()) cursorId_ = state.itemDriftIds[index];
  render();
  scrollTo(index, static_cast<int>(state.items.size()));
}

Future<void> CartPanel::removeAt(int index) {
  const PosState& state = pos_->state();
  if (index < 0 || index >= state.items.size()) return readyFuture();
  // The line and the sale id are copied now, because after the removal the state no longer holds
  // this line and undo needs both.
  const CartItemEntity line = state.items[index];
  const std::optional<QString> saleId = state.activeSaleId;
  return thenOnUi(pos_->removeItemAt(index), this, [this, index, line, saleId] {
    // Stored only after the removal, and over any earlier one: undo goes back a single step.
    lastRemoved_ = Removed{index, line, saleId};
    // The bar of an earlier removal goes first, so that the "Deshacer" on show belongs to the line
    // just removed.
    if (SnackBar* shown = SnackBar::current(this)) shown->dismiss();
    // The bar's action may be called after the panel is gone; the guarded pointer then makes it do
    // nothing.
    QPointer<CartPanel> self(this);
    SnackBar::show(this, CartItemRow::nameOf(line) + QStringLiteral(" quitado (Ctrl+Z deshace)"),
                   SnackBarAction{QStringLiteral("Deshacer"),
                                  [self] {
                                    if (self) self->undoRemove();
                                  }},
                   clock_.get(), kUndoSnackMs);
  });
}

void CartPanel::undoRemove() {
  if (!lastRemoved_) return;
  const Removed removed = *lastRemoved_;
  // Cleared before the line is restored, so that a second Ctrl+Z or a click on the bar cannot add
  // it twice.
  lastRemoved_.reset();
  if (SnackBar* shown = SnackBar::current(this)) shown->dismiss();
  // The line goes back only into the sale it was taken from.
  if (removed.saleId != pos_->state().activeSaleId) return;
  report(pos_->restoreItem(removed.index, removed.line));
}

// For changes nobody waits on: the failure reaches the user through showFailure() instead of being
// lost with the future.
void CartPanel::report(QFuture<void> change) {
  runUnawaited(std::move(change), this, QStringLiteral("[POS] cambio del carrito falló"),
               [this](const Failure& failure) { showFailure(failure); });
}

void CartPanel::showFailure(const Failure& failure) {
  // The owner's handler replaces the panel's own error bar; the two are never shown together.
  if (options_.onFailure) {
    options_.onFailure(failure);
    return;
  }
  SnackBar::show(this, cartFailureMessage(failure).text, SnackBarKind::error, std::nullopt, clock_.get());
}

// Returns whether the key was consumed; on false the caller may use it elsewhere. While the sale
// is being submitted no key is taken, so the cart cannot be changed from here.
bool CartPanel::handleKey(const QKeyEvent& event, bool searchEmpty) {
  const PosState& state = pos_->state();
  if (state.isSubmitting) return false;
  const bool command = event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  const auto action = cartKeyActionFor(event, command, searchEmpty);
  if (!action) return false;
  // Handled before the check for an empty cart: removing the only line empties it, and that is
  // when undo must still work.
  if (*action == CartKeyAction::undo) {
    if (!lastRemoved_) return false;
    undoRemove();
    return true;
  }
  if (state.items.isEmpty()) return false;
  const int index = cursorIndex();
  // A copy, since the calls below can change the state that the reference points into.
  const CartItemEntity line = state.items[index];
  switch (*action) {
    case CartKeyAction::cursorUp: moveCursor(-1); break;
    case CartKeyAction::cursorDown: moveCursor(1); break;
    case CartKeyAction::remove: report(removeAt(index)); break;
    case CartKeyAction::voidSale:
      if (options_.onVoidSale) options_.onVoidSale(state.itemCount());
      break;
    case CartKeyAction::increment:
      // A weighed line has no unit step; the key is still consumed and does nothing.
      if (!line.weightQty) report(pos_->updateQuantity(line.itemId(), line.quantity + 1));
      break;
    case CartKeyAction::decrement:
      if (!line.weightQty) {
        // From 2 the quantity drops to 1; from 1 the line is removed through removeAt(), which
        // also offers the undo.
        if (line.quantity > 1) report(pos_->updateQuantity(line.itemId(), line.quantity - 1));
        else report(removeAt(index));
      }
      break;
    case CartKeyAction::editQuantity:
      if (line.weightQty && options_.onEditWeight) options_.onEditWeight(index);
      break;
    // Undo has already returned above and is listed only to complete the switch; swallow consumes
    // the key with no effect.
    case CartKeyAction::undo:
    case CartKeyAction::swallow: break;
  }
  return true;
}

void CartPanel::render() {
  const PosState& state = pos_->state();
  const bool hasLines = !state.items.isEmpty();
  const bool table = options_.tableMode && width() >= kTableMinWidth;
  // Kept so that resizeEvent() can tell when the width calls for the other form.
  tableForm_ = table;
  count_->setVisible(hasLines && !options_.tableMode);
  count_->setText(countText(state.itemCount()));
  void_->setVisible(hasLines);
  topDivider_->setVisible(options_.tableMode);
  body_->setCurrentWidget(hasLines ? lines_ : empty_);
  header_->setVisible(table);
  footerBox_->setVisible(table);
  footer_->setText(footerText(static_cast<int>(state.items.size()), state.itemCount()));
  renderRows();
}

// Rows are reused by position, not by line: when the first of three lines goes, the last widget is
// deleted and the other two are filled with the lines that moved up. A row widget therefore must
// not be taken as belonging to one line.
void CartPanel::renderRows() {
  const PosState& state = pos_->state();
  auto* column = static_cast<QVBoxLayout*>(rowsHost_->layout());
  while (rows_.size() > state.items.size()) delete rows_.takeLast();
  const int cursor = cursorIndex();
  for (int i = 0; i < state.items.size(); ++i) {
    const CartItemEntity& line = state.items[i];
    const QString id = i < state.itemDriftIds.size() ? state.itemDriftIds[i] : QString();
    CartItemRowData data{.line = line,
                         .flash = flashId_ && *flashId_ == id,
                         .selected = i == cursor,
                         .table = tableForm_,
                         .promoLabel = tableForm_ ? promoLabel(state, i) : std::nullopt};
    // The callbacks below hold copies and not references into the state, which the next change
    // replaces. Each render hands the row fresh ones.
    const QString itemId = line.itemId();
    const int64_t quantity = line.quantity;
    // Quantity changes name the line by its item id, while removal and weight editing go by
    // position. Only a weighed line gets an edit callback; an empty one makes the row's badge
    // plain text.
    CartItemRowActions actions{
        .onIncrement = [this, itemId, quantity] { report(pos_->updateQuantity(itemId, quantity + 1)); },
        .onDecrement = [this, itemId, quantity] { report(pos_->updateQuantity(itemId, quantity - 1)); },
        .onRemove = [this, i] { report(removeAt(i)); },
        .onEditQuantity = line.weightQty ? std::function<void()>([this, i] {
          if (options_.onEditWeight) options_.onEditWeight(i);
        })
                                         : std::function<void()>(),
        .onTap =
            [this, id] {
              // A tap moves the cursor without scrolling, as the line is already under the
              // pointer.
              cursorId_ = id;
              render();
            },
    };
    if (i < rows_.size()) {
      rows_[i]->setData(std::move(data), std::move(actions));
    } else {
      auto* row = new CartItemRow(std::move(data), std::move(actions), rowsHost_, clock_);
      column->insertWidget(i, row);
      rows_.append(row);
    }
  }
}

void CartPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Renders only when the width crosses the table limit; within one form the rows adapt by
  // themselves.
  if ((options_.tableMode && width() >= kTableMinWidth) != tableForm_) render();
}

// ---------------------------------------------------------------- weight or hours of a line

void editCartLineQuantity(QWidget* context, const std::shared_ptr<PosNotifier>& pos, int index,
                          std::function<void()> onClosed, FailureSink onFailure) {
  // Each way out calls onClosed once: immediately when the index is out of range or the line is
  // not weighed, otherwise when the dialog's future ends, even with a failure.
  const PosState& state = pos->state();
  if (index < 0 || index >= state.items.size() || !state.items[index].weightQty) {
    if (onClosed) onClosed();
    return;
  }
  // The dialog stays open while the state can change, so it works from a copy of the line.
  const CartItemEntity line = state.items[index];
  // An open dialog does not keep the notifier alive; a value entered after it is gone is dropped.
  std::weak_ptr<PosNotifier> weak = pos;
  auto update = [weak, index, context, onFailure = std::move(onFailure)](double value) {
    if (auto notifier = weak.lock())
      runUnawaited(notifier->updateWeightAt(index, value), context, QStringLiteral("[POS] cambio del carrito falló"),
                   onFailure);
  };
  // A line without a product must have a service here, as it is dereferenced unchecked.
  QFuture<bool> closed = line.product ? showWeightInputDialog(context, *line.product, update, line.weightQty)
                                      : showServiceHoursInputDialog(context, *line.service, update, line.weightQty);
  // The result is ignored because the change itself goes through update; closing by either button
  // is the same here.
  onUi(
      closed, context, [onClosed](bool) {
        if (onClosed) onClosed();
      },
      [onClosed](const Failure&) {
        if (onClosed) onClosed();
      });
}

}  // namespace morvia
