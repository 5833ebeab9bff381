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
  return theme.colors.onSurface;
}

QLabel* priceLabel(const QString& text, const TextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  applyTextStyle(label, style);
  return label;
}

void setPriceTone(QLabel* label, PriceTone tone, bool semiBold) {
  const QColor c = priceToneColor(label, tone);
  label->setStyleSheet(QStringLiteral("color: %1;%2").arg(c.name(), semiBold ? QStringLiteral(" font-weight: 600;") : QString()));
}

QWidget* priceDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setProperty("divider", true);
  line->setFixedHeight(1);
  return line;
}

}  // namespace morvia
