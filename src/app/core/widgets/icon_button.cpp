/*
 * Builds buttons whose look comes from dynamic properties that the style sheet matches, all set
 * before the button is handed back. Each factory takes the tooltip and the accessible name from
 * one string, because an icon or a glyph alone gives a screen reader nothing useful to say.
 */
#include "core/widgets/icon_button.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/initial_focus.h"

#include <QtGui/QIcon>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia {

QPushButton* makeFilledIconButton(const QIcon& icon, const QString& tip, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setProperty("variant", QStringLiteral("filled"));
  b->setProperty("iconOnly", true);
  // Inside a QDialog a push button is auto-default unless told otherwise, so Return pressed in a
  // field could click this one.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  b->setIcon(icon);
  b->setIconSize(QSize(20, 20));
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  return b;
}

QToolButton* makeFlatIconButton(const QString& glyph, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setProperty("flatIcon", true);  // the style sheet's round look, sized there
  b->setAutoRaise(true);
  b->setText(glyph);
  b->setCursor(Qt::PointingHandCursor);
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  return b;
}

QPushButton* makeDeleteButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", QStringLiteral("text"));
  b->setProperty("deletes", true);  // the style sheet's error colour for its text
  markDestructive(b);
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  b->setToolTip(text);
  b->setAccessibleName(text);
  setThemedIcon(b, AppIcon::trash, [](const AppTheme& theme) { return theme.colors.error; }, 18);
  b->setIconSize(QSize(18, 18));
  return b;
}

}  // namespace morvia
