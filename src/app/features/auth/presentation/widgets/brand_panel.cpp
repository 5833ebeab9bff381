/*
 * Paints a gradient, then scatters translucent white squares over a grid of kCell pixels. squareAt
 * depends only on the cell and the row count, so repaints at one size draw the same pattern, while
 * a new row count rescales the squares.
 */
#include "features/auth/presentation/widgets/brand_panel.h"

#include "core/theme/app_theme.h"
#include "core/widgets/morvia_logo.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

quint32 cellHash(int row, int column) {
  quint32 h = static_cast<quint32>(row) * 73856093u ^ static_cast<quint32>(column) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

}  // namespace

BrandPanel::BrandPanel(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the background first, so paintEvent must cover the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(40, 40, 40, 40);
  auto* logo = new MorviaLogo(36, true, this);
  column->addWidget(logo, 0, Qt::AlignLeft | Qt::AlignTop);
  column->addStretch(1);
}

// About one cell in three gets a square. Sides run from 3 to 5 pixels in the top row and from 6 to
// 13 in the bottom one. A single row counts as the bottom, which avoids dividing by zero.
BrandPanel::Square BrandPanel::squareAt(int row, int column, int rows) {
  const quint32 h = cellHash(row, column);
  if (h % 3 != 0) return {};
  const double depth = rows > 1 ? static_cast<double>(row) / (rows - 1) : 1.0;  // 0 at the top, 1 at the bottom
  const int side = 2 + static_cast<int>((4 + (h >> 4) % 8) * (0.3 + 0.7 * depth));
  const double opacity = (0.02 + ((h >> 8) % 5) * 0.01) * (0.4 + 1.2 * depth);
  return {std::min(side, kCell - 4), opacity};
}

void BrandPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool dark = AppTheme::of(this).brightness == Brightness::dark;
  QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
  gradient.setColorAt(0, dark ? QColor(0x06, 0x3A, 0x2A) : QColor(0x0E, 0x7A, 0x57));
  gradient.setColorAt(1, dark ? QColor(0x02, 0x1E, 0x15) : QColor(0x06, 0x4A, 0x34));
  p.fillRect(rect(), gradient);
  // The extra one covers the partial cell at the edge: a height of 100 gives 4 rows.
  const int rows = height() / kCell + 1;
  const int columns = width() / kCell + 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const Square s = squareAt(r, c, rows);
      if (s.side <= 0) continue;
      QColor white(Qt::white);
      white.setAlphaF(std::clamp(s.opacity, 0.0, 1.0));
      const int x = c * kCell + (kCell - s.side) / 2;
      const int y = r * kCell + (kCell - s.side) / 2;
      p.fillRect(QRect(x, y, s.side, s.side), white);
    }
  }
}

}  // namespace morvia
