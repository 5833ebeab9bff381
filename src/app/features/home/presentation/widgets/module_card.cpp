/*
 * Draws the home's module cards and lays them out in a grid of equal cells. A card measures its
 * wrapped subtitle to report a height for a given width; the grid asks each cell for that height
 * and gives the tallest to all. Hovering drives one value, lift_, from 0 to 1, which both the
 * shadow and the arrow read. Painting and measuring share the same constants, fonts and text
 * flags, and must keep doing so or text would be clipped.
 */
#include "features/home/presentation/widgets/module_card.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/drop_shadow.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {
constexpr int kCardPadding = 18;
constexpr int kIconBox = 40;
constexpr int kCardIconSize = 22;
constexpr int kIconToTitle = 8;
constexpr int kTitleToSubtitle = 6;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

qreal lerp(qreal a, qreal b, qreal t) { return a + (b - a) * t; }
}  // namespace

ModuleCard::ModuleCard(const QString& icon, const QString& title, const QString& subtitle, bool highlighted,
                       QWidget* parent)
    : QAbstractButton(parent), icon_(icon), subtitle_(subtitle), highlighted_(highlighted) {
  setObjectName(QStringLiteral("ModuleCard"));
  setText(title);
  setAccessibleName(title);
  setAccessibleDescription(subtitle);
  setCursor(Qt::PointingHandCursor);
  // Reached with Tab, opened with Enter or Space.
  setFocusPolicy(Qt::StrongFocus);
  // The height depends on the width because the subtitle wraps; without this flag the grid would
  // not ask the card for heightForWidth.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMinimumHeight(kHeight);
  // The builder reads lift_ when it runs, which is why animateLift refreshes the shadow after each
  // change. At lift 0 the soft shadow is unchanged; at 1 its alpha is 2.2 times as strong, capped
  // at 1, its vertical offset 12 and its blur 34.
  shadow_ = new DropShadow(this, AppRadius::pill, [this](const AppTheme& theme) {
    // The soft shadow at rest; deeper and darker under the mouse.
    BoxShadow shadow = AppShadows::soft(theme.brightness).value(0);
    shadow.color.setAlphaF(std::min(1.0f, shadow.color.alphaF() * static_cast<float>(lerp(1.0, 2.2, lift_))));
    shadow.offset.setY(lerp(shadow.offset.y(), 12, lift_));
    shadow.blurRadius = lerp(shadow.blurRadius, 34, lift_);
    return shadow;
  });
}

int ModuleCard::subtitleHeight(int width) const {
  const QFontMetrics sm(AppTextStyles::productSub().font());
  // The text wraps within the width less both paddings: a 300 px card leaves 264 px. The 1000 is
  // only room to wrap into, and the lower bound of 1 keeps the rectangle valid on very narrow
  // cards.
  return sm.boundingRect(QRect(0, 0, std::max(1, width - 2 * kCardPadding), 1000), kTextFlags, subtitle_).height();
}

int ModuleCard::heightForWidth(int width) const {
  const QFontMetrics tm(AppTextStyles::headerTitle().font());
  // The fixed parts add up to 18 + 40 + 8 + 6 + 18 = 90 px. A title line of 24 px and a subtitle
  // of 32 px would need 146 px, and kHeight applies when it is larger.
  return std::max(kHeight, kCardPadding + kIconBox + kIconToTitle + tm.height() + kTitleToSubtitle +
                               subtitleHeight(width) + kCardPadding);
}

bool ModuleCard::showsWholeText() const {
  const int textWidth = width() - 2 * kCardPadding;
  const QFontMetrics tm(AppTextStyles::headerTitle().font());
  const QFontMetrics sm(AppTextStyles::productSub().font());
  const QRect sub = sm.boundingRect(QRect(0, 0, std::max(1, textWidth), 1000), kTextFlags, subtitle_);
  // Wrapping breaks between words only, so one long word can make the subtitle wider than its
  // area; hence the width test beside the height test. The title is a single line and must fit
  // without eliding.
  return tm.horizontalAdvance(text()) <= textWidth && sub.width() <= textWidth && height() >= heightForWidth(width());
}

QRect ModuleCard::titleRect() const {
  const QFontMetrics tm(AppTextStyles::headerTitle().font());
  return {kCardPadding, kCardPadding + kIconBox + kIconToTitle, width() - 2 * kCardPadding, tm.height()};
}

void ModuleCard::animateLift(bool up) {
  const auto apply = [this](qreal t) {
    lift_ = t;
    if (shadow_) shadow_->refresh();
    update();
  };
  const qreal target = up ? 1.0 : 0.0;
  // An invisible card jumps straight to the target, as there is nothing to animate.
  if (!isVisible()) {
    apply(target);
    return;
  }
  if (!animation_) {
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kHoverMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [apply](const QVariant& v) { apply(v.toReal()); });
  }
  animation_->stop();
  // Starting from the current lift_ rather than from 0 or 1 lets the mouse leave halfway through
  // without a jump: at 0.4 the card goes back from 0.4.
  animation_->setStartValue(lift_);
  animation_->setEndValue(target);
  animation_->start();
}

void ModuleCard::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  animateLift(true);
  QAbstractButton::enterEvent(event);
}

void ModuleCard::leaveEvent(QEvent* event) {
  hovered_ = false;
  animateLift(false);
  QAbstractButton::leaveEvent(event);
}

void ModuleCard::keyPressEvent(QKeyEvent* event) {
  // Enter is handled here and clicks once per press; repeats from a held key are not turned into
  // further clicks here. Space and other keys go to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    animateClick();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void ModuleCard::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  // The focus ring is drawn in paintEvent, so gaining or losing focus has to request a repaint.
  update();
}

void ModuleCard::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  update();
}

void ModuleCard::paintEvent(QPaintEvent*) {
  const AppTheme theme = AppTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

  const QColor fill = highlighted_ ? AppColors::brandGreen() : theme.colors.surface;
  const QColor title = highlighted_ ? QColor(Qt::white) : theme.colors.onSurface;
  QColor sub = highlighted_ ? QColor(Qt::white) : theme.colors.onSurfaceVariant;
  if (highlighted_) sub.setAlphaF(0.85f);
  const QColor iconColor = highlighted_ ? QColor(Qt::white) : theme.colors.primary;
  QColor iconBack = theme.colors.primaryContainer;
  if (highlighted_) iconBack = QColor(255, 255, 255, 46);

  // Only an ordinary card in the light theme gets a border.
  p.setPen(highlighted_ || theme.isDark() ? Qt::NoPen : QPen(theme.colors.outlineVariant, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, AppRadius::pill, AppRadius::pill);

  const qreal dpr = devicePixelRatioF();
  const QRectF iconBox(kCardPadding, kCardPadding, kIconBox, kIconBox);
  p.setPen(Qt::NoPen);
  p.setBrush(iconBack);
  p.drawRoundedRect(iconBox, AppRadius::md, AppRadius::md);
  // Centred in its box: (40 - 22) / 2 = 9, so the icon starts at 18 + 9 = 27 px on both axes.
  p.drawPixmap(QPointF(iconBox.x() + (kIconBox - kCardIconSize) / 2.0, iconBox.y() + (kIconBox - kCardIconSize) / 2.0),
               shellIconPixmap(icon_, iconColor, kCardIconSize, dpr));
  // The forward arrow moves a little towards its direction under the mouse.
  const QColor arrow = highlighted_ ? QColor(Qt::white) : theme.colors.onSurfaceVariant;
  // On a 300 px card the arrow's left edge moves from 262 px at rest to 265 px at full lift.
  p.drawPixmap(QPointF(width() - kCardPadding - 20 + 3 * lift_, kCardPadding + 10), shellIconPixmap(QStringLiteral("arrow_forward"), arrow, 20, dpr));

  const int textWidth = width() - 2 * kCardPadding;
  QFont titleFont = AppTextStyles::headerTitle().font();
  QFont subFont = AppTextStyles::productSub().font();
  const QFontMetrics tm(titleFont);
  // The title stands at the same height in every card, under the icon, and the subtitle
  // below it on as many lines as it takes: cards of one row are as tall as the tallest,
  // and a title anchored to a foot that a two-line subtitle raised stood a line above its
  // neighbours' ("Compras" at 1024 px).
  const int subHeight = subtitleHeight(width());
  const int titleTop = titleRect().top();
  const int titleBaseline = titleTop + tm.ascent();
  const QRect subArea(kCardPadding, titleTop + tm.height() + kTitleToSubtitle, textWidth, subHeight);
  p.setFont(titleFont);
  p.setPen(title);
  // drawText takes a baseline here, not a top edge, hence the ascent added above. A title that is
  // too long is elided, while the subtitle wraps.
  p.drawText(kCardPadding, titleBaseline, tm.elidedText(text(), Qt::ElideRight, textWidth));
  p.setFont(subFont);
  p.setPen(sub);
  p.drawText(subArea, kTextFlags, subtitle_);

  // The focus ring follows the card's rounded outline, inside it.
  if (hasFocus()) {
    QColor ring = highlighted_ ? QColor(Qt::white) : (theme.isDark() ? theme.colors.accent : AppColors::brandGreen());
    p.setPen(QPen(ring, 2.5));
    p.setBrush(Qt::NoBrush);
    // Inset by 2 px so the 2.5 px pen stays within the widget, with the radius reduced by the same
    // amount to keep the curves parallel.
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), AppRadius::pill - 2, AppRadius::pill - 2);
  }
}

// ---- ModuleGrid ----

ModuleGrid::ModuleGrid(const QList<QWidget*>& cells, int cellHeight, QWidget* parent)
    : QWidget(parent), cells_(cells), cellHeight_(cellHeight) {
  setObjectName(QStringLiteral("ModuleGrid"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // The grid becomes the parent of the cells and so owns them; they may be passed in without one.
  for (QWidget* cell : cells_) cell->setParent(this);
}

int ModuleGrid::cellHeightAt(int width) const {
  const int columns = columnsFor(width);
  // The gaps between columns are taken off before dividing, and columnsFor must give at least 1
  // because it is the divisor.
  const int cellWidth = std::max(0, (width - (columns - 1) * kGap) / columns);
  int height = cellHeight_;
  // cellHeight_ is the lower bound. Cells without height-for-width, such as the skeleton's blocks,
  // do not raise it; one card with a longer subtitle raises every cell.
  for (const QWidget* cell : cells_)
    if (cell->hasHeightForWidth()) height = std::max(height, cell->heightForWidth(cellWidth));
  return height;
}

int ModuleGrid::heightForWidth(int width) const {
  const int columns = columnsFor(width);
  // Rounds up: 5 cells in 3 columns give (5 + 2) / 3 = 2 rows. An empty grid has 0 rows and takes
  // no height, not even the room for shadows.
  const int rows = static_cast<int>((cells_.size() + columns - 1) / columns);
  return rows == 0 ? 0 : rows * cellHeightAt(width) + (rows - 1) * kGap + kShadowRoom;
}

QSize ModuleGrid::sizeHint() const { return QSize(640, heightForWidth(640)); }
QSize ModuleGrid::minimumSizeHint() const { return QSize(200, heightForWidth(200)); }

void ModuleGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ModuleGrid::place() {
  const int columns = this->columns();
  // Whole pixels, the same for every cell; a pixel left over stays at the end.
  const int cellWidth = std::max(0, (width() - (columns - 1) * kGap) / columns);
  const int cellHeight = cellHeightAt(width());
  for (qsizetype i = 0; i < cells_.size(); ++i) {
    // Cells fill row by row: with 4 columns, index 5 lands in row 1, column 1, both counted from
    // 0.
    const int row = static_cast<int>(i / columns);
    const int column = static_cast<int>(i % columns);
    cells_[i]->setGeometry(column * (cellWidth + kGap), row * (cellHeight + kGap), cellWidth, cellHeight);
  }
  const int needed = heightForWidth(width());
  // Layouts that ignore height-for-width still respect a minimum height. Setting it only when it
  // differs keeps a resize from triggering needless further layout passes.
  if (minimumHeight() != needed) setMinimumHeight(needed);
}

}  // namespace morvia
