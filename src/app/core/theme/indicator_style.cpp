#include "core/theme/indicator_style.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>

namespace morvia {

namespace {
// The desktop's style by its name; a style sheet's own style has none.
QStyle* desktopStyle() {
  const QString name = QApplication::style() ? QApplication::style()->name() : QString();
  return QStyleFactory::create(name.isEmpty() ? QStringLiteral("Fusion") : name);
}
}  // namespace

IndicatorOutlineStyle::IndicatorOutlineStyle() : QProxyStyle(desktopStyle()) {
  setObjectName(QStringLiteral("IndicatorOutlineStyle"));
}

void IndicatorOutlineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                          const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton;
  if (!indicator || !option) return;
  // The keyboard's focus keeps the highlighted outline the style drew.
  if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  // The theme's muted text colour (its palette's Dark): a control's edge needs more
  // contrast than the dividers' outline colour gives.
  QColor outline = option->palette.color(QPalette::Dark);
  if (!(option->state & State_Enabled)) outline.setAlphaF(0.5f);
  painter->setPen(QPen(outline, 1));
  painter->setBrush(Qt::NoBrush);
  const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -1.5, -1.5);
  if (element == PE_IndicatorRadioButton)
    painter->drawEllipse(box);
  else
    painter->drawRect(box);
  painter->restore();
}

void installIndicatorOutlineStyle() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Once a style sheet is set the application's style is the sheet's, with this one
  // beneath it: whether it is in place is kept here, not read back from the application.
  static QPointer<IndicatorOutlineStyle> installed;
  if (installed) return;
  installed = new IndicatorOutlineStyle;
  QApplication::setStyle(installed);
}

}  // namespace morvia
