#pragma once
// Text for places that take only ISO-8859-1 (the ticket printer, the signed tax
// documents): one character per code point of the input, each printable in Latin-1.
#include <QtCore/QString>

namespace morvia {

// - typographic apostrophes and the acute accent become "'", the closing guillemet a
//   straight double quote, a no-break space a space and a bullet ".";
// - a character outside Latin-1 becomes its nearest plain form when that is one
//   Latin-1 letter or sign ("—" -> "-", "“" -> '"', "ő" -> "o"), else "?";
// - control characters (line breaks, tabs, ESC and the like) become a space, so a
//   typed text can never turn into a printer command or break a line of a layout.
QString toLatin1Text(const QString& text);

}  // namespace morvia
