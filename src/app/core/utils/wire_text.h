#pragma once
// Text as the server sends it, capped and made plain where it arrives: every data
// source's map reads an answer's texts through `cappedFromWire`, so a name of a megabyte
// costs its first few kilobytes from the start, on the thread that maps the answer, and
// never reaches a view whole, and no text carries the controls that reorder the
// program's own text around it. Views still show it as plain text
// (core/widgets/server_text.h), elided to their lines.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

namespace morvia {

// Names, codes and one-line texts: far more than any view shows on a line.
inline constexpr int kServerNameLimit = 4096;
// Notes and descriptions, shown over a few lines.
inline constexpr int kServerNoteLimit = 16384;

// The UTF-8 text `utf8` as at most `limit` characters (never half of a pair), with an
// ellipsis after them when it went on, without the bidirectional embedding, override
// and isolate controls (U+202A to U+202E, U+2066 to U+2069); only the bytes those
// characters can take are decoded.
QString cappedFromWire(const std::string& utf8, int limit = kServerNameLimit);

// The same for a text already decoded.
QString cappedPlainText(const QString& text, int limit = kServerNameLimit);

// The parts that are not empty, joined by `separator` ("Casa Matriz · Caja 1"): a server
// that leaves one of them out leaves no separator hanging at an end.
QString joinPresent(QStringList parts, const QString& separator);

}  // namespace morvia
