#pragma once
// Text from outside the program (server messages, names, addresses) is shown as it is:
// never interpreted as markup, so "<b>" reads as "<b>" and "<script>" is not hidden.
#include <QtCore/QString>

namespace morvia {

// A tool tip that shows `text` literally. Tool tips guess rich text from the first tag,
// so the text goes escaped inside an explicit rich-text block.
inline QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return {};
  return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

}  // namespace morvia
