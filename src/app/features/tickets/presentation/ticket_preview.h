#pragma once
// A ticket on screen exactly as the printer would print it, painted from the very bytes
// sent to the printer: white paper 576 dots wide with 32 dots of margin on each side,
// scaled to the available width.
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

  QByteArray bytes_;
  TicketRender render_;
  QList<QImage> images_;
  bool imagesReady_ = true;
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace morvia
