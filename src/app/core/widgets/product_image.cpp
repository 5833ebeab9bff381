/*
 * Draws a product's picture cropped to fill a rounded box, or a tinted block with initials or an
 * icon when there is no picture to draw. Construction, show and resize events and a new path lead
 * to requestPicture, which asks the source for one size bucket and stores the answer in picture_
 * and load_. From those two and the options, shown() derives what paintEvent draws, so state
 * changes need only an update(). The generation_ counter ties each answer to the request that
 * caused it.
 */
#include "core/widgets/product_image.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/providers/future_steps.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace morvia {

double productHue(const QString& name) { return static_cast<double>(AppColors::hash31(name) % 360); }

// Takes the first letter of the first two significant words, or two characters of a lone one:
// "Leche de Almendras 1L" gives "LA", "Coca-Cola" gives "CO" because the hyphen is dropped without
// splitting the word.
QString productInitials(const QString& name) {
  static const QSet<QString> stopWords{QStringLiteral("de"),  QStringLiteral("del"), QStringLiteral("la"),
                                       QStringLiteral("el"),  QStringLiteral("los"), QStringLiteral("las"),
                                       QStringLiteral("con"), QStringLiteral("sin"), QStringLiteral("para"),
                                       QStringLiteral("y"),   QStringLiteral("e"),   QStringLiteral("en"),
                                       QStringLiteral("a"),   QStringLiteral("al"),  QStringLiteral("por")};
  static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
  QList<QList<char32_t>> words;
  for (const QString& piece : name.split(blanks, Qt::SkipEmptyParts)) {
    QList<char32_t> kept;
    // Works on code points, so a character that takes two UTF-16 units is never cut in half.
    for (char32_t cp : piece.toUcs4())
      if (QChar::isLetterOrNumber(cp)) kept.append(cp);
    if (!kept.isEmpty()) words.append(kept);
  }
  auto text = [](const QList<char32_t>& cps, qsizetype count) {
    return QString::fromUcs4(cps.constData(), std::min(count, cps.size()));
  };
  QList<QList<char32_t>> preferred;
  for (const auto& w : words) {
    const bool hasLetter = std::any_of(w.begin(), w.end(), [](char32_t cp) { return QChar::isLetter(cp); });
    if (hasLetter && !stopWords.contains(text(w, w.size()).toLower())) preferred.append(w);
  }
  // When only stop words or bare numbers remain, they are used after all: "7 8" gives "78". The
  // "?" is left for names without a letter or digit.
  const QList<QList<char32_t>>& used = preferred.isEmpty() ? words : preferred;
  if (used.isEmpty()) return QStringLiteral("?");
  if (used.size() == 1) return text(used[0], 2).toUpper();
  return (text(used[0], 1) + text(used[1], 1)).toUpper();
}

ProductImage::ProductImage(Options options, std::shared_ptr<ProductImageSource> source, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), source_(std::move(source)) {
  if (options_.size) {
    const int side = static_cast<int>(std::lround(*options_.size));
    setFixedSize(side, side);
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  setAccessibleName(options_.name);
  // Only a fixed side is known this early; a widget that fills its space waits for its resize or
  // show event.
  if (!options_.imagePath.isEmpty() && options_.size) requestPicture();
}

QSize ProductImage::sizeHint() const {
  if (options_.size) return QSize(width(), height());
  return {56, 56};
}

ProductImage::Shown ProductImage::shown() const {
  const bool hasName = !options_.name.trimmed().isEmpty();
  // A name gives initials only when there is no path or the load failed; while a load is pending
  // the icon shows even if a name exists.
  if (options_.imagePath.isEmpty() || load_ == Load::failed) return hasName ? Shown::initials : Shown::icon;
  if (!picture_.isNull()) return Shown::picture;
  return Shown::icon;  // still loading
}

void ProductImage::requestPicture() {
  if (options_.imagePath.isEmpty()) return;
  if (!source_) {
    load_ = Load::failed;
    return;
  }
  double target = options_.size.value_or(std::max(width(), height()));
  // Without a usable size yet, a side of 400 is asked for.
  if (target <= 0) target = 400;
  const int bucket = mediaBucketFor(target, devicePixelRatioF());
  // Repeated show and resize events stop here while the bucket stays the same. A failed bucket
  // stays recorded too, so only another bucket or a new path asks again.
  if (requested_ == bucket) return;
  requested_ = bucket;
  // A picture already held stays on screen while another bucket loads, and a failure of that load
  // leaves it there.
  if (picture_.isNull()) load_ = Load::loading;
  // If the widget grows into a second bucket before the first answers, the first answer carries an
  // older number and is ignored.
  const int generation = ++generation_;
  onUi(
      attempt([&] { return source_->load(options_.imagePath, bucket); }), this,
      [this, generation](const QImage& image) {
        if (generation != generation_) return;
        if (image.isNull()) {
          if (picture_.isNull()) load_ = Load::failed;
        } else {
          picture_ = image;
          load_ = Load::loaded;
        }
        update();
      },
      [this, generation](const Failure&) {
        if (generation != generation_) return;
        if (picture_.isNull()) load_ = Load::failed;
        update();
      });
}

void ProductImage::setImagePath(const QString& path) {
  if (path == options_.imagePath) return;
  options_.imagePath = path;
  // Needed here as well as in requestPicture, which returns before its own increment when the new
  // path is empty or there is no source.
  ++generation_;  // a picture still loading for the previous path is dropped
  picture_ = QImage();
  // Without this reset, the same bucket for the new path would count as already requested.
  requested_.reset();
  load_ = Load::none;
  if (isVisible() || options_.size) requestPicture();
  update();
}

void ProductImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!options_.size) requestPicture();
}

void ProductImage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  requestPicture();
}

void ProductImage::paintFallback(QPainter& p, const QRectF& box, bool withName) const {
  const AppTheme theme = AppTheme::of(this);
  const bool dark = theme.isDark();
  if (withName && !options_.name.trimmed().isEmpty()) {
    const double hue = productHue(options_.name) / 360.0;
    // Background and text share the name's hue and differ in lightness, with the two swapped
    // between light and dark themes.
    p.fillRect(box, QColor::fromHslF(hue, 0.30, dark ? 0.22 : 0.90));
    double side = options_.size.value_or(std::min(box.width(), box.height()));
    if (side <= 0) side = 56;
    QFont font(QString::fromLatin1(kAppFontFamily));
    // The text scales with the side: 56 gives 15.68, rounded to 16 px. The minimum of 1 is there
    // because Qt rejects a pixel size of zero.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(side * 0.28))));
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(font);
    p.setPen(QColor::fromHslF(hue, 0.45, dark ? 0.80 : 0.30));
    p.drawText(box, Qt::AlignCenter, productInitials(options_.name));
    return;
  }
  p.fillRect(box, dark ? QColor(0x0C, 0x2B, 0x20) : QColor(0xDC, 0xEF, 0xE5));
  const int iconSide = std::max(1, static_cast<int>(std::lround(options_.iconSize)));
  const QPixmap icon = iconPixmap(options_.icon, theme.colors.primary, iconSide, devicePixelRatioF());
  p.drawPixmap(QPointF(box.center().x() - iconSide / 2.0, box.center().y() - iconSide / 2.0), icon);
}

void ProductImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (options_.dimmed) p.setOpacity(0.4);
  const QRectF box = rect();
  const CornerRadii& r = options_.borderRadius;
  // Radii are limited to half the shorter side so that neighbouring arcs cannot overlap: a radius
  // of 12 in a 20 by 60 box becomes 10.
  const qreal cap = std::min(box.width(), box.height()) / 2;
  auto c = [cap](qreal v) { return std::min(v, cap); };
  const qreal tl = c(r.topLeft), tr = c(r.topRight), br = c(r.bottomRight), bl = c(r.bottomLeft);
  QPainterPath clip;
  // The outline runs clockwise from the top edge; Qt counts positive angles counter-clockwise,
  // hence the sweeps of -90. Each line ends where the next arc starts.
  clip.moveTo(box.left() + tl, box.top());
  clip.lineTo(box.right() - tr, box.top());
  clip.arcTo(QRectF(box.right() - 2 * tr, box.top(), 2 * tr, 2 * tr), 90, -90);
  clip.lineTo(box.right(), box.bottom() - br);
  clip.arcTo(QRectF(box.right() - 2 * br, box.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  clip.lineTo(box.left() + bl, box.bottom());
  clip.arcTo(QRectF(box.left(), box.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  clip.lineTo(box.left(), box.top() + tl);
  clip.arcTo(QRectF(box.left(), box.top(), 2 * tl, 2 * tl), 180, -90);
  clip.closeSubpath();
  p.setClipPath(clip);
  switch (shown()) {
    case Shown::picture: {
      // Scales to cover the box and centres the result: a 400 by 200 picture in a 56 by 56 box
      // becomes 112 by 56, and the clip cuts 28 from each side.
      const QSizeF scaled = QSizeF(picture_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
      const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                          scaled.height());
      p.drawImage(target, picture_);
      break;
    }
    case Shown::initials: paintFallback(p, box, true); break;
    case Shown::icon: paintFallback(p, box, false); break;
  }
}

}  // namespace morvia
