#pragma once
// The preview at the top of the form's reward card: the kind's icon and the summary of
// the promotion the form builds at this moment, with the names of the picked items.
#include "features/promotions/presentation/providers/promotion_summary.h"

#include <QtWidgets/QFrame>

class QLabel;

namespace morvia {

class PromotionPreviewNote : public QFrame {
  Q_OBJECT
 public:
  explicit PromotionPreviewNote(QWidget* parent = nullptr);
  void setPromotion(const PromotionEntity& promotion, const PromotionLabels& labels);
  QString summaryText() const;
  // The chip texts shown ("Prioridad -2", "Exclusiva").
  QStringList chipTexts() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void repaintParts();

  PromotionEntity promotion_;
  QLabel* icon_ = nullptr;
  QLabel* summary_ = nullptr;
  QWidget* chips_ = nullptr;
  QStringList chipTexts_;
};

// A small rounded chip with a text, for the card and the preview.
QLabel* makeSmallChip(const QString& text, QWidget* parent = nullptr);

}  // namespace morvia
