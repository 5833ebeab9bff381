/*
 * Shows a ticket's printer bytes as a widget. setBytes interprets them into texts, cuts and image
 * rasters, and a background task turns the rasters into pictures that come back on the UI thread.
 * paintEvent then draws in two passes: texts and cuts in printer dots under a scaled painter, and
 * images in widget coordinates from a cache of resized copies. A generation counter ties each
 * decoding to the bytes that started it, so a late result cannot replace the images of a newer
 * ticket.
 */
#include "features/tickets/presentation/ticket_preview.h"

#include "core/providers/on_ui.h"
#include "platform/background_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {

constexpr double kPageDots = 640;    // 576 of paper and 32 of margin on each side
constexpr double kMarginDots = 32;
constexpr double kReferencePixels = 100;  // text is laid out at this size, then scaled

QFont ticketFont(bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("monospace"), QStringLiteral("Menlo"), QStringLiteral("Consolas"),
                    QStringLiteral("Courier New"), QStringLiteral("Courier")});
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(static_cast<int>(kReferencePixels));
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

}  // namespace

TicketPreview::TicketPreview(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

TicketPreview::~TicketPreview() = default;

void TicketPreview::setBytes(const QByteArray& bytes) {
  bytes_ = bytes;
  render_ = renderEscPos(bytes_);
  setAccessibleName(render_.plainText());
  // Raised even when the new bytes hold no images, so that a decoding still running for the old
  // ones is dropped when it returns.
  const int generation = ++*generation_;
  imagesReady_ = render_.images.isEmpty();
  if (!imagesReady_) {
    // The task works on its own copy because render_ may be replaced while it runs.
    QList<TicketImage> pending = render_.images;
    onUi(
        QtConcurrent::run(backgroundPool(), [pending] {
          QList<QImage> decoded;
          decoded.reserve(pending.size());
          for (const TicketImage& image : pending) decoded.append(toImage(image));
          return decoded;
        }),
        this,
        [this, generation](const QList<QImage>& decoded) {
          if (generation != *generation_) return;  // bytes replaced meanwhile
          images_ = decoded;
          scaled_.clear();
          imagesReady_ = true;
          update();
          Q_EMIT imagesDecoded();
        },
        // The ticket is drawn without its images.
        reportFailure(QStringLiteral("[Boleta] imágenes de la vista previa")));
  }
  // Dropping the old images at once keeps them off the new ticket, since paintEvent draws no more
  // images than images_ holds.
  images_.clear();
  scaled_.clear();
  // The preferred height follows render_.height, so the layout has to ask for it again.
  updateGeometry();
  update();
}

QImage TicketPreview::toImage(const TicketImage& image) {
  QImage out(image.width, image.height, QImage::Format_RGBA8888);
  const int rowBytes = (image.width + 7) / 8;
  const auto* bits = reinterpret_cast<const uchar*>(image.bits.constData());
  for (int i = 0; i < image.height; ++i) {
    auto* line = reinterpret_cast<quint32*>(out.scanLine(i));
    for (int j = 0; j < image.width; ++j) {
      // Each row is padded to whole bytes with the leftmost dot in the highest bit: at width 12 a
      // row takes 2 bytes, and dot 9 of row 1 is byte 3, shifted by 6. Dots beyond the end of the
      // data come out white.
      const qsizetype at = qsizetype(rowBytes) * i + j / 8;
      const bool set = at < image.bits.size() && (bits[at] >> (7 - j % 8)) & 1;
      const uchar v = set ? 0 : 255;
      auto* px = reinterpret_cast<uchar*>(line + j);
      px[0] = px[1] = px[2] = v;
      px[3] = 255;
    }
  }
  return out;
}

int TicketPreview::heightForWidth(int width) const {
  // A render 936 dots high at width 320 needs (936 + 64) * 320 / 640 = 500 pixels.
  return static_cast<int>(std::ceil((render_.height + 2 * kMarginDots) * width / kPageDots));
}

QSize TicketPreview::sizeHint() const { return {320, heightForWidth(320)}; }

void TicketPreview::paintText(QPainter& painter, const TicketText& text) const {
  const double base = text.small ? TicketCells::kFontBHeight : TicketCells::kFontAHeight;
  const double charWidth = text.small ? TicketCells::kFontBWidth : TicketCells::kFontAWidth;
  const double cell = base * text.heightMultiplier;
  const QFont font = ticketFont(text.bold);
  const QFontMetricsF metrics(font);
  // Brings the 100-pixel layout down to 85% of the cell's height: a 24-dot cell gives 24 * 0.85 /
  // 100 = 0.204.
  const double k = cell * 0.85 / kReferencePixels;
  const double laidWidth = metrics.horizontalAdvance(text.text) * k;
  if (laidWidth <= 0) return;
  const double laidHeight = (metrics.ascent() + metrics.descent()) * k;
  const double target = double(text.text.size()) * charWidth * text.widthMultiplier;
  painter.save();
  painter.translate(text.x, text.y + (cell - laidHeight) / 2);
  // The extra horizontal factor stretches or squeezes the string to exactly its number of
  // character cells, so columns line up whichever font the system supplies.
  painter.scale(k * target / laidWidth, k);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPointF(0, metrics.ascent()), text.text);
  painter.restore();
}

void TicketPreview::paintCut(QPainter& painter, double y) {
  const double line = y + 12;
  const QColor grey(0x9E, 0x9E, 0x9E);
  painter.save();
  painter.setPen(QPen(grey, 2));
  // Dashes of 12 dots every 24: the first runs from 40 to 52, the next from 64 to 76.
  for (double x = 40; x < TicketRender::kWidth; x += 24) painter.drawLine(QPointF(x, line), QPointF(x + 12, line));
  QFont font;
  font.setPixelSize(28);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  // drawText takes a baseline, so half the glyph height is subtracted and the ascent added to
  // centre the symbol on the line.
  painter.drawText(QPointF(0, line - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent()), QStringLiteral("\u2702"));
  painter.restore();
}

void TicketPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF paper = QRectF(rect()).adjusted(3, 1, -3, -5);
  // A soft shadow under the paper, then the paper.
  for (int i = 1; i <= 4; ++i) {
    QPainterPath path;
    path.addRoundedRect(paper.adjusted(-i / 2.0, 0, i / 2.0, i), 2 + i, 2 + i);
    painter.fillPath(path, QColor(0, 0, 0, 14));
  }
  painter.fillRect(paper, Qt::white);

  const double s = width() / kPageDots;
  painter.save();
  painter.translate(kMarginDots * s, kMarginDots * s);
  painter.scale(s, s);
  for (const TicketText& text : render_.texts) paintText(painter, text);
  for (const double cut : render_.cuts) paintCut(painter, cut);
  painter.restore();

  // Images go on whole pixels at their pre-scaled size, centred across the place the
  // text's scale gives them.
  const qreal ratio = devicePixelRatioF();
  const QList<QImage>& scaled = scaledImages(s, ratio);
  // While decoding runs, images_ is empty and this is 0; the minimum keeps the index within all
  // three lists.
  const qsizetype shown = std::min({render_.images.size(), images_.size(), scaled.size()});
  for (qsizetype j = 0; j < shown; ++j) {
    const TicketImage& image = render_.images[j];
    const double drawnWidth = scaled[j].width() / ratio;
    const QPointF at((kMarginDots + image.x) * s + (image.width * s - drawnWidth) / 2, (kMarginDots + image.y) * s);
    // Rounds in device pixels and converts back: at ratio 1.5, 10.3 becomes 15.45, then 15, then
    // 10. A position between pixels would blur the modules.
    painter.drawImage(QPointF(std::round(at.x() * ratio) / ratio, std::round(at.y() * ratio) / ratio), scaled[j]);
  }
}

double TicketPreview::imageRatio(double devicePixels) {
  if (devicePixels >= 1) return std::floor(devicePixels);
  // For 0.4 the inverse 2.5 rounds up to 3 and the ratio is 1/3. The small subtraction keeps an
  // inverse that lands just above a whole number from moving to the next one.
  return 1.0 / std::ceil(1.0 / devicePixels - 1e-9);
}

const QList<QImage>& TicketPreview::scaledImages(double scale, qreal pixelRatio) const {
  const double key = scale * pixelRatio;
  // New images in the same number would not be noticed here, so whoever replaces images_ must
  // clear scaled_ too, as setBytes does.
  if (scaled_.size() == images_.size() && scaledFor_ == key) return scaled_;
  scaled_.clear();
  scaledFor_ = key;
  const double r = imageRatio(key);
  for (const QImage& image : images_) {
    const QSize size(std::max(1, int(std::lround(image.width() * r))), std::max(1, int(std::lround(image.height() * r))));
    // At a whole-number ratio every module keeps its width: a 2-dot module of the
    // timbre is one pixel at half size, whichever dot is sampled.
    QImage out = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Makes Qt draw the copy at its pixel size divided by the ratio, the same width that
    // paintEvent computes to centre it.
    out.setDevicePixelRatio(pixelRatio);
    scaled_.append(out);
  }
  return scaled_;
}

}  // namespace morvia
