#pragma once
// Text fitting shared by the selling screen's views.
#include <QtCore/QString>
#include <QtGui/QFont>

namespace morvia {

// `text` broken into at most `maxLines` lines of `width` at word boundaries (a long word
// is broken where it must), the last line cut with an ellipsis when the text goes on.
QString elideLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace morvia
