/*
 * Fits text into a limited number of lines: QTextLayout finds the breaks and the pieces are joined
 * with newlines.
 */
#include "features/pos/presentation/widgets/pos_text.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTextLayout>

namespace morvia {

QString elideLines(const QString& text, const QFont& font, int width, int maxLines) {
  if (width <= 0 || maxLines <= 0) return QString();
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  for (int i = 0; i < maxLines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // On the last allowed line, the whole rest of the text is elided, not just this line's part,
    // which would fit and so get no ellipsis.
    if (i == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
      lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(),
                                             Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines.join(QLatin1Char('\n'));
}

}  // namespace morvia
