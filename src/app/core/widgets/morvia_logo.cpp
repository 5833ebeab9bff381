/*
 * Draws one of two SVG wordmarks fitted to the widget: sizing and painting each ask imagePath()
 * for the current choice and fetch its renderer from a cache shared by all logos, so the widget
 * itself keeps no image.
 */
#include "core/widgets/morvia_logo.h"

#include "core/theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cmath>
#include <memory>

namespace morvia {

namespace {
// An image that fails to load stays cached as an invalid renderer. The map holds pointers, so a
// returned reference survives later insertions.
QSvgRenderer& rendererFor(const QString& path) {
  static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
  auto& slot = renderers[path];
  if (!slot) slot = std::make_shared<QSvgRenderer>(path);
  return *slot;
}
}  // namespace

MorviaLogo::MorviaLogo(qreal height, std::optional<bool> inverse, QWidget* parent)
    : QWidget(parent), height_(height), inverse_(inverse) {
  setObjectName(QStringLiteral("MorviaLogo"));
  setAccessibleName(QStringLiteral("Morvia"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool MorviaLogo::isInverse() const { return inverse_.value_or(AppTheme::of(this).isDark()); }

QString MorviaLogo::imagePath() const { return QString::fromLatin1(isInverse() ? kInversePath : kPath); }

QSize MorviaLogo::sizeHint() const {
  const QSizeF box = rendererFor(imagePath()).viewBoxF().size();
  // Without a usable view box the width is four times the height: 20 gives 80 by 20.
  const qreal aspect = box.height() > 0 ? box.width() / box.height() : 4.0;
  return QSize(static_cast<int>(std::ceil(height_ * aspect)), static_cast<int>(std::ceil(height_)));
}

void MorviaLogo::paintEvent(QPaintEvent*) {
  QSvgRenderer& renderer = rendererFor(imagePath());
  if (!renderer.isValid()) return;
  const QSizeF box = renderer.viewBoxF().size();
  if (box.isEmpty()) return;
  // Scaled to fit and centred.
  const qreal scale = std::min(width() / box.width(), height() / box.height());
  // A 100 by 50 box in a 200 by 40 widget gets scale 0.8: drawn 80 by 40, starting at x = 60.
  const QSizeF drawn = box * scale;
  const QRectF target((width() - drawn.width()) / 2.0, (height() - drawn.height()) / 2.0, drawn.width(), drawn.height());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, target);
}

void MorviaLogo::changeEvent(QEvent* event) {
  // A repaint is enough to switch images, since paintEvent asks for the path again.
  if (event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}

}  // namespace morvia
