#pragma once
// Texts as the ticket printer takes them: one Latin-1 byte per character.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia {

// The text with every character the printer can print as itself (toLatin1Text): a sale
// whose names carry a character outside Latin-1 still prints.
QString toTicketText(const QString& text);

// toTicketText encoded as Latin-1.
QByteArray encodeTicketText(const QString& text);

// The first `length` characters of `text` when it is longer, else the text unchanged.
QString fitText(const QString& text, int length);

// Greedy word wrap at `width` characters: runs of white space split words; a word
// longer than the width is cut into pieces of the width. A width below 1 gives the
// text unchanged as one line; an empty text gives one empty line.
QStringList wrapTicketText(const QString& text, int width);

}  // namespace morvia
