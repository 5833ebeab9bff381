/*
 * Paints an icon and one line of text by hand. The line is composed once in the constructor and
 * kept whole, for the tooltip and the accessible name; shortening happens only while painting,
 * against the width of that moment.
 */
#include "features/home/presentation/widgets/active_store_label.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/plain_text.h"

#include <QtGui/QPainter>

namespace morvia {

namespace {
constexpr int kIconSize = 16;
constexpr int kGap = 6;

// Measuring and painting both take the font from here, so the size hint matches what is drawn.
QFont labelFont() { return AppTextStyles::bodyMedium().withSize(13).font(); }
}  // namespace

ActiveStoreLabel::ActiveStoreLabel(const QString& storeName, const QString& storeAddress, QWidget* parent)
    : QWidget(parent), line_(lineFor(storeName, storeAddress)) {
  setObjectName(QStringLiteral("ActiveStoreLabel"));
  setAccessibleName(line_);
  setToolTip(plainToolTip(line_));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A name "Centro" with address "Calle 1" gives "Centro · Calle 1"; without a name it is "— · Calle
// 1", and with neither just "—".
QString ActiveStoreLabel::lineFor(const QString& storeName, const QString& storeAddress) {
  QString line = storeName.isEmpty() ? QStringLiteral("—") : storeName;
  if (!storeAddress.isEmpty()) line += QStringLiteral(" · ") + storeAddress;
  return line;
}

QSize ActiveStoreLabel::sizeHint() const {
  const QFontMetrics fm(labelFont());
  return QSize(kIconSize + kGap + fm.horizontalAdvance(line_), std::max(kIconSize, fm.height()) + 2);
}

// Leaves 24 px for text after the icon and gap, 46 px in all, so a layout may squeeze the label
// far below its full line.
QSize ActiveStoreLabel::minimumSizeHint() const { return QSize(kIconSize + kGap + 24, sizeHint().height()); }

void ActiveStoreLabel::paintEvent(QPaintEvent*) {
  const AppTheme theme = AppTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = theme.colors.onSurfaceVariant;
  p.drawPixmap(QPoint(0, (height() - kIconSize) / 2),
               shellIconPixmap(QStringLiteral("store"), color, kIconSize, devicePixelRatioF()));
  const QFont font = labelFont();
  p.setFont(font);
  p.setPen(color);
  const QRect text(kIconSize + kGap, 0, width() - kIconSize - kGap, height());
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(line_, Qt::ElideRight, text.width()));
}

}  // namespace morvia
