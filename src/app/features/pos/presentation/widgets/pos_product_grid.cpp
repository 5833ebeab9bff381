/*
 * Builds the buttons that offer products and categories on the selling screen and passes a clicked
 * one to the callback its container was given. Setting a list deletes the old buttons and makes
 * new ones, each holding its own copy of the data, so a changed cart count or selection shows once
 * the caller sets the list again. The grid places its tiles itself from the figures of
 * posGridMetrics(), while the category bar and the strip leave placing to a box layout inside a
 * sideways scroll area. A tile is painted in layers: tint, image, then a face with the texts.
 */
#include "features/pos/presentation/widgets/pos_product_grid.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/drop_shadow.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/product_image.h"
#include "database/daos/products_dao.h"
#include "features/pos/presentation/widgets/pos_icons.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {

// posGridMetrics() and relayout() both compute with the margin and the gap, so the column count
// and the placed tiles agree. The target width of 190 only picks the number of columns; the tiles
// then share the whole width.
constexpr int kGridMargin = 24;
constexpr int kGridGap = 16;
constexpr double kGridTileWidth = 190;
constexpr double kGridMinTileHeight = 150;
constexpr qreal kTileRadius = 24;
constexpr int kTilePad = 14;
constexpr int kTileSlot = 44;

// Wraps `row` in a scroll area, which takes ownership of it. The row grows to the viewport when
// its buttons need less room and scrolls when they need more. Hiding the bars leaves their range
// and value working, which scrollSideways() relies on.
QScrollArea* horizontalStrip(QWidget* parent, QWidget* row) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidget(row);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  // The child selectors reach the scroll area and the row inside its viewport but stop there, so
  // the buttons in the row are not styled by this rule.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  return scroll;
}

// What lies over a tile's picture or tint: the gradient, the texts, the badge or pin and
// the in-cart border. Clicks go through to the tile.
class TileFace : public QWidget {
 public:
  explicit TileFace(ProductCard* card) : QWidget(card), card_(card) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme theme = AppTheme::of(this);
    const ProductEntity& product = card_->product();
    const bool picture = card_->hasPicture();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
    if (picture) {
      // The shade is clear down to 30 % of the height and darkens to 80 % black (204 of 255) at
      // the bottom, so the white texts stay readable on a bright picture. On a tile 200 high it
      // starts at 60.
      QLinearGradient shade(0, 0, 0, height());
      shade.setColorAt(0.3, QColor(0, 0, 0, 0));
      shade.setColorAt(1.0, QColor(0, 0, 0, 204));
      p.fillPath(shape, shade);
    }
    // The hover state is asked of the card, because this widget is transparent to the mouse and is
    // never under it itself.
    if (card_->underMouse()) p.fillPath(shape, theme.colors.hoverOverlay);

    // Name (two lines at most) and price at the bottom.
    const int textWidth = width() - 2 * kTilePad;
    const QFont nameFont = AppTextStyles::productTileName().font();
    const QFont priceFont = AppTextStyles::productTilePrice().font();
    const QString name = elideLines(product.name, nameFont, textWidth, 2);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics priceMetrics(priceFont);
    // The elided name carries its line breaks, so counting them gives the lines to make room for:
    // one break means two lines.
    const int nameHeight = nameMetrics.lineSpacing() * static_cast<int>(name.count(QLatin1Char('\n')) + 1);
    // The texts are stacked from the bottom up, so a one-line name sits right above the price
    // instead of leaving a gap. With a height of 150 and a price line of 16, the price starts at
    // 150 - 14 - 16 = 120 and the name ends at 118.
    const int priceTop = height() - kTilePad - priceMetrics.height();
    QColor price = picture ? QColor(255, 255, 255, 217) : theme.colors.onSurfaceVariant;
    p.setFont(nameFont);
    p.setPen(picture ? QColor(Qt::white) : theme.colors.onSurface);
    p.drawText(QRect(kTilePad, priceTop - 2 - nameHeight, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignBottom, name);
    p.setFont(priceFont);
    p.setPen(price);
    p.drawText(QRect(kTilePad, priceTop, textWidth, priceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               priceMetrics.elidedText(ProductCard::priceText(product), Qt::ElideRight, textWidth));

    // Top right: the count in the cart, else the pin of a pinned product.
    if (card_->showsBadge()) {
      const QFont badgeFont = AppTextStyles::productSub().withWeight(700).tabular().font();
      const QString count = QString::number(card_->inCartCount());
      // The minimum of 26 equals the badge's height, so a short count gives a circle and a longer
      // one a pill. Digits 8 wide in all make 22, raised to 26; digits 24 wide make 38.
      const int w = std::max(26, QFontMetrics(badgeFont).horizontalAdvance(count) + 14);
      const QRectF badge(width() - 10 - w, 10, w, 26);
      p.setPen(Qt::NoPen);
      p.setBrush(posInCartGreen());
      p.drawRoundedRect(badge, 13, 13);
      p.setPen(Qt::white);
      p.setFont(badgeFont);
      p.drawText(badge, Qt::AlignCenter, count);
      // The brush must go before the border is drawn, or the rounded rectangle would cover the
      // whole tile in green. The border is inset by 1, half its pen width, so that its outer half
      // is not cut off at the widget's edge.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(posInCartGreen(), 2));
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kTileRadius - 1, kTileRadius - 1);
    } else if (card_->showsPin()) {
      const QColor pin = picture ? QColor(Qt::white) : theme.colors.onSurfaceVariant;
      p.drawPixmap(width() - 12 - 18, 12, posIconPixmap(PosIcon::pin, pin, 18, devicePixelRatioF()));
    }
  }

 private:
  ProductCard* card_;
};

// A chip of the narrow page's strip: the name on one line and the price under it.
class StripChip : public QAbstractButton {
 public:
  StripChip(const ProductEntity& product, QWidget* parent) : QAbstractButton(parent), product_(product) {
    setText(product.name);
    setAccessibleName(product.name);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  // The 24 added to the wider text is the inset of 12 on both sides in paintEvent(), and the fonts
  // must match the ones used there. A name 300 wide stops at the cap of 220 and is elided to the
  // 196 left inside. The height of 40 fills the strip's 52 less its margins of 6 above and below.
  QSize sizeHint() const override {
    const int name = QFontMetrics(AppTextStyles::productName().withSize(13).font()).horizontalAdvance(product_.name);
    const int price = QFontMetrics(AppTextStyles::productSub().tabular().font()).horizontalAdvance(
        formatCLP(product_.unitPriceCents));
    return {std::min(220, std::max(name, price) + 24), 40};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ColorScheme c = AppTheme::of(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the 1-wide outline on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.outlineVariant, 1));
    p.setBrush(underMouse() ? QBrush(c.hoverOverlay) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box, AppRadius::md, AppRadius::md);
    const QRect text = rect().adjusted(12, 3, -12, -3);
    const QFont nameFont = AppTextStyles::productName().withSize(13).font();
    p.setFont(nameFont);
    p.setPen(c.onSurface);
    p.drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(product_.name, Qt::ElideRight, text.width()));
    p.setFont(AppTextStyles::productSub().tabular().font());
    p.setPen(c.onSurfaceVariant);
    p.drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
               formatCLP(product_.unitPriceCents));
  }
  // paintEvent() reads underMouse(), so entering and leaving must each ask for a repaint for the
  // hover fill to come and go.
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }

 private:
  ProductEntity product_;
};

// A vertical wheel turn scrolls a horizontal row sideways; horizontal swipes scroll it
// as usual. Gives whether the event was used.
bool scrollSideways(QScrollArea* scroll, QEvent* event) {
  if (event->type() != QEvent::Wheel) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  // Touchpads may give exact pixels, which are preferred; an ordinary wheel gives only the angle,
  // whose number is then used as pixels.
  const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
  // Any horizontal part leaves the event to the scroll area's own handling, as does an event with
  // no movement.
  if (delta.x() != 0 || delta.y() == 0) return false;
  QScrollBar* bar = scroll->horizontalScrollBar();
  // A positive turn moves towards the start: from 200 a delta of 120 leads to 80, and from 50 it
  // stops at 0. At either end the turn still counts as used and goes no further.
  bar->setValue(std::clamp(bar->value() - delta.y(), 0, bar->maximum()));
  return true;
}

}  // namespace

// ---------------------------------------------------------------- metrics

PosGridMetrics posGridMetrics(double width) {
  const double inner = width - 2 * kGridMargin;
  // A width of 800 leaves 752 inside, and 752 / 190 rounds to 4 columns of (752 - 48) / 4 = 176;
  // 176 / 1.2 is below 150, so the height is 150. A width of 1400 is held at 5 columns of 257.6,
  // about 214.7 high. The lower bound of 1 also keeps the division valid for a zero width.
  const int columns = std::clamp(static_cast<int>(std::round(inner / kGridTileWidth)), 1, 5);
  const double tileWidth = (inner - (columns - 1) * kGridGap) / columns;
  return {columns, std::max(kGridMinTileHeight, tileWidth / 1.2)};
}

// ---------------------------------------------------------------- tile

ProductCard::ProductCard(ProductEntity product, int64_t inCartCount, std::shared_ptr<ProductImageSource> images,
                         QWidget* parent)
    : QAbstractButton(parent), product_(std::move(product)), inCartCount_(inCartCount) {
  // The constructor reads product_ from here on, because the parameter has already been moved
  // from.
  setText(product_.name);
  setAccessibleName(product_.name);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint the card when the mouse enters or leaves, and the face above it is repainted
  // along, which shows or removes its hover overlay.
  setAttribute(Qt::WA_Hover);
  const QString path = product_.imagePath.value_or(QString());
  // The product never changes after construction, so this choice between a full picture and a
  // small slot still holds when resizeEvent() places the image by the same test. The picture gets
  // no size here for that reason.
  if (hasPicture()) {
    image_ = new ProductImage({.imagePath = path, .borderRadius = CornerRadii::all(kTileRadius), .name = product_.name},
                              std::move(images), this);
  } else {
    image_ = new ProductImage({.imagePath = QString(), .size = kTileSlot, .name = product_.name}, nullptr, this);
  }
  image_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The face must lie above the image, or a picture filling the tile would hide the texts and the
  // badge. The card owns it as a child and keeps no pointer to it.
  auto* face = new TileFace(this);
  face->raise();
}

// A missing path and an empty one both count as no picture.
bool ProductCard::hasPicture() const { return !product_.imagePath.value_or(QString()).isEmpty(); }

QColor ProductCard::tint() const {
  // The category's name comes first, then the bare category id, and a product with neither uses an
  // empty key.
  const QString key = product_.category ? product_.category->name : product_.categoryId.value_or(QString());
  return AppColors::posTintFor(AppTheme::of(this).brightness, key);
}

QString ProductCard::priceText(const ProductEntity& product) {
  QString text = formatCLP(product.unitPriceCents);
  if (product.isWeighable()) text += QStringLiteral(" / ") + product.priceUnit;
  return text;
}

// A parent paints before its children, so this fill becomes the lowest layer. The button's own
// drawing is replaced entirely, and the text set in the constructor is not printed here.
void ProductCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tint());
  p.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
}

void ProductCard::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  if (hasPicture()) image_->setGeometry(rect());
  else image_->setGeometry(kTilePad, kTilePad, kTileSlot, kTileSlot);
  // The face is found by dynamic_cast because TileFace declares no Q_OBJECT, which qobject_cast
  // would need. It must follow the card's full size, since its texts and badge are placed from its
  // own edges.
  for (QObject* child : children())
    if (auto* face = dynamic_cast<TileFace*>(child)) face->setGeometry(rect());
}

// ---------------------------------------------------------------- grid

PosProductGrid::PosProductGrid(std::function<void(const ProductEntity&)> onAdd,
                               std::shared_ptr<ProductImageSource> images, QWidget* parent)
    : QWidget(parent), onAdd_(std::move(onAdd)), images_(std::move(images)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);
  // relayout() sets the host's size itself; with a resizable widget the scroll area would size it
  // instead.
  scroll_->setWidgetResizable(false);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  host_ = new QWidget;
  host_->setAttribute(Qt::WA_TranslucentBackground);
  host_->setStyleSheet(QStringLiteral("background: transparent;"));
  scroll_->setWidget(host_);
  scroll_->viewport()->setAutoFillBackground(false);
  layout->addWidget(scroll_);
}

// Pointers taken from cards() earlier are dead after this call. A product without an entry in
// `inCartCounts` gets 0 and so shows no badge.
void PosProductGrid::setProducts(const QList<ProductEntity>& products, const QHash<QString, int64_t>& inCartCounts) {
  qDeleteAll(cards_);
  cards_.clear();
  for (const ProductEntity& product : products) {
    auto* card = new ProductCard(product, inCartCounts.value(product.id, 0), images_, host_);
    connect(card, &QAbstractButton::clicked, this, [this, product] {
      if (onAdd_) onAdd_(product);
    });
    // A child added to a parent that is already visible stays hidden until it is shown, and no
    // layout does that here.
    card->show();
    cards_.append(card);
  }
  relayout();
}

void PosProductGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PosProductGrid::relayout() {
  // Columns and tile height come from the full width, before any scroll bar is taken off. The
  // bar's appearance therefore cannot change the number of rows, which would in turn change
  // whether the bar is needed.
  metrics_ = posGridMetrics(width());
  const int columns = metrics_.columns;
  // Division rounded up: 11 tiles in 5 columns give (11 + 4) / 5 = 3 rows. At 150 high they need 3
  // * 150 + 2 * 16 + 24 = 506.
  const int rowCount = cards_.isEmpty() ? 0 : static_cast<int>((cards_.size() + columns - 1) / columns);
  const int contentHeight =
      rowCount == 0 ? 0 : rowCount * static_cast<int>(std::round(metrics_.tileHeight)) + (rowCount - 1) * kGridGap + kGridMargin;
  // The grid's own width, less the scroll bar when the tiles overflow (the viewport's
  // width is not settled yet while the grid itself is being resized).
  const int viewport = width() - (contentHeight > height() ? scroll_->verticalScrollBar()->sizeHint().width() : 0);
  // With a width of 1000, 5 columns and a bar 12 wide, a tile gets (988 - 48 - 64) / 5 = 175.2.
  // The floor of 1 keeps a very narrow grid from giving tiles a negative width.
  const double tileWidth = std::max(1.0, (viewport - 2.0 * kGridMargin - (columns - 1) * kGridGap) / columns);
  const int tileHeight = static_cast<int>(std::round(metrics_.tileHeight));
  for (int i = 0; i < cards_.size(); ++i) {
    const int row = i / columns;
    const int column = i % columns;
    // Each position is computed from the exact width and rounded once, so rounding errors do not
    // add up along a row: 175.2 puts the tiles at 24, 215 and 406.
    const double x = kGridMargin + column * (tileWidth + kGridGap);
    cards_[i]->setGeometry(static_cast<int>(std::round(x)), row * (tileHeight + kGridGap),
                           static_cast<int>(std::round(tileWidth)), tileHeight);
  }
  const int rows = cards_.isEmpty() ? 0 : static_cast<int>((cards_.size() + columns - 1) / columns);
  const int height = rows == 0 ? 0 : rows * tileHeight + (rows - 1) * kGridGap + kGridMargin;
  // The host is as wide as the computed viewport, so nothing is left to scroll sideways, and its
  // height equals the one tested for overflow above.
  host_->resize(viewport, height);
}

// ---------------------------------------------------------------- category bar

CategoryPill::CategoryPill(const QString& label, std::optional<int64_t> count, bool selected, QWidget* parent)
    : QAbstractButton(parent), label_(label), count_(count), selected_(selected) {
  setText(label);
  setAccessibleName(label);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The shadow depends on the selection given at construction. A pill has no way to change that
  // later, so setCategories() builds new pills instead.
  if (selected_)
    new DropShadow(this, AppRadius::full, [](const AppTheme& theme) {
      return BoxShadow{QColor(0, 0, 0, theme.isDark() ? 90 : 30), QPointF(0, 1), 6, 0};
    });
}

QString CategoryPill::countText() const { return count_ ? formatThousands(*count_) : QString(); }

// Fonts and gaps must match paintEvent(): 14 at both ends and 6 before the count. A label of 60
// and a count of 20 give 60 + 28 + 26 = 114. The bold type of a selected pill can make it wider
// than an unselected one.
QSize CategoryPill::sizeHint() const {
  const QFont font = AppTextStyles::bodyMedium().withWeight(selected_ ? 700 : 500).font();
  int width = QFontMetrics(font).horizontalAdvance(label_) + 28;
  if (count_) width += 6 + QFontMetrics(AppTextStyles::labelSmall().tabular().font()).horizontalAdvance(countText());
  return {width, 36};
}

void CategoryPill::paintEvent(QPaintEvent*) {
  const ColorScheme c = AppTheme::of(this).colors;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Selection is tested before hover, so a selected pill keeps its surface fill under the mouse.
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.surface);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  } else if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.hoverOverlay);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  }
  const QFont font = AppTextStyles::bodyMedium().withWeight(selected_ ? 700 : 500).font();
  const QColor color = selected_ ? c.onSurface : c.onSurfaceVariant;
  p.setFont(font);
  p.setPen(color);
  int x = 14;
  const int labelWidth = QFontMetrics(font).horizontalAdvance(label_);
  p.drawText(QRect(x, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
  if (count_) {
    x += labelWidth + 6;
    QColor countColor = color;
    countColor.setAlphaF(0.7);
    p.setFont(AppTextStyles::labelSmall().tabular().font());
    p.setPen(countColor);
    p.drawText(QRect(x, 1, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, countText());
  }
}

PosCategoryBar::PosCategoryBar(std::function<void(const std::optional<QString>&)> onSelect, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  // The strip starts 8 further in than the painted background, which keeps scrolling pills off its
  // rounded ends.
  layout->setContentsMargins(kSideInset + 8, 0, kSideInset + 8, 0);
  row_ = new QWidget;
  rowLayout_ = new QHBoxLayout(row_);
  rowLayout_->setContentsMargins(0, 8, 24, 8);
  rowLayout_->setSpacing(4);
  // The stretch stays last, because pills are inserted before it, and takes the spare width so
  // that they stay packed to the left.
  rowLayout_->addStretch();
  scroll_ = horizontalStrip(this, row_);
  // A scroll area receives its wheel events at the viewport, so the filter has to sit there rather
  // than on the scroll area.
  scroll_->viewport()->installEventFilter(this);
  // The right end fades out: fully visible up to 94 % of the width.
  auto* fade = new QGraphicsOpacityEffect(scroll_);
  QLinearGradient mask(0, 0, 1, 0);
  // The mask runs from 0 to 1 across the strip whatever its size, so a resize needs no new
  // gradient. Only its alpha counts: black means visible. A strip 500 wide starts to fade at 470.
  mask.setCoordinateMode(QGradient::ObjectBoundingMode);
  mask.setColorAt(0.0, Qt::black);
  mask.setColorAt(0.94, Qt::black);
  mask.setColorAt(1.0, Qt::transparent);
  fade->setOpacityMask(mask);
  // The effect's default opacity is below 1 and would dim the whole strip.
  fade->setOpacity(1.0);
  scroll_->setGraphicsEffect(fade);
  layout->addWidget(scroll_);
  // Needs the row and its layout, so it comes last; the bar starts with "Más vendidos" selected.
  setCategories({}, std::nullopt);
}

// Categories are matched by name, so a `selected` name that is not in the list leaves no pill
// selected. A click only reports the choice; the highlight moves when the caller passes the new
// selection here.
void PosCategoryBar::setCategories(const QList<db::RootCategory>& categories, const std::optional<QString>& selected) {
  qDeleteAll(pills_);
  pills_.clear();
  auto add = [this](CategoryPill* pill, std::optional<QString> value) {
    connect(pill, &QAbstractButton::clicked, this, [this, value] {
      if (onSelect_) onSelect_(value);
    });
    // The number of pills so far is the next free index, just before the stretch, so the pill is
    // inserted first and appended to the list afterwards.
    rowLayout_->insertWidget(static_cast<int>(pills_.size()), pill);
    pills_.append(pill);
  };
  add(new CategoryPill(QStringLiteral("Más vendidos"), std::nullopt, !selected, row_), std::nullopt);
  for (const db::RootCategory& category : categories)
    add(new CategoryPill(category.name, category.count, selected && *selected == category.name, row_), category.name);
}

void PosCategoryBar::paintEvent(QPaintEvent*) {
  const ColorScheme c = AppTheme::of(this).colors;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = c.onSurface;
  fill.setAlphaF(AppTheme::of(this).isDark() ? 0.08 : 0.05);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(kSideInset, 0, width() - 2 * kSideInset, height()), height() / 2.0, height() / 2.0);
}

bool PosCategoryBar::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the scroll area from handling a wheel turn that has already moved the
  // row.
  if (watched == scroll_->viewport() && scrollSideways(scroll_, event)) return true;
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- strip

PosProductStrip::PosProductStrip(std::function<void(const ProductEntity&)> onAdd, QWidget* parent)
    : QWidget(parent), onAdd_(std::move(onAdd)) {
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  row_ = new QWidget;
  rowLayout_ = new QHBoxLayout(row_);
  rowLayout_->setContentsMargins(12, 6, 12, 6);
  rowLayout_->setSpacing(8);
  rowLayout_->addStretch();
  scroll_ = horizontalStrip(this, row_);
  layout->addWidget(scroll_);
}

// The chips keep the order of `products`, and an empty list leaves just the stretch. Pointers from
// an earlier chips() call are no longer valid afterwards.
void PosProductStrip::setProducts(const QList<ProductEntity>& products) {
  qDeleteAll(chips_);
  chips_.clear();
  for (const ProductEntity& product : products) {
    auto* chip = new StripChip(product, row_);
    // The product is captured by copy, so a later click does not depend on the caller's list still
    // existing.
    connect(chip, &QAbstractButton::clicked, this, [this, product] {
      if (onAdd_) onAdd_(product);
    });
    rowLayout_->insertWidget(static_cast<int>(chips_.size()), chip);
    chips_.append(chip);
  }
}

}  // namespace morvia
