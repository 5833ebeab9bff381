#pragma once
// The one-line Spanish description of a promotion: what it discounts, on what, and
// when ("10% de descuento en toda la compra — lun, mar · 12:00–15:00"). The list shows
// it without item names (the scope reads as counts); the form's preview names what
// was picked.
#include "features/promotions/data/promotion_grpc_datasource.h"

#include <QtCore/QMap>
#include <QtCore/QString>

namespace morvia {

using PromotionLabels = QMap<QString, QString>;  // item id -> label

QString promotionSummary(const PromotionSyncItem& item);
QString promotionSummaryFromEntity(const PromotionEntity& promotion, const PromotionLabels& labels = {});

// 10.0 -> "10", 12.5 -> "12.5" (the shortest text that reads back the same).
QString trimNumber(double value);

namespace promotion_summary_detail {
QString rewardText(const PromotionReward& reward);
QString scopeText(const QList<PromotionTarget>& targets, const PromotionLabels& labels);
QString ruleText(const PromotionRule& rule);
// "A", "A o B", "A, B o C", "A, B o 3 más"; empty when some target has no label.
QString names(const QList<PromotionTarget>& targets, const PromotionLabels& labels, const QString& word);
// "1 selección", "3 selecciones".
QString count(qsizetype n);
}  // namespace promotion_summary_detail

}  // namespace morvia
