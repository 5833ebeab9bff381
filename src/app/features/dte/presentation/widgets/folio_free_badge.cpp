/*
 * Draws the two signs of how far a folio range has been used: a text pill and a thin bar. The
 * colour functions stand apart from the widgets and take the theme's darkness as an argument, and
 * both paint events read the theme afresh, so a repaint follows a theme change. The bar works out
 * its used share once, when it is built, and needs a new widget to show other figures.
 */
#include "features/dte/presentation/widgets/folio_free_badge.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace morvia {

namespace {

QFont folioBadgeFont() { return AppTextStyles::productSub().withWeight(600).tabular().font(); }

}  // namespace

FolioBadgeColors folioBadgeColors(FolioFreeLevel level, bool dark, const QColor& errorContainer) {
  switch (level) {
    case FolioFreeLevel::none:
      return {dark ? QColor(0xF0, 0x85, 0x7A) : QColor(0xB3, 0x26, 0x1E), errorContainer};
    case FolioFreeLevel::low:
      return dark ? FolioBadgeColors{QColor(0xE0, 0xA3, 0x3A), QColor(0x3A, 0x2A, 0x0C)}
                  : FolioBadgeColors{QColor(0xB4, 0x53, 0x09), QColor(0xF8, 0xE7, 0xD0)};
    case FolioFreeLevel::ok:
      break;
  }
  // Reached by `ok`, which leaves the switch instead of returning, so a level outside the enum
  // gets these neutral colours as well.
  return dark ? FolioBadgeColors{QColor(0xE6, 0xE3, 0xE2), QColor(0x2A, 0x26, 0x25)}
              : FolioBadgeColors{QColor(0x20, 0x1E, 0x1D), QColor(0xEA, 0xE7, 0xE7)};
}

QColor folioBarColor(const SiiFolioEntity& folio, bool dark) {
  const qint64 free = folioFreeCount(folio);
  const qint64 size = folioRangeSize(folio);
  if (free == 0) return dark ? QColor(0xF0, 0x85, 0x7A) : QColor(0xB3, 0x26, 0x1E);
  // A tenth in whole numbers, with no rounding: of 100 folios, 9 free gives 90 < 100 and amber,
  // while 10 free gives 100 < 100, which is false, and green.
  if (size > 0 && free * 10 < size) return dark ? QColor(0xE0, 0xA3, 0x3A) : QColor(0xB4, 0x53, 0x09);
  return dark ? QColor(0x2E, 0x9A, 0x72) : QColor(0x0E, 0x7A, 0x57);
}

FolioFreeBadge::FolioFreeBadge(FolioFreeLevel level, QString label, QWidget* parent)
    : QWidget(parent), level_(level), label_(std::move(label)) {
  setAccessibleName(label_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FolioFreeBadge::sizeHint() const {
  const QFontMetrics metrics(folioBadgeFont());
  // Leaves 10 pixels at each side and 4 above and below the centred text. The font must be the one
  // paintEvent uses, or the label would no longer fit.
  return {metrics.horizontalAdvance(label_) + 20, metrics.height() + 8};
}

void FolioFreeBadge::paintEvent(QPaintEvent*) {
  const AppTheme theme = AppTheme::of(this);
  const FolioBadgeColors colors = folioBadgeColors(level_, theme.isDark(), theme.colors.errorContainer);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(colors.background);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(colors.text);
  p.setFont(folioBadgeFont());
  p.drawText(rect(), Qt::AlignCenter, label_);
}

FolioUsageBar::FolioUsageBar(const SiiFolioEntity& folio, QWidget* parent)
    : QWidget(parent), folio_(folio), share_(folioUsedShare(folio)) {
  setFixedHeight(8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor FolioUsageBar::barColor() const { return folioBarColor(folio_, AppTheme::of(this).isDark()); }

void FolioUsageBar::paintEvent(QPaintEvent*) {
  const AppTheme theme = AppTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The theme's highest surface container: the field fill sits one step above the card.
  p.setBrush(theme.isDark() ? QColor(0x3A, 0x35, 0x34) : QColor(0xE6, 0xE1, 0xE0));
  const QRectF track(rect());
  p.drawRoundedRect(track, 4, 4);
  if (share_ > 0) {
    QRectF filled = track;
    // Never narrower than the bar's 8 pixel height, so a small share keeps its round ends: 1 % of
    // 120 pixels is 1.2 and is drawn as 8. A share above 1 stops at the track's end.
    filled.setWidth(qMax(8.0, track.width() * qMin(1.0, share_)));
    p.setBrush(barColor());
    p.drawRoundedRect(filled, 4, 4);
  }
}

}  // namespace morvia
