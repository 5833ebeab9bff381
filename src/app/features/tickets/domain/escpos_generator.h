#pragma once
// The ESC/POS command generator of every ticket: 80 mm paper, 576 dots a line, font A
// (48 characters of 12 dots) and font B (64 characters of 9 dots). It is pure: the
// same calls always give the same bytes. It never sends a printer reset nor selects a
// character table; texts go as Latin-1 (see ticket_text.h).
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace morvia {

enum class TicketAlign { left, center, right };
enum class TicketFont { a, b };

// A style as the layouts ask for it. A style that names no font keeps the current one.
struct TicketStyle {
  TicketAlign align = TicketAlign::left;
  bool bold = false;
  std::optional<TicketFont> font = std::nullopt;
  int width = 1;   // 1 to 8
  int height = 1;  // 1 to 8

  static TicketStyle centered(bool bold = false) { return {TicketAlign::center, bold}; }
  static TicketStyle boldLeft() { return {TicketAlign::left, true}; }
  friend bool operator==(const TicketStyle&, const TicketStyle&) = default;
};

// One column of a row: its share of the line in twelfths and its style (the style's
// alignment places the text inside the column).
struct TicketColumn {
  QString text;
  int width = 6;
  TicketStyle style = {};
};

class EscPosGenerator {
 public:
  static constexpr int kPaperDots = 576;
  static constexpr int kColumnGap = 5;
  static constexpr int kFontACharsPerLine = 48;

  // One line of text in `style`. A text wider than the paper (48 characters in font A at
  // normal width, 24 at double width) wraps between words, a word longer than a line
  // being cut, and each piece is a line of its own in the same style: nothing runs past
  // the paper's edge, on paper or in the preview.
  void textLine(const QString& text, const TicketStyle& style = {});
  // Columns on a grid of twelve equal parts; a text too long for its column goes on
  // in the same column on the following line(s).
  void row(const QList<TicketColumn>& columns);
  // A full line of "-" in the default style.
  void rule();
  // `lines` empty lines (ESC d n).
  void feed(int lines);
  // The image centred, one bit a dot (a dot where the grey value is below 128). The
  // width must be a whole number of bytes; an empty image adds nothing.
  void image(const QImage& image);
  // Five empty lines and a full cut.
  void cut();
  // Changes the current style without printing.
  void setStyle(const TicketStyle& style);

  const QByteArray& bytes() const { return bytes_; }

  // Characters of one line at a character width of `width` in `font`.
  static int charWidth(TicketFont font, int width = 1) { return (font == TicketFont::b ? 9 : 12) * width; }

 private:
  void styleCommands(const TicketStyle& style);
  void position(int dots);

  QByteArray bytes_;
  TicketAlign align_ = TicketAlign::left;
  bool bold_ = false;
  TicketFont font_ = TicketFont::a;
  int width_ = 1;
  int height_ = 1;
};

}  // namespace morvia
