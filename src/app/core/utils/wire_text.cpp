#include "core/utils/wire_text.h"

#include <algorithm>

namespace morvia {

QString cappedFromWire(const std::string& utf8, int limit) {
  limit = std::max(0, limit);
  // A character takes at most four bytes and gives at most two code units, so these bytes
  // hold more than `limit` code units whenever the text goes on past them: a sequence cut
  // at their end only ever lands in the part cut off below.
  const std::size_t bytes = std::min(utf8.size(), static_cast<std::size_t>(limit) * 4);
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(bytes));
  if (text.size() <= limit) return text;
  qsizetype end = limit;
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  text.truncate(end);
  text.append(QChar(0x2026));
  return text;
}

}  // namespace morvia
