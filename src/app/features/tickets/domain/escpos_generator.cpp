/*
 * Builds a stream of ESC/POS commands in memory, appending to one byte array. The generator keeps
 * a copy of the style the printer is in (alignment, bold, font, sizes), and styleCommands sends a
 * command only for what differs from it. That copy starts at the printer's defaults and holds only
 * while all bytes go through this class. Text is converted first, then measured in dots, then
 * placed with an absolute position, so wrapping and columns rest on fixed character widths.
 */
#include "features/tickets/domain/escpos_generator.h"

#include "features/tickets/domain/ticket_text.h"

#include <algorithm>

namespace morvia {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kFs = 0x1C;
constexpr int kGridParts = 12;
// 576 / 12 = 48 dots a part, which is four font A characters.
constexpr int kGridPartDots = EscPosGenerator::kPaperDots / kGridParts;

// The size command has room for multipliers 1 to 8 only. The lower bound also keeps the character
// width above zero, which textLine and row divide by.
int clampSize(int n) { return std::clamp(n, 1, 8); }

// Grey value of an RGB pixel: its luminance truncated to an integer, in integers so
// that a grey pixel keeps its exact level (in floating point 128 would come out 127).
int greyOf(QRgb pixel) { return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000; }

}  // namespace

// Sends ESC $ with the distance from the left edge, low byte first: 336 goes out as 0x50 0x01.
void EscPosGenerator::position(int dots) {
  bytes_ += kEsc;
  bytes_ += '$';
  bytes_ += static_cast<char>(dots & 0xFF);
  bytes_ += static_cast<char>((dots >> 8) & 0xFF);
}

void EscPosGenerator::styleCommands(const TicketStyle& style) {
  if (style.align != align_) {
    align_ = style.align;
    bytes_ += kEsc;
    bytes_ += 'a';
    // The alignment goes as an ASCII digit, not as a raw 0, 1 or 2; the command accepts both
    // forms.
    bytes_ += align_ == TicketAlign::left ? '0' : align_ == TicketAlign::center ? '1' : '2';
  }
  if (style.bold != bold_) {
    bold_ = style.bold;
    bytes_ += kEsc;
    bytes_ += 'E';
    bytes_ += static_cast<char>(bold_ ? 1 : 0);
  }
  // A style without a font changes nothing here, so font B stays on until some style names font A.
  if (style.font && *style.font != font_) {
    font_ = *style.font;
    bytes_ += kEsc;
    bytes_ += 'M';
    bytes_ += static_cast<char>(font_ == TicketFont::b ? 1 : 0);
  }
  const int width = clampSize(style.width);
  const int height = clampSize(style.height);
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    bytes_ += kGs;
    bytes_ += '!';
    // Width goes in the high half and height in the low half, each less one: double width and
    // double height give 1 + 16 = 17.
    bytes_ += static_cast<char>((height - 1) + 16 * (width - 1));
  }
  // FS . leaves the double-byte character mode, in which pairs of Latin-1 bytes could print as one
  // character. It is sent every time because the mode is not tracked.
  bytes_ += kFs;
  bytes_ += '.';
}

void EscPosGenerator::setStyle(const TicketStyle& style) { styleCommands(style); }

void EscPosGenerator::textLine(const QString& text, const TicketStyle& style) {
  // The style has not been applied yet, so the font it will end up with is worked out here: 576 /
  // 12 = 48 characters in font A, 576 / 24 = 24 at double width.
  const int perLine = kPaperDots / charWidth(style.font.value_or(font_), clampSize(style.width));
  const QString printable = toTicketText(text);
  const QStringList lines = printable.size() > perLine ? wrapTicketText(printable, perLine) : QStringList{printable};
  for (const QString& line : lines) {
    position(0);
    styleCommands(style);
    bytes_ += line.toLatin1();
    bytes_ += '\n';
  }
}

// Prints one line of each column, then calls itself with what did not fit. A column 6 parts wide
// ends at dot 283 and holds 23 characters, so a text of 30 prints 23 and leaves 7 for the next
// line. Each pass takes at least one character from a column or drops its text, so the recursion
// ends.
void EscPosGenerator::row(const QList<TicketColumn>& columns) {
  QList<TicketColumn> rest = columns;
  bool more = false;
  int part = 0;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    const TicketColumn& column = columns[i];
    // Parts beyond the twelfth are held at the paper's edge; a column starting there has no room
    // and its text is dropped.
    const int start = std::min(part, kGridParts) * kGridPartDots;
    part += std::max(column.width, 0);
    const int end = std::max(start, std::min(part, kGridParts) * kGridPartDots - kColumnGap);
    const int cell = charWidth(column.style.font.value_or(font_), clampSize(column.style.width));
    const int capacity = (end - start) / cell;
    const QString text = toTicketText(column.text);
    const QString shown = text.left(capacity);
    // A column too narrow for one character drops its text rather than wrap forever.
    rest[i].text = capacity > 0 ? text.mid(capacity) : QString();
    more = more || !rest[i].text.isEmpty();
    const int used = static_cast<int>(shown.size()) * cell;
    int x = start;
    // With columns of 7 and 5 parts the second one ends at dot 571, so two font A characters (24
    // dots) start at 547.
    if (column.style.align == TicketAlign::right) x = end - used;
    if (column.style.align == TicketAlign::center) x = start + (end - start - used) / 2;
    position(x);
    styleCommands(column.style);
    bytes_ += shown.toLatin1();
  }
  bytes_ += '\n';
  if (more) row(rest);
}

// The default style names no font, so 48 dashes span the full 576 dots only while font A is
// current.
void EscPosGenerator::rule() { textLine(QString(kFontACharsPerLine, QLatin1Char('-'))); }

void EscPosGenerator::feed(int lines) {
  bytes_ += kEsc;
  bytes_ += 'd';
  // The count is a single byte, hence the limit of 255.
  bytes_ += static_cast<char>(std::clamp(lines, 0, 255));
}

void EscPosGenerator::image(const QImage& image) {
  // The command counts whole bytes across and has 16 bits for each size; an image that does not
  // fit this adds nothing.
  if (image.isNull() || image.width() % 8 != 0 || image.width() / 8 > 0xFFFF || image.height() > 0xFFFF) return;
  styleCommands(TicketStyle::centered());
  const int widthBytes = image.width() / 8;
  const int height = image.height();
  bytes_ += kGs;
  bytes_ += 'v';
  bytes_ += '0';
  bytes_ += static_cast<char>(0);
  bytes_ += static_cast<char>(widthBytes & 0xFF);
  bytes_ += static_cast<char>((widthBytes >> 8) & 0xFF);
  bytes_ += static_cast<char>(height & 0xFF);
  bytes_ += static_cast<char>((height >> 8) & 0xFF);
  // A 32-bit format lets each row be read directly as QRgb values.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const qsizetype offset = bytes_.size();
  // The new bytes start at zero because the loop only sets bits. The write pointer is taken after
  // this call, since resizing may move the buffer.
  bytes_.resize(offset + qsizetype(widthBytes) * height, '\0');
  char* out = bytes_.data() + offset;
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1 of the row.
      if (greyOf(line[x]) < 128) out[x / 8] = static_cast<char>(out[x / 8] | (0x80 >> (x % 8)));
    }
    out += widthBytes;
  }
}

void EscPosGenerator::cut() {
  bytes_ += QByteArray(5, '\n');
  bytes_ += kGs;
  bytes_ += 'V';
  bytes_ += '0';
}

}  // namespace morvia
