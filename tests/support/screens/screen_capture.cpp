#include "screens/screen_capture.h"

#include "core/widgets/modal_overlay.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace morvia::test {

QImage grabWithOverlays(QWidget* window) {
  QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QPainter painter(&image);
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  for (ModalOverlay* overlay : ModalOverlay::openOverlays())
    painter.drawImage(overlay->mapToGlobal(QPoint(0, 0)) - origin, overlay->grab().toImage());
  return image;
}

}  // namespace morvia::test
