/*
 * Draws a tone as an 8-pixel dot in two widgets: at the left of a labelled pill, and over the
 * corner of an icon button. Both look up the dot's colour at each paint from the tone and the
 * theme's brightness, so changing the tone only stores it and asks for a repaint. The button's
 * icon works differently: it is a QIcon made ahead of painting, so it has to be made again when
 * its drawing function or the theme changes.
 */
#include "core/widgets/status_dot.h"

#include "core/theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

namespace morvia {

namespace {
constexpr int kDot = 8;
QFont statusPillFont() { return AppTextStyles::bodyMedium().withSize(13).withWeight(600).font(); }
}  // namespace

QColor statusDotColor(StatusDotTone tone, Brightness brightness) {
  const bool dark = brightness == Brightness::dark;
  switch (tone) {
    case StatusDotTone::ok: return dark ? QColor(0x5F, 0xC7, 0x9E) : QColor(0x0E, 0x7A, 0x57);
    case StatusDotTone::warning: return dark ? QColor(0xE0, 0xA3, 0x3A) : QColor(0xB4, 0x53, 0x09);
    case StatusDotTone::neutral: return dark ? QColor(0xA3, 0x9C, 0x9B) : QColor(0x6F, 0x69, 0x68);
    case StatusDotTone::error: return dark ? QColor(0xF0, 0x85, 0x7A) : QColor(0xB3, 0x26, 0x1E);
  }
  // The switch has no default, so a compiler can warn when a tone is added without a colour; a
  // value outside the enumeration gets an invalid QColor.
  return {};
}

StatusDotPill::StatusDotPill(const QString& label, const QString& tooltip, StatusDotTone tone, QWidget* parent)
    : QAbstractButton(parent), tone_(tone) {
  setText(label);
  setToolTip(tooltip);
  setAccessibleName(label);
  setAccessibleDescription(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusDotPill::setTone(StatusDotTone tone) {
  tone_ = tone;
  update();
}

QSize StatusDotPill::sizeHint() const {
  const int textWidth = QFontMetrics(statusPillFont()).horizontalAdvance(text());
  // Left inset 12, dot 8, gap 8, text, right inset 14: a label 50 wide asks for 92 by 32. The font
  // and the offsets must match those in paintEvent, or the text no longer fits.
  return {12 + kDot + 8 + textWidth + 14, 32};
}

void StatusDotPill::paintEvent(QPaintEvent*) {
  const AppTheme theme = AppTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side centres the 1-wide outline on whole pixels and keeps it inside
  // the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(hasFocus() ? theme.colors.primary : theme.colors.outline, 1));
  p.setBrush(hovered_ ? theme.colors.hoverOverlay : QColor(Qt::transparent));
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  p.setPen(Qt::NoPen);
  p.setBrush(statusDotColor(tone_, theme.brightness));
  p.drawEllipse(QRectF(12, (height() - kDot) / 2.0, kDot, kDot));
  p.setPen(theme.colors.onSurface);
  p.setFont(statusPillFont());
  p.drawText(QRectF(12 + kDot + 8, 0, width() - (12 + kDot + 8), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void StatusDotPill::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void StatusDotPill::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

StatusDotButton::StatusDotButton(AppIcon icon, const QString& tooltip, StatusDotTone tone, QWidget* parent)
    : QToolButton(parent), icon_(icon), tone_(tone) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setAutoRaise(true);
  setIconSize(QSize(24, 24));
  setFixedSize(40, 40);
  paintIcon();
}

void StatusDotButton::setTone(StatusDotTone tone) {
  tone_ = tone;
  update();
}

void StatusDotButton::setRingColor(const QColor& color) {
  ring_ = color;
  update();
}

void StatusDotButton::setIconDrawing(std::function<QIcon(const AppTheme&)> draw) {
  draw_ = std::move(draw);
  paintIcon();
}

void StatusDotButton::paintIcon() {
  const AppTheme theme = AppTheme::of(this);
  setIcon(draw_ ? draw_(theme) : appIcon(icon_, theme.colors.onSurface, 24));
}

void StatusDotButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  const AppTheme theme = AppTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF iconBox((width() - 24) / 2.0, (height() - 24) / 2.0, 24, 24);
  // In the 40 by 40 button the icon box spans 8 to 32, so the dot starts at x 32 - 8 + 2 = 26 and
  // y 6, two past the icon's corner. The ring is centred on the dot's edge and reaches 1 further
  // out.
  const QRectF dot(iconBox.right() - kDot + 2, iconBox.top() - 2, kDot, kDot);
  p.setPen(QPen(ring_.value_or(theme.colors.scaffoldBackground), 2));
  p.setBrush(statusDotColor(tone_, theme.brightness));
  p.drawEllipse(dot);
}

void StatusDotButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  // The icon has the theme's colour drawn into it, so a repaint alone would keep the old one.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) paintIcon();
}

}  // namespace morvia
