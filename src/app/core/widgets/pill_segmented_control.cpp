/*
 * Draws a segmented control as one child button per item on a rounded track. A click does not move
 * the selection: it only emits changed with the item's value, and the pills follow once
 * setSelected is called with it, which sets the checked states and cross-fades between the two
 * pills. Sizes are computed at scale 1; relayout derives one shrink factor from the width at hand,
 * and both the track and the pills paint with that factor. Since icons depend on the width of the
 * whole window, the control also watches its window and lays itself out again when that is
 * resized.
 */
#include "core/widgets/pill_segmented_control.h"

#include "core/theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {

constexpr int kIconGap = 6;

// The size is kept at 1 pixel or more, because QFont rejects a pixel size of zero, which a
// strongly shrunk control could round to.
QFont pillFont(const PillSegmentedTheme& theme, double scale, bool bold) {
  QFont f(QString::fromLatin1(kAppFontFamily));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(theme.labelSize * scale))));
  f.setWeight(bold ? QFont::Bold : QFont::Medium);
  return f;
}

// A soft shadow drawn as a few widening, fading outlines of the pill.
void paintShadow(QPainter& p, const QRectF& box, qreal radius, const BoxShadow& shadow, double opacity) {
  // Each layer carries 1/steps of the shadow's alpha, so the colour is densest where they all
  // overlap and fades outwards. With a blur of 8 and no spread there are 8 layers, drawn from 4
  // pixels beyond the box down to 0.5.
  const int steps = std::max(1, static_cast<int>(std::ceil(shadow.blurRadius)));
  for (int i = steps; i >= 1; --i) {
    QColor c = shadow.color;
    c.setAlphaF(static_cast<float>(shadow.color.alphaF() * opacity / steps));
    const qreal grow = shadow.spreadRadius + i * shadow.blurRadius / steps / 2;
    QRectF r = box.translated(shadow.offset).adjusted(-grow, -grow, grow, grow);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(r, radius + grow, radius + grow);
  }
}

}  // namespace

// The button keeps only its index and reads the item from the control, so items_ must be filled
// before a pill is built and keep its order afterwards.
PillButton::PillButton(PillSegmentedControl* control, int index)
    : QAbstractButton(control), control_(control), index_(index) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setText(control->items_[index].label);
  setAccessibleName(control->items_[index].label);
  setFocusPolicy(Qt::StrongFocus);
}

void PillButton::paintEvent(QPaintEvent*) {
  const PillSegmentedTheme theme = control_->pillTheme();
  const double s = control_->scale();
  const PillItem& item = control_->items_[index_];
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  const qreal radius = std::min(theme.pillRadius * s, box.height() / 2);
  if (selection_ > 0) {
    for (const BoxShadow& shadow : theme.selectedPillShadows) paintShadow(p, box, radius, shadow, selection_);
    QColor fill = theme.selectedPillColor;
    fill.setAlphaF(static_cast<float>(fill.alphaF() * selection_));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
  }
  if (hasFocus()) {
    p.setPen(QPen(theme.selectedForeground, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  }
  const QColor fg = lerpColor(theme.unselectedForeground, theme.selectedForeground, selection_);
  // Weight cannot be blended like the colour, so it switches halfway: a selection of 0.4 still
  // draws medium, 0.5 draws bold.
  const QFont font = pillFont(theme, s, selection_ >= 0.5);
  const QFontMetricsF fm(font);
  const double iconSide = control_->showsIcons() && item.icon ? theme.iconSize * s : 0;
  // Icon, gap and label are centred as one block; without an icon the gap is dropped too, so the
  // label alone sits in the middle.
  const double contentWidth = fm.horizontalAdvance(item.label) + (iconSide > 0 ? iconSide + kIconGap * s : 0);
  double x = box.center().x() - contentWidth / 2;
  if (iconSide > 0) {
    const int px = std::max(1, static_cast<int>(std::lround(iconSide)));
    p.drawPixmap(QPointF(x, box.center().y() - iconSide / 2), iconPixmap(*item.icon, fg, px, devicePixelRatioF()));
    x += iconSide + kIconGap * s;
  }
  p.setPen(fg);
  p.setFont(font);
  p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, item.label);
}

PillSegmentedControl::PillSegmentedControl(QList<PillItem> items, QVariant selected, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selected_(std::move(selected)) {
  // Maximum lets a layout make the control narrower than its hint but not wider; the narrower case
  // is what the scale handles.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  for (int i = 0; i < items_.size(); ++i) {
    auto* pill = new PillButton(this, i);
    const bool on = items_[i].value == selected_;
    pill->setChecked(on);
    pill->setSelection(on ? 1 : 0);
    connect(pill, &QAbstractButton::clicked, this, [this, i] {
      if (items_[i].value == selected_) return;
      Q_EMIT changed(items_[i].value);
    });
    pills_.append(pill);
  }
  animation_ = new QVariantAnimation(this);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
}

PillSegmentedTheme PillSegmentedControl::pillTheme() const {
  return AppTheme::of(this).pillSegmented.value_or(PillSegmentedTheme::dark());
}

bool PillSegmentedControl::showsIcons() const { return window()->width() >= kIconsFromWidth; }

QSize PillSegmentedControl::pillSize(int index) const {
  const PillSegmentedTheme theme = pillTheme();
  // Measured in bold even for unselected pills, so a pill keeps its width when the selection
  // moves. With a padding of 12, a label 50 wide and an icon of 16, the width is 24 + 50 + 16 + 6
  // = 96.
  const QFontMetricsF fm(pillFont(theme, 1, true));
  const PillItem& item = items_[index];
  const bool icon = showsIcons() && item.icon;
  const double width = 2 * theme.pillPaddingH + fm.horizontalAdvance(item.label) + (icon ? theme.iconSize + kIconGap : 0);
  const double height = 2 * theme.pillPaddingV + std::max(fm.height(), icon ? theme.iconSize : 0.0);
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize PillSegmentedControl::sizeHint() const {
  int width = 2 * kTrackPadding;
  int height = 0;
  for (int i = 0; i < items_.size(); ++i) {
    const QSize s = pillSize(i);
    width += s.width();
    height = std::max(height, s.height());
  }
  return {width, height + 2 * kTrackPadding};
}

// The small minimum width is what allows a layout to squeeze the control at all; the height stays
// that of the unscaled control.
QSize PillSegmentedControl::minimumSizeHint() const { return {std::min(sizeHint().width(), 40), sizeHint().height()}; }

void PillSegmentedControl::relayout() {
  const QSize natural = sizeHint();
  // Capped at 1, so spare room never enlarges the pills. A natural width of 400 in 300 pixels
  // gives 0.75.
  scale_ = natural.width() > 0 ? std::min(1.0, static_cast<double>(width()) / natural.width()) : 1.0;
  const double top = (height() - natural.height() * scale_) / 2;
  double x = kTrackPadding * scale_;
  for (int i = 0; i < pills_.size(); ++i) {
    const QSize s = pillSize(i);
    // x advances by the unrounded width, so rounding to whole pixels does not add up from pill to
    // pill.
    const QRectF box(x, top + kTrackPadding * scale_, s.width() * scale_, s.height() * scale_);
    pills_[i]->setGeometry(box.toAlignedRect());
    x += s.width() * scale_;
  }
  update();
}

void PillSegmentedControl::paintEvent(QPaintEvent*) {
  const PillSegmentedTheme theme = pillTheme();
  const QSize natural = sizeHint();
  // Uses the same vertical centring as relayout, so the two must change together or the pills
  // leave the track. The half-pixel inset puts the 1-pixel border on pixel centres, where it draws
  // sharp.
  const QRectF track(0.5, (height() - natural.height() * scale_) / 2 + 0.5, natural.width() * scale_ - 1,
                     natural.height() * scale_ - 1);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(theme.trackBorderColor.alpha() > 0 ? QPen(theme.trackBorderColor, 1) : QPen(Qt::NoPen));
  p.setBrush(theme.trackColor);
  const qreal radius = std::min(theme.trackRadius * scale_, track.height() / 2);
  p.drawRoundedRect(track, radius, radius);
}

void PillSegmentedControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PillSegmentedControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window is looked up on show because the control may have been built before it was placed
  // in one, or moved to another since; the filter then follows it.
  if (watchedWindow_ != window()) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
  }
  updateGeometry();
  relayout();
}

bool PillSegmentedControl::eventFilter(QObject* watched, QEvent* event) {
  // Crossing the icon threshold changes the size hint even when the control itself gets no resize,
  // so the layout is told first and the pills are placed again. The event is only observed, not
  // consumed.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
    updateGeometry();
    relayout();
  }
  return QWidget::eventFilter(watched, event);
}

void PillSegmentedControl::setSelected(const QVariant& value) {
  if (value == selected_) return;
  // -1 stands for a value that no item holds: such a selection leaves every pill unchecked, and
  // animateTo skips that side.
  int from = -1, to = -1;
  for (int i = 0; i < items_.size(); ++i) {
    if (items_[i].value == selected_) from = i;
    if (items_[i].value == value) to = i;
  }
  selected_ = value;
  for (int i = 0; i < pills_.size(); ++i) pills_[i]->setChecked(i == to);
  animateTo(from, to);
}

void PillSegmentedControl::animateTo(int from, int to) {
  animation_->stop();
  // Drops the previous run's handler, which captured its own from and to; left connected, it would
  // keep driving the old pair alongside the new one.
  animation_->disconnect(this);
  // A run cut short leaves its pills partly selected. Going from pill 0 to 1 and then at once to 2
  // resets pill 0 here, as the new run touches only 1 and 2.
  for (int i = 0; i < pills_.size(); ++i)
    if (i != from && i != to) pills_[i]->setSelection(0);
  // Nobody would see the fade, so the end state is set at once.
  if (!isVisible()) {
    if (from >= 0) pills_[from]->setSelection(0);
    if (to >= 0) pills_[to]->setSelection(1);
    return;
  }
  animation_->setDuration(pillTheme().animationMs);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant& v) {
    const double t = v.toDouble();
    if (from >= 0) pills_[from]->setSelection(1 - t);
    if (to >= 0) pills_[to]->setSelection(t);
  });
  animation_->start();
}

}  // namespace morvia
