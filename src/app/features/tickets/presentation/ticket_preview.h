#pragma once
// A ticket on screen exactly as the printer would print it, painted from the very bytes
// sent to the printer: white paper 576 dots wide with 32 dots of margin on each side,
// scaled to the available width. Images (the timbre's PDF417, the Code 128) are drawn
// at a whole-number ratio of dots to pixels (two dots to a pixel, one to one, one to
// two...) no larger than the text's scale and centred where the text's scale puts
// them: a fractional ratio would drop or double modules here and there and the codes
// would no longer read from the screen as they read from paper.
#include "features/tickets/domain/escpos_interpreter.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

namespace morvia {

class TicketPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TicketPreview(QWidget* parent = nullptr);
  ~TicketPreview() override;

  // Interprets the bytes at once and decodes their images in the background; the
  // ticket shows without images until they are ready.
  void setBytes(const QByteArray& bytes);
  const QByteArray& bytes() const { return bytes_; }
  const TicketRender& render() const { return render_; }
  // True once the images of the current bytes are decoded.
  bool imagesReady() const { return imagesReady_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

  // The image of a ticket raster (a set bit is black) as an RGBA picture.
  static QImage toImage(const TicketImage& image);

 Q_SIGNALS:
  void imagesDecoded();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintText(QPainter& painter, const TicketText& text) const;
  static void paintCut(QPainter& painter, double y);
  // The images at the whole-number ratio for the current scale, made when the width or
  // the images change.
  const QList<QImage>& scaledImages(double scale, qreal pixelRatio) const;
  // The ratio of pixels to dots for images at a text scale of `devicePixels` per dot:
  // n when it is at least n (n whole), else 1/n for the smallest n it reaches.
  static double imageRatio(double devicePixels);

  QByteArray bytes_;
  TicketRender render_;
  QList<QImage> images_;
  mutable QList<QImage> scaled_;
  mutable double scaledFor_ = 0;
  bool imagesReady_ = true;
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace morvia
