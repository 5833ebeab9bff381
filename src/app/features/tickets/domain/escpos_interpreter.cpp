/*
 * Replays a stream of ticket bytes on a virtual page and collects what would be printed and where.
 * run reads from pos_, and esc, gs and raster each move pos_ past their whole command. Characters
 * gather in an open run, endRun closes it with the style in force, and flushLine places the
 * finished runs of a line and moves the pen down. Style changes must therefore close the run
 * first, or earlier characters would take the new style. An interpreter serves one stream only,
 * because run moves the results out.
 */
#include "features/tickets/domain/escpos_interpreter.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace morvia {

namespace {

enum class Align { left, center, right };

class EscPosInterpreter {
 public:
  explicit EscPosInterpreter(const QByteArray& bytes) : bytes_(bytes) {}

  TicketRender run() {
    const qsizetype size = bytes_.size();
    while (pos_ < size) {
      const auto b = static_cast<unsigned char>(bytes_[pos_]);
      if (b == 0x1B) {
        esc();
      } else if (b == 0x1D) {
        gs();
      } else if (b == 0x1C) {
        // FS commands are taken as two bytes long, which fits the FS . the generator sends.
        pos_ += 2;
      } else if (b == 0x0A) {
        ++pos_;
        flushLine(true);
      } else if (b < 0x20) {
        ++pos_;
      } else {
        ++pos_;
        character(QChar(static_cast<char16_t>(b)));
      }
    }
    // Text after the last line feed still gets its line; if there is none, no height is added.
    flushLine(false);
    TicketRender render;
    render.height = penY_;
    render.texts = std::move(texts_);
    render.images = std::move(images_);
    render.cuts = std::move(cuts_);
    return render;
  }

 private:
  // A finished piece of the current line. Its x is measured before the line's alignment is
  // applied, because the offset depends on the width of the whole line.
  struct Run {
    double x = 0;
    QString text;
    bool bold = false;
    bool small = false;
    int width = 1;
    int height = 1;
  };

  // The byte k after the command's first byte, 0 past the end.
  int arg(qsizetype k) const {
    const qsizetype at = pos_ + k;
    return at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : 0;
  }

  int charWidth() const { return (small_ ? TicketCells::kFontBWidth : TicketCells::kFontAWidth) * widthMul_; }
  // Takes the style as arguments because flushLine measures finished runs, whose style may differ
  // from the current one.
  static int cellHeight(bool small, int heightMul) {
    return (small ? TicketCells::kFontBHeight : TicketCells::kFontAHeight) * heightMul;
  }

  void character(QChar c) {
    // The first character fixes the alignment of the line. In a generated row whose first column
    // is left aligned, the command sent for a right aligned second column leaves the line alone,
    // and the dot positions stand as they are.
    if (!lineAlign_) lineAlign_ = align_;
    if (!openRun_) openRun_ = OpenRun{penX_, QString()};
    openRun_->text += c;
    penX_ += charWidth();
  }

  // Must run before a change of bold, font, size or horizontal position, as it stamps the run with
  // the current values.
  void endRun() {
    if (!openRun_) return;
    lineRuns_.append(Run{openRun_->x, std::move(openRun_->text), bold_, small_, widthMul_, heightMul_});
    openRun_.reset();
  }

  // Ends the current line. lineFeed matters only when the line is empty: a real line feed then
  // moves down one line height, while a cut, an image or the end of the stream does not.
  void flushLine(bool lineFeed) {
    endRun();
    if (!lineRuns_.isEmpty()) {
      int lineHeight = 0;
      double right = 0;
      for (const Run& r : lineRuns_) {
        lineHeight = std::max(lineHeight, cellHeight(r.small, r.height));
        const int cw = (r.small ? TicketCells::kFontBWidth : TicketCells::kFontAWidth) * r.width;
        right = std::max(right, r.x + double(cw) * double(r.text.size()));
      }
      double offset = 0;
      const Align align = lineAlign_.value_or(Align::left);
      // A centred "CEDIBLE" is 7 * 12 = 84 dots wide, so it moves right by (576 - 84) / 2 = 246.
      if (align == Align::center) offset = std::floor((TicketRender::kWidth - right) / 2);
      if (align == Align::right) offset = TicketRender::kWidth - right;
      // A line wider than the paper starts at the left edge instead of at a negative position.
      if (offset <= 0) offset = 0;
      for (Run& r : lineRuns_) {
        // Runs share their bottom edge: beside a double height run of 48 dots, a normal one of 24
        // sits 24 dots lower.
        texts_.append(TicketText{r.x + offset, penY_ + lineHeight - cellHeight(r.small, r.height), std::move(r.text),
                                 r.bold, r.small, r.width, r.height});
      }
      penY_ += lineHeight + TicketCells::kLineGap;
      lineRuns_.clear();
    } else if (lineFeed) {
      penY_ += cellHeight(small_, heightMul_) + TicketCells::kLineGap;
    }
    penX_ = 0;
    lineAlign_.reset();
  }

  // pos_ is still on the ESC byte here, so arg(1) is the command and arg(2) its first parameter.
  // Each case must step over its full length, or leftover parameters would be read as text.
  void esc() {
    const int command = arg(1);
    switch (command) {
      case 0x40:  // ESC @
        // Resets the style only; the pen and the text already on the line stay.
        endRun();
        align_ = Align::left;
        bold_ = false;
        small_ = false;
        widthMul_ = 1;
        heightMul_ = 1;
        pos_ += 2;
        return;
      case 0x45:  // ESC E n
        endRun();
        bold_ = (arg(2) & 1) != 0;
        pos_ += 3;
        return;
      case 0x4D:  // ESC M n
        endRun();
        small_ = (arg(2) & 1) != 0;
        pos_ += 3;
        return;
      case 0x61: {  // ESC a n
        // The mask makes the digit '1' (0x31) and a raw 1 equal, so both forms of the parameter
        // work.
        const int n = arg(2) & 3;
        align_ = n == 0 ? Align::left : n == 1 ? Align::center : Align::right;
        pos_ += 3;
        return;
      }
      case 0x64: {  // ESC d n
        // The parameter is read before pos_ moves, because arg counts from pos_.
        const int n = arg(2);
        pos_ += 3;
        flushLine(false);
        // Two lines in font A at normal height move the pen by 2 * (24 + 6) = 60 dots.
        penY_ += double(n) * (cellHeight(small_, heightMul_) + TicketCells::kLineGap);
        return;
      }
      case 0x24:  // ESC $ nL nH
        endRun();
        penX_ = arg(2) + 256 * arg(3);
        pos_ += 4;
        return;
      case 0x32:  // ESC 2
        pos_ += 2;
        return;
      case 0x70:  // ESC p m t1 t2
        pos_ += 5;
        return;
      // An unknown command is assumed to have one parameter byte.
      default:
        pos_ += 3;
        return;
    }
  }

  void gs() {
    const int command = arg(1);
    switch (command) {
      case 0x21: {  // GS ! n
        endRun();
        const int n = arg(2);
        // Reverses the generator's packing: 17 gives a width of 2 and a height of 2.
        widthMul_ = ((n >> 4) & 7) + 1;
        heightMul_ = (n & 7) + 1;
        pos_ += 3;
        return;
      }
      case 0x56: {  // GS V m [n]
        const int m = arg(2);
        // Modes 0x41 and 0x42 carry an extra feed byte; the other modes do not.
        pos_ += (m == 0x41 || m == 0x42) ? 4 : 3;
        flushLine(false);
        cuts_.append(penY_);
        // The gap keeps whatever follows the cut apart from it on the page.
        penY_ += 24;
        return;
      }
      case 0x76:  // GS v 0
        raster();
        return;
      default:
        pos_ += 3;
        return;
    }
  }

  // Reads the 8 byte header and the rows of bits after it. An empty image, or one that claims more
  // bytes than are left, ends the reading, since the start of the next command cannot be known.
  void raster() {
    // Sizes in 64 bits: two 16-bit factors never overflow, and the bound check below
    // keeps every read inside the stream.
    const qint64 w = arg(4) + 256 * arg(5);
    const qint64 h = arg(6) + 256 * arg(7);
    const qint64 start = qint64(pos_) + 8;
    const qint64 length = w * h;
    if (w == 0 || h == 0 || start + length > qint64(bytes_.size())) {
      pos_ = bytes_.size();
      return;
    }
    flushLine(false);
    const qint64 dots = 8 * w;
    double x = 0;
    // Uses the current alignment rather than lineAlign_, because an image is not part of a text
    // line.
    if (align_ == Align::center) x = std::floor((TicketRender::kWidth - double(dots)) / 2);
    if (align_ == Align::right) x = double(TicketRender::kWidth - dots);
    if (x < 0) x = 0;
    images_.append(TicketImage{x, penY_, int(dots), int(h), bytes_.mid(start, length)});
    penY_ += double(h);
    pos_ = start + length;
  }

  struct OpenRun {
    double x = 0;
    QString text;
  };

  // Held by reference, so the bytes must outlive the interpreter; renderEscPos uses it up within
  // one expression.
  const QByteArray& bytes_;
  qsizetype pos_ = 0;
  Align align_ = Align::left;
  bool bold_ = false;
  bool small_ = false;
  int widthMul_ = 1;
  int heightMul_ = 1;
  double penY_ = 0;
  double penX_ = 0;
  std::optional<Align> lineAlign_;
  QList<Run> lineRuns_;
  std::optional<OpenRun> openRun_;
  QList<TicketText> texts_;
  QList<TicketImage> images_;
  QList<double> cuts_;
};

}  // namespace

TicketRender renderEscPos(const QByteArray& bytes) { return EscPosInterpreter(bytes).run(); }

QString TicketRender::plainText() const {
  QList<const TicketText*> sorted;
  sorted.reserve(texts.size());
  for (const TicketText& t : texts) sorted.append(&t);
  // Heights are compared exactly, so runs of different character height on one printed line have
  // different y and come out as separate lines of text.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TicketText* a, const TicketText* b) {
    return a->y != b->y ? a->y < b->y : a->x < b->x;
  });
  QString out;
  for (qsizetype i = 0; i < sorted.size(); ++i) {
    if (i > 0) out += sorted[i]->y == sorted[i - 1]->y ? QLatin1Char(' ') : QLatin1Char('\n');
    out += sorted[i]->text;
  }
  return out;
}

}  // namespace morvia
