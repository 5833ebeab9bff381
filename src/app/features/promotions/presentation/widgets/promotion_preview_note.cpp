/*
 * Shows a tinted, rounded note with the reward kind's icon, the promotion's summary and small
 * chips for priority and exclusivity. setPromotion stores the promotion, writes the summary and
 * works out the chip texts, then calls repaintParts, which redraws the icon and rebuilds the
 * chips. A theme change calls repaintParts again from the stored values. paintEvent takes the tint
 * from the same stored promotion, so icon and background agree on the kind.
 */
#include "features/promotions/presentation/widgets/promotion_preview_note.h"

#include "core/theme/app_theme.h"
#include "features/promotions/presentation/widgets/promotion_type_style.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace morvia {

// The two colours are passed as functions of the theme instead of fixed values. A chip made with a
// parent is deleted by it; without one, the caller owns the label.
QLabel* makeSmallChip(const QString& text, QWidget* parent) {
  auto* chip = new QLabel(text, parent);
  setThemedTextColor(
      chip, [](const AppTheme& theme) { return theme.colors.onSecondaryContainer; },
      [](const AppTheme& theme) { return theme.colors.secondaryContainer; },
      QStringLiteral("border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 600;"));
  return chip;
}

PromotionPreviewNote::PromotionPreviewNote(QWidget* parent) : QFrame(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  icon_ = new QLabel(this);
  icon_->setFixedSize(20, 20);
  row->addWidget(icon_, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* caption = new QLabel(QStringLiteral("Vista previa"), this);
  caption->setProperty("muted", true);
  applyTextStyle(caption, AppTextStyles::labelSmall());
  summary_ = new QLabel(this);
  summary_->setWordWrap(true);
  summary_->setObjectName(QStringLiteral("PromotionPreviewSummary"));
  applyTextStyle(summary_, AppTextStyles::productName());
  chips_ = new QWidget(this);
  auto* chipRow = new QHBoxLayout(chips_);
  chipRow->setContentsMargins(0, 2, 0, 0);
  chipRow->setSpacing(6);
  column->addWidget(caption);
  column->addWidget(summary_);
  column->addWidget(chips_);
  row->addLayout(column, 1);
  // This must come after icon_ and chips_ exist, since both are used without a null check. No
  // promotion is set yet, so it draws the icon of a default promotion and hides the empty chip
  // row.
  repaintParts();
  redrawOnThemeChange(this, [this] { repaintParts(); });
}

void PromotionPreviewNote::setPromotion(const PromotionEntity& promotion, const PromotionLabels& labels) {
  promotion_ = promotion;
  const QString text = promotionSummaryFromEntity(promotion, labels);
  // At most two lines: cut what does not fit with an ellipsis.
  const QFontMetrics metrics(summary_->font());
  // The floor of 200 covers a label that has no useful width yet. At a width of 300, a text wider
  // than 600 pixels is cut to 576; the 24 held back leave some slack for words that wrap early.
  const int width = std::max(200, summary_->width());
  QString shown = text;
  if (metrics.horizontalAdvance(text) > 2 * width) shown = metrics.elidedText(text, Qt::ElideRight, 2 * width - 24);
  summary_->setText(shown);
  summary_->setToolTip(text);
  // The label may hold the shortened text, so the whole one is kept in a property for summaryText
  // to read.
  summary_->setProperty("fullText", text);

  chipTexts_.clear();
  // Priority 0 gives no chip, while a negative priority does.
  if (promotion.priority != 0) chipTexts_ << QStringLiteral("Prioridad ") + QString::number(promotion.priority);
  if (promotion.exclusive) chipTexts_ << QStringLiteral("Exclusiva");
  repaintParts();
}

QString PromotionPreviewNote::summaryText() const { return summary_->property("fullText").toString(); }
QStringList PromotionPreviewNote::chipTexts() const { return chipTexts_; }

void PromotionPreviewNote::repaintParts() {
  const AppTheme theme = AppTheme::of(this);
  icon_->setPixmap(promoIconPixmap(PromotionTypeStyle::iconFor(promotion_.reward.type),
                                   PromotionTypeStyle::colorFor(promotion_.reward.type, theme.colors), 20,
                                   devicePixelRatioF()));
  // The cast relies on the constructor having given chips_ a QHBoxLayout.
  auto* layout = static_cast<QHBoxLayout*>(chips_->layout());
  // takeAt hands over the item, and the item does not own its widget, so both are deleted. The
  // stretch has no widget, and deleting null does nothing; it has to go too, or one more would
  // pile up on each call.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const QString& text : chipTexts_) layout->addWidget(makeSmallChip(text, chips_));
  layout->addStretch(1);
  chips_->setVisible(!chipTexts_.isEmpty());
  update();
}

// QFrame's own painting is not called, so this fill is all the note draws itself; the child labels
// paint over it.
void PromotionPreviewNote::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = PromotionTypeStyle::bgColorFor(promotion_.reward.type, AppTheme::of(this).colors);
  // At 0.3 opacity, what lies behind the note shows through the tint.
  fill.setAlphaF(0.3);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 12, 12);
  painter.fillPath(path, fill);
}


}  // namespace morvia
