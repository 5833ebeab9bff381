/*
 * Builds the labels and dividers of the price rows and colours them from the current theme. A
 * label's tone lives in its dynamic properties, and setPriceTone() registers one repaint per label
 * that reads them back at each theme switch.
 */
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include "core/theme/app_theme.h"

#include <QtWidgets/QFrame>

namespace morvia {

QColor priceToneColor(const QWidget* context, PriceTone tone) {
  const AppTheme theme = AppTheme::of(context);
  switch (tone) {
    case PriceTone::normal: return theme.colors.onSurface;
    case PriceTone::muted: return theme.colors.onSurfaceVariant;
    case PriceTone::primary: return theme.colors.primary;
    case PriceTone::error: return theme.colors.error;
  }
  // Reached only by a value outside the enum, which the cast from a stored integer in
  // setPriceTone() makes possible.
  return theme.colors.onSurface;
}

QLabel* priceLabel(const QString& text, const TextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Names come from data, so markup in them must show as typed; Qt's automatic format could render
  // it.
  label->setTextFormat(Qt::PlainText);
  applyTextStyle(label, style);
  return label;
}

void setPriceTone(QLabel* label, PriceTone tone, bool semiBold) {
  // The tone is kept on the label, so that a label toned again (a row rendered anew)
  // follows the switch with its latest tone and one redraw.
  label->setProperty("priceTone", int(tone));
  label->setProperty("priceToneSemiBold", semiBold);
  // Captures only the label and reads the tone when it runs, so the registered copy does not go
  // stale.
  const auto paint = [label] {
    const QColor c = priceToneColor(label, PriceTone(label->property("priceTone").toInt()));
    const bool bold = label->property("priceToneSemiBold").toBool();
    label->setStyleSheet(QStringLiteral("color: %1;%2").arg(c.name(), bold ? QStringLiteral(" font-weight: 600;") : QString()));
  };
  paint();
  // Registers once per label; without the flag, each render of a row would add another redraw.
  if (!label->property("followsPriceTone").toBool()) {
    label->setProperty("followsPriceTone", true);
    redrawOnThemeChange(label, paint);
  }
}

QWidget* priceDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setProperty("divider", true);
  line->setFixedHeight(1);
  return line;
}

}  // namespace morvia
