/*
 * Draws two selectable layout cards and an on/off switch by hand, in the theme's colours. A click
 * on a card only travels up as the picker's `changed` signal; the mark moves when the owner calls
 * `setSelected`, which passes the choice to both cards. Each card scales a fixed miniature to its
 * width and puts the title and description below it. Its height calculation and its painting
 * repeat the same distances and must be changed together. The switch, in contrast, keeps its own
 * checked state.
 */
#include "features/administration/presentation/widgets/pos_layout_picker.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/shell_icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

namespace morvia {

namespace {

// The space around a card's content, used both for measuring its height and for painting it.
constexpr int kPadding = 12;

QString layoutTitle(PosLayout layout) {
  return layout == PosLayout::cafe ? QStringLiteral("Cafetería") : QStringLiteral("Minimarket");
}

QString layoutDescription(PosLayout layout) {
  return layout == PosLayout::cafe
             ? QStringLiteral("Catálogo con botones de producto; el cobro se confirma en un diálogo.")
             : QStringLiteral("Carrito a la izquierda y cobro siempre a la vista, pensado para escáner de códigos de barra.");
}

// The miniature of the selling screen, drawn on a 320 x 200 canvas.
void paintMockup(QPainter& p, PosLayout layout, const AppTheme& theme) {
  const QColor page = theme.colors.scaffoldBackground;
  const QColor surface = theme.colors.surface;
  QColor ink = theme.colors.onSurface;
  // A faint version of the text colour stands for text lines in the miniature.
  ink.setAlphaF(0.18);
  const QColor pay = theme.colors.primary;
  auto bar = [&](QRectF r, const QColor& c, qreal radius = 4) {
    p.setBrush(c);
    p.drawRoundedRect(r, radius, radius);
  };
  p.setPen(Qt::NoPen);
  bar(QRectF(0, 0, 320, 200), page, 10);
  const qreal gap = 8;
  // Three gaps of 8 leave 296 for two columns split 5 to 4, about 164.4 and 131.6 wide; with the
  // gaps they fill the 320 exactly.
  const qreal inner = 320 - 3 * gap;
  const qreal left = inner * 5 / 9;
  const qreal right = inner * 4 / 9;
  auto cartLines = [&](QRectF panel) {
    for (int i = 0; i < 4; ++i) bar(QRectF(panel.x() + 8, panel.y() + 10 + i * 16, panel.width() - 16, 8), ink);
  };
  if (layout == PosLayout::cafe) {
    bar(QRectF(gap, gap, left, 18), surface);
    const qreal tileW = (left - 2 * gap) / 3;
    // Takes off the margins, the top bar and the gaps, leaving (200 - 24 - 18 - 8) / 2 = 75 per
    // tile. The second row then ends at 192, one gap above the edge.
    const qreal tileH = (200 - 3 * gap - 18 - gap) / 2;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c)
        bar(QRectF(gap + c * (tileW + gap), gap + 18 + gap + r * (tileH + gap), tileW, tileH), surface, 6);
    const QRectF panel(2 * gap + left, gap, right, 200 - 2 * gap);
    bar(panel, surface, 6);
    cartLines(panel);
    bar(QRectF(panel.x() + 8, panel.bottom() - 54, panel.width() / 2 - 8, 8), ink);
    bar(QRectF(panel.x() + 8, panel.bottom() - 34, panel.width() - 16, 24), pay, 6);
  } else {
    bar(QRectF(gap, gap, 320 - 2 * gap, 18), surface);
    const qreal top = gap + 18 + gap;
    const QRectF cart(gap, top, left, 200 - top - gap);
    bar(cart, surface, 6);
    cartLines(cart);
    const QRectF checkout(2 * gap + left, top, right, 200 - top - gap);
    bar(checkout, surface, 6);
    const qreal x = checkout.x() + 8;
    const qreal w = checkout.width() - 16;
    bar(QRectF(x, checkout.y() + 10, w / 2, 8), ink);
    // Two boxes of w / 2 - 4, the second starting at w / 2 + 4, leave 8 between them and end level
    // with the lines below.
    bar(QRectF(x, checkout.y() + 26, w / 2 - 4, 12), ink, 6);
    bar(QRectF(x + w / 2 + 4, checkout.y() + 26, w / 2 - 4, 12), ink, 6);
    bar(QRectF(x, checkout.y() + 48, w, 8), ink);
    bar(QRectF(x, checkout.y() + 62, w, 8), ink);
    bar(QRectF(x, checkout.bottom() - 34, w, 24), pay, 6);
  }
}

}  // namespace

LayoutOptionCard::LayoutOptionCard(PosLayout layout, QWidget* parent) : QAbstractButton(parent), layout_(layout) {
  setObjectName(layout == PosLayout::cafe ? QStringLiteral("LayoutCafe") : QStringLiteral("LayoutMarket"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Diseño ") + layoutTitle(layout));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The card is not a checkable button, so the selection is given to screen readers as a
// description.
void LayoutOptionCard::setSelected(bool selected) {
  selected_ = selected;
  setAccessibleDescription(selected ? QStringLiteral("seleccionado") : QString());
  update();
}

QSize LayoutOptionCard::sizeHint() const { return {280, heightForWidth(280)}; }

// Adds up the parts from top to bottom as `paintEvent` places them. At width 280 the inner width
// is 256 and the preview 160, so the height is 198 plus the title and the wrapped description.
int LayoutOptionCard::heightForWidth(int width) const {
  const int inner = width - 2 * kPadding;
  // 1.6 is the 320 to 200 ratio of the miniature's canvas; another ratio here or in `paintEvent`
  // would distort the drawing.
  const int preview = static_cast<int>(inner / 1.6);
  const QFontMetrics title(font());
  // The height of 1000 is only room for wrapping; the rectangle returned is as tall as the text
  // needs.
  const QRect description =
      fontMetrics().boundingRect(QRect(0, 0, inner, 1000), Qt::TextWordWrap, layoutDescription(layout_));
  return kPadding + preview + 10 + title.height() + 4 + description.height() + kPadding;
}

void LayoutOptionCard::paintEvent(QPaintEvent*) {
  const AppTheme theme = AppTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen 2 wide reaches 1 pixel outside its path, so the inset keeps the selected border from
  // being clipped.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setBrush(selected_ ? theme.colors.primaryContainer : QColor(Qt::transparent));
  p.setPen(QPen(selected_ ? theme.colors.primary : theme.colors.outlineVariant, selected_ ? 2 : 1));
  p.drawRoundedRect(box, 12, 12);
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme.colors.primary, 2, Qt::DashLine));
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 10, 10);
  }
  const qreal inner = width() - 2 * kPadding;
  const qreal preview = inner / 1.6;
  // The miniature changes the pen, the brush and the coordinates; restoring them lets the text
  // below use widget pixels again. At width 280 both scale factors are 0.8.
  p.save();
  p.translate(kPadding, kPadding);
  p.scale(inner / 320.0, preview / 200.0);
  paintMockup(p, layout_, theme);
  p.restore();
  qreal y = kPadding + preview + 10;
  QFont titleFont = font();
  titleFont.setWeight(QFont::DemiBold);
  p.setFont(titleFont);
  p.setPen(theme.colors.onSurface);
  const QFontMetrics titleMetrics(titleFont);
  // Drawing at a point places the baseline there, so the ascent is added to keep the title's top
  // at `y`.
  p.drawText(QPointF(kPadding, y + titleMetrics.ascent()), layoutTitle(layout_));
  if (selected_) {
    // The check mark follows the title, measured in the semi-bold font it was drawn with.
    const int x = kPadding + titleMetrics.horizontalAdvance(layoutTitle(layout_)) + 6;
    p.drawPixmap(QPointF(x, y), shellIconPixmap(QStringLiteral("check_circle"), theme.colors.primary,
                                               titleMetrics.height(), devicePixelRatioF()));
  }
  y += titleMetrics.height() + 4;
  p.setFont(font());
  p.setPen(theme.colors.onSurfaceVariant);
  p.drawText(QRectF(kPadding, y, inner, height() - y), Qt::TextWordWrap, layoutDescription(layout_));
}

PosLayoutPicker::PosLayoutPicker(PosLayout selected, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  cafe_ = new LayoutOptionCard(PosLayout::cafe, this);
  market_ = new LayoutOptionCard(PosLayout::market, this);
  for (LayoutOptionCard* card : {cafe_, market_}) {
    // Top alignment lets each card keep its own height when one description wraps to more lines
    // than the other.
    row->addWidget(card, 1, Qt::AlignTop);
    // Clicking the card that is already selected emits the signal too.
    connect(card, &QAbstractButton::clicked, this, [this, card] { Q_EMIT changed(card->layout()); });
  }
  setSelected(selected);
}

// Telling both cards clears the old mark along with setting the new one. No signal is emitted, so
// an owner may call this from its `changed` handler.
void PosLayoutPicker::setSelected(PosLayout layout) {
  cafe_->setSelected(layout == PosLayout::cafe);
  market_->setSelected(layout == PosLayout::market);
}

LayoutOptionCard* PosLayoutPicker::option(PosLayout layout) const { return layout == PosLayout::cafe ? cafe_ : market_; }

AdminSwitch::AdminSwitch(QWidget* parent) : QAbstractButton(parent) {
  // Being checkable, the button flips itself on a click or the space bar and repaints; owners
  // listen to its standard signals.
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(sizeHint());
}

void AdminSwitch::paintEvent(QPaintEvent*) {
  const AppTheme theme = AppTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(isChecked() ? Qt::NoPen : QPen(theme.colors.outline, 1.5));
  p.setBrush(isChecked() ? theme.colors.primary : theme.colors.surface);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  // The track is 42 by 22, which gives a knob of 16 with 3 pixels around it. Its left edge is at 4
  // when off and at 43 - 3 - 16 = 24 when on.
  const qreal d = track.height() - 6;
  const qreal x = isChecked() ? track.right() - 3 - d : track.left() + 3;
  p.setPen(Qt::NoPen);
  p.setBrush(isChecked() ? theme.colors.onPrimary : theme.colors.outline);
  p.drawEllipse(QRectF(x, track.top() + 3, d, d));
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme.colors.primary, 1.5, Qt::DashLine));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  }
}

}  // namespace morvia
