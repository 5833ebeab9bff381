#pragma once
// Text as the server sends it, capped where it arrives: a name of a megabyte costs its
// first few kilobytes from the start, on the thread that maps the answer, and never
// reaches a view whole. Views still show it through core/widgets/server_text.h (plain
// text, no reordering controls).
#include <QtCore/QString>

#include <string>

namespace morvia {

// Names, codes and one-line texts: far more than any view shows on a line.
inline constexpr int kServerNameLimit = 4096;
// Notes and descriptions, shown over a few lines.
inline constexpr int kServerNoteLimit = 16384;

// The UTF-8 text `utf8` as at most `limit` characters (never half of a pair), with an
// ellipsis after them when it went on; only the bytes those characters can take are
// decoded.
QString cappedFromWire(const std::string& utf8, int limit = kServerNameLimit);

}  // namespace morvia
