#include "core/utils/wire_text.h"

#include <algorithm>
#include <cstring>

namespace morvia {

namespace {

bool isReorderingControl(char16_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

}  // namespace

QString cappedPlainText(const QString& text, int limit) {
  limit = std::max(0, limit);
  const qsizetype size = text.size();
  const bool tooLong = size > limit;
  qsizetype end = tooLong ? limit : size;
  // Never leave half of a character made of two code units.
  if (tooLong && end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  const bool clean = std::none_of(text.cbegin(), text.cbegin() + end,
                                  [](QChar c) { return isReorderingControl(c.unicode()); });
  QString out;
  if (clean) {
    if (!tooLong) return text;  // shared, not copied: the common case costs one scan
    out = text.left(end);
  } else {
    out.reserve(end + 1);
    for (qsizetype i = 0; i < end; ++i)
      if (!isReorderingControl(text.at(i).unicode())) out.append(text.at(i));
  }
  if (tooLong) out.append(QChar(0x2026));
  return out;
}

QString cappedFromWire(const std::string& utf8, int limit) {
  limit = std::max(0, limit);
  // Most texts are short and hold none of the controls (each of them begins with the byte
  // 0xE2 in UTF-8): decoded as they are, with no scan of their characters. An answer
  // holds some twenty texts an item, and 100,000 items.
  if (utf8.size() <= static_cast<std::size_t>(limit) && !std::memchr(utf8.data(), 0xE2, utf8.size()))
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // A character takes at most four bytes and gives at most two code units, so these bytes
  // hold more than `limit` code units whenever the text goes on past them: a sequence cut
  // at their end only ever lands in the part cut off.
  const std::size_t bytes = std::min(utf8.size(), static_cast<std::size_t>(limit) * 4);
  return cappedPlainText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(bytes)), limit);
}

QString joinPresent(QStringList parts, const QString& separator) {
  parts.removeAll(QString());
  return parts.join(separator);
}

}  // namespace morvia
