/*
 * Renders live widgets into images for tests: a window together with its open overlays, or the set
 * of colours in each visible label.
 */
#include "screens/screen_capture.h"

#include "core/widgets/modal_overlay.h"

#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace morvia::test {

QImage grabWithOverlays(QWidget* window) {
  QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QPainter painter(&image);
  // Global positions give both windows one coordinate system: an overlay at (130, 90) over a
  // window at (100, 50) is drawn at (30, 40).
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  for (ModalOverlay* overlay : ModalOverlay::openOverlays())
    painter.drawImage(overlay->mapToGlobal(QPoint(0, 0)) - origin, overlay->grab().toImage());
  return image;
}

QList<QList<QRgb>> shownLabelColours(QWidget* root) {
  QList<QList<QRgb>> colours;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisible()) continue;
    const QImage picture = label->grab().toImage();
    QSet<QRgb> seen;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) seen.insert(picture.pixel(x, y));
    // A QSet has no fixed order; sorting makes equal sets compare equal as lists.
    QList<QRgb> sorted(seen.begin(), seen.end());
    std::sort(sorted.begin(), sorted.end());
    colours << sorted;
  }
  return colours;
}

}  // namespace morvia::test
