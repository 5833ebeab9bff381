#pragma once
// Small helpers of the price-list screens: labels in a text style and a theme colour.
#include "core/theme/app_text_styles.h"

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

namespace morvia {

enum class PriceTone { normal, muted, primary, error };

// The colour of a tone in the theme of `context`.
QColor priceToneColor(const QWidget* context, PriceTone tone);
// A plain-text label in `style`.
QLabel* priceLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
// Paints the label's text in the tone's colour, now and after every theme switch.
void setPriceTone(QLabel* label, PriceTone tone, bool semiBold = false);
// A thin divider line.
QWidget* priceDivider(QWidget* parent = nullptr);

}  // namespace morvia
