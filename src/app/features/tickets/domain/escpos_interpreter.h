#pragma once
// Reads the very bytes sent to the ticket printer back into what the paper shows: text
// runs, raster images and cuts on a page 576 dots wide. It understands the ESC/POS
// subset the ticket layouts produce, skips whatever else it finds and never fails.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace morvia {

// One run of characters in one style on one line; positions in printer dots.
struct TicketText {
  double x = 0;
  double y = 0;
  QString text;
  bool bold = false;
  bool small = false;  // font B
  int widthMultiplier = 1;
  int heightMultiplier = 1;
  friend bool operator==(const TicketText&, const TicketText&) = default;
};

// A raster image: rows top to bottom, width / 8 bytes a row, most significant bit
// first, a set bit is a black dot.
struct TicketImage {
  double x = 0;
  double y = 0;
  int width = 0;  // dots, a multiple of 8
  int height = 0;
  QByteArray bits;
};

struct TicketRender {
  static constexpr int kWidth = 576;
  int width = kWidth;
  double height = 0;
  QList<TicketText> texts;  // in the order their lines were completed
  QList<TicketImage> images;
  QList<double> cuts;

  // The ticket as text: runs sorted by y then x, runs of one y joined by a blank, lines
  // joined by line feeds.
  QString plainText() const;
};

// Font cells in dots and the gap between printed lines.
struct TicketCells {
  static constexpr int kFontAWidth = 12;
  static constexpr int kFontAHeight = 24;
  static constexpr int kFontBWidth = 9;
  static constexpr int kFontBHeight = 17;
  static constexpr int kLineGap = 6;
};

TicketRender renderEscPos(const QByteArray& bytes);

}  // namespace morvia
