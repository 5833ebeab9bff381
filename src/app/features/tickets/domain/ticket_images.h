#pragma once
// The raster images that tickets carry, all drawn here: the Code 128 of an internal
// control code, the black bar that frames the factura heading and the timbre placed
// across the paper. Every image is an 8-bit RGB raster on white, a whole number of
// bytes wide.
#include "core/providers/failure.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace morvia {

// A timbre PNG that cannot be placed on the ticket; the message names why.
class TimbreFormatException : public Failure {
 public:
  explicit TimbreFormatException(const QString& message) : Failure(message) {}
};

struct TicketImageSizes {
  static constexpr int kPaperDots = 576;
  static constexpr int kCode128Width = 384;
  static constexpr int kCode128BarHeight = 70;
  static constexpr int kCode128TextTop = 82;
  static constexpr int kCode128FontPixels = 24;
  static constexpr int kRuleHeight = 6;
  static constexpr int kTimbreMargin = 51;
};

// The Code 128 symbol of `value` (code sets chosen by the encoder) stretched over 384 x
// 70 dots, with the value centred below it in a 24-pixel font. Drawing the text needs
// the process's QGuiApplication. A value that cannot be encoded gives its text alone.
QImage renderCode128(const QString& value);

// A black bar 576 dots wide and 6 high.
QImage renderRule();

// The timbre PNG centred on a 576-dot-wide white image with 51 white rows above and
// below. Throws TimbreFormatException when the bytes are not a PNG or the PNG is wider
// than 568 dots.
QImage timbreImageFromPng(const QByteArray& png);

}  // namespace morvia
