#include "core/widgets/drop_shadow.h"

#include "core/theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace morvia {

namespace {

// How far the blur reaches past the shape, in whole logical pixels: whole, so that a
// card rising under the mouse asks for a handful of pictures rather than one per frame.
int reachOf(const BoxShadow& shadow) { return std::max(0, static_cast<int>(std::lround(shadow.blurRadius))); }

// A one-pole blur forth and back along every row, then every column, on an alpha plane:
// the exponential blur of Qt's own drop shadow, so the cards keep the look they had with
// it. A pixel's weight has fallen to 2/255 at `radius` pixels.
void blurAlpha(std::vector<float>& alpha, int width, int height, double radius) {
  if (radius <= 0) return;
  const float take = static_cast<float>(1.0 - std::exp(std::log(2.0 / 255.0) / radius));
  const auto blurLines = [&](int lines, int length, int step, int lineStep) {
    for (int line = 0; line < lines; ++line) {
      float* at = alpha.data() + static_cast<std::ptrdiff_t>(line) * lineStep;
      float z = 0;
      for (int i = 0; i < length; ++i) at[i * step] = z += take * (at[i * step] - z);
      for (int i = length - 2; i >= 0; --i) at[i * step] = z += take * (at[i * step] - z);
    }
  };
  blurLines(height, width, 1, width);
  blurLines(width, height, width, 1);
}

// The shadow of a rounded rectangle that fills `extent` less the blur's reach on every
// side, in the shadow's colour at full strength (the painter lays it down at the
// colour's alpha). Along an axis longer than two slices and a middle, the picture is
// only its slices and a short middle that stretches: `margins` gives the slices, and
// stays 0 along an axis drawn whole. Kept in the pixmap cache.
QPixmap shadowPicture(const QSize& extent, qreal cornerRadius, const BoxShadow& shadow, qreal ratio,
                      QMargins& margins) {
  const int reach = reachOf(shadow);
  const QSize shape = extent - QSize(2 * reach, 2 * reach);
  const qreal radius = std::clamp(cornerRadius, 0.0, std::max(0, std::min(shape.width(), shape.height())) / 2.0);
  // From the outer edge to where the blurred curve of a corner ends.
  const int slice = 2 * reach + static_cast<int>(std::ceil(radius));
  const int sliced = 2 * slice + 2;
  const bool sliceX = extent.width() >= sliced;
  const bool sliceY = extent.height() >= sliced;
  const QSize size(sliceX ? sliced : extent.width(), sliceY ? sliced : extent.height());
  margins = QMargins(sliceX ? slice : 0, sliceY ? slice : 0, sliceX ? slice : 0, sliceY ? slice : 0);

  const QString key = QStringLiteral("drop-shadow:%1x%2:%3:%4:%5:%6")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(radius)
                          .arg(reach)
                          .arg(shadow.color.rgb(), 6, 16)
                          .arg(ratio);
  QPixmap picture;
  if (QPixmapCache::find(key, &picture)) return picture;

  const int width = std::max(1, static_cast<int>(std::ceil(size.width() * ratio)));
  const int height = std::max(1, static_cast<int>(std::ceil(size.height() * ratio)));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(reach, reach, -reach, -reach), radius, radius);
  }
  std::vector<float> alpha(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) alpha[static_cast<size_t>(y) * width + x] = qAlpha(line[x]) / 255.0f;
  }
  blurAlpha(alpha, width, height, reach * ratio);
  const QRgb colour = shadow.color.rgb();
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int a = std::clamp(static_cast<int>(std::lround(alpha[static_cast<size_t>(y) * width + x] * 255)), 0, 255);
      line[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), a));
    }
  }
  picture = QPixmap::fromImage(image);
  picture.setDevicePixelRatio(ratio);
  QPixmapCache::insert(key, picture);
  return picture;
}

}  // namespace

DropShadow::DropShadow(QWidget* target, qreal cornerRadius, Look look)
    : QWidget(nullptr), target_(target), cornerRadius_(cornerRadius), look_(std::move(look)) {
  setObjectName(QStringLiteral("DropShadow"));
  // The parent's own children (a layout's, a page's walk over them) never hear of it.
  setAttribute(Qt::WA_NoChildEventsForParent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  shadow_ = look_(AppTheme::of(target));
  target->installEventFilter(this);
  connect(target, &QObject::destroyed, this, [this] { delete this; });
  redrawOnThemeChange(target, [self = QPointer<DropShadow>(this)] {
    if (self) self->refresh();
  });
  followParent();
}

void DropShadow::refresh() {
  if (!target_) return;
  shadow_ = look_(AppTheme::of(target_));
  followGeometry();
  update();
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        followGeometry();
        break;
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
        followVisibility();
        break;
      case QEvent::ParentChange:
        followParent();
        break;
      case QEvent::ZOrderChange:
        if (parentWidget() && parentWidget() == target_->parentWidget()) stackUnder(target_);
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DropShadow::followParent() {
  QWidget* parent = target_->parentWidget();
  if (parentWidget() != parent) setParent(parent);
  if (parent) {
    stackUnder(target_);
    followGeometry();
  }
  followVisibility();
}

void DropShadow::followGeometry() {
  if (!parentWidget()) return;
  const int reach = reachOf(shadow_);
  setGeometry(target_->geometry()
                  .translated(static_cast<int>(std::lround(shadow_.offset.x())), static_cast<int>(std::lround(shadow_.offset.y())))
                  .adjusted(-reach, -reach, reach, reach));
}

void DropShadow::followVisibility() {
  // A target not hidden by hand shows with its parent, and so does its shadow.
  setVisible(parentWidget() && !target_->isHidden());
}

void DropShadow::paintEvent(QPaintEvent*) {
  if (!target_ || !shadow_.color.isValid() || shadow_.color.alpha() == 0) return;
  QMargins margins;
  const QPixmap picture = shadowPicture(size(), cornerRadius_, shadow_, devicePixelRatioF(), margins);
  QPainter painter(this);
  painter.setOpacity(shadow_.color.alphaF());
  qDrawBorderPixmap(&painter, rect(), margins, picture);
}

}  // namespace morvia
