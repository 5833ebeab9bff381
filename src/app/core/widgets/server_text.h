#pragma once
// Text that comes from the server (names, codes, notes, messages) enters a view through
// these helpers: cut to a size a view can lay out, stripped of the controls that would
// reorder the program's own text around it, and always shown as plain text, so "<b>"
// reads as "<b>" and a 1 MB name costs no more than its first few kilobytes.
#include "core/utils/wire_text.h"

#include <QtCore/QString>

class QComboBox;
class QLabel;
class QWidget;

namespace morvia {

// `text` without the bidirectional embedding, override and isolate controls (U+202A to
// U+202E, U+2066 to U+2069), cut to `limit` characters (never inside a surrogate pair)
// with an ellipsis when it went on.
QString serverText(const QString& text, int limit = kServerNameLimit);

// Puts server text into `label` as plain text, kept to its lines: a word-wrapped label
// shows at most two lines of a name or six of a note (`limit` above kServerNameLimit),
// cut with an ellipsis and whole in its tool tip; a label that does not wrap, one line,
// which asks for no more width than a long name and is cut to the width it is given.
void setServerText(QLabel* label, const QString& text, int limit = kServerNameLimit);

// A label showing server text as plain text (word wrap as the caller sets it).
QLabel* serverLabel(const QString& text, QWidget* parent = nullptr, int limit = kServerNameLimit);

// One line of server text that ends in an ellipsis when given less room than it asks for;
// the whole (capped) text is its tool tip when it is cut.
QLabel* serverLine(const QString& text, QWidget* parent = nullptr, int limit = kServerNameLimit);

// A combo box whose items are server texts (suppliers, cities, roles): it asks for room
// for `leastChars` characters, never for its longest item (a name of a megabyte made a
// form thousands of pixels wide), and shows what does not fit cut.
void fitServerChoices(QComboBox* box, int leastChars = 16);
// An item's text for such a combo box: one line, capped, without the direction controls.
QString serverChoice(const QString& text);

// True for a label made or filled by the helpers above: the one kind of label that may
// show server text (the hostile pass holds every page to it).
bool isServerLabel(const QLabel* label);

}  // namespace morvia
