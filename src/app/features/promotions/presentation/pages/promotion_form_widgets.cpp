/*
 * Builds the small styled widgets that the promotion form is put together from: titles, cards,
 * switches with a subtitle, buttons and icons. Each function makes a new widget under the given
 * parent and returns it; nothing is remembered between calls. Signals are left unconnected, so the
 * caller can set a starting value before it listens. Icon buttons and text buttons take their
 * colour from the parent's theme when they are made.
 */
#include "features/promotions/presentation/pages/promotion_form_widgets.h"

#include "core/theme/app_theme.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia::promotion_ui {

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, AppTextStyles::headerTitle().withWeight(700));
  // Its room above and to the left as the style sheet's padding: contents margins given
  // before the style sheet polished the label were taken back by it ("Estado", made in
  // its own section, stood 4 px left of the other titles with no room above).
  label->setStyleSheet(QStringLiteral("QLabel { padding: 12px 0px 0px 4px; }"));
  return label;
}

// Returns the frame and hands its layout back through column, which must not be null. The frame
// owns the layout, so the caller just adds to it.
QFrame* card(QVBoxLayout** column, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setProperty("card", true);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(12);
  *column = layout;
  return frame;
}

// toggle must not be null, while subtitleLabel may be, for a caller that won't change the subtitle
// later.
QWidget* switchRow(QCheckBox** toggle, const QString& title, const QString& subtitle, QLabel** subtitleLabel,
                   QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  *toggle = new QCheckBox(title, row);
  (*toggle)->setCursor(Qt::PointingHandCursor);
  column->addWidget(*toggle);
  QLabel* sub = muted(subtitle, row, true);
  sub->setContentsMargins(26, 0, 0, 0);
  // An empty subtitle is hidden so that it takes no height. The label still exists, and a caller
  // that asked for it can fill it and show it.
  sub->setVisible(!subtitle.isEmpty());
  column->addWidget(sub);
  if (subtitleLabel) *subtitleLabel = sub;
  return row;
}

QLabel* muted(const QString& text, QWidget* parent, bool small) {
  auto* label = new QLabel(text, parent);
  label->setProperty("muted", true);
  label->setWordWrap(true);
  if (small) applyTextStyle(label, AppTextStyles::productSub());
  return label;
}

QPushButton* textButton(const QString& text, PromoIcon icon, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("variant", QStringLiteral("text"));
  button->setIcon(promoIcon(icon, AppTheme::of(parent).colors.primary, 18));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QToolButton* iconButton(PromoIcon icon, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIcon(promoIcon(icon, AppTheme::of(parent).colors.onSurface, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tooltip);
  // The button has no text, so the tooltip doubles as the name that screen readers announce.
  button->setAccessibleName(tooltip);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QLabel* iconLabel(PromoIcon icon, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  // Without a parent the ratio falls back to 1.0. At a ratio of 2 a 16 px icon covers 32 device
  // pixels, hence the ratio is passed on with the size.
  label->setPixmap(promoIconPixmap(icon, color, size, parent ? parent->devicePixelRatioF() : 1.0));
  label->setFixedSize(size, size);
  return label;
}

}  // namespace morvia::promotion_ui
