#pragma once
// The desktop style with check boxes and radio buttons whose edge can be seen: the stock
// edge is drawn a shade darker than the window, faint on the light theme and all but
// gone on the dark one.
#include <QtWidgets/QProxyStyle>

namespace morvia {

class IndicatorOutlineStyle : public QProxyStyle {
 public:
  IndicatorOutlineStyle();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Puts the style on the application once; later calls keep it.
void installIndicatorOutlineStyle();

}  // namespace morvia
