/*
 * Turns a promotion into one Spanish line from up to three parts: the reward, the scope after " en
 * ", and the conditions after a dash. The scope and rule helpers return an empty string when they
 * have nothing to say, and the caller then leaves out the part together with its connecting words.
 * Item names come from the label map; where a label is missing the scope falls back to counts,
 * which is how a summary without labels still reads well.
 */
#include "features/promotions/presentation/providers/promotion_summary.h"
#include "core/utils/number_text.h"

#include "core/utils/money.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>

#include <cmath>
#include <map>

namespace morvia {

QString trimNumber(double value) { return decimalCommaText(value); }

namespace promotion_summary_detail {

// Amounts are held in cents and written by formatCLP. Free items read as buy and pay around an x,
// so buy 3 and pay 2 gives "3x2". The empty returns after the switches cover values outside the
// enumerations.
QString rewardText(const PromotionReward& r) {
  switch (r.type) {
    case PromotionRewardType::percentage: {
      QString text = trimNumber(r.pct) + QStringLiteral("% de descuento");
      // A cap below one cent counts as no cap and is not mentioned.
      if (r.maxDiscountCents >= 1) text += QStringLiteral(" (tope ") + formatCLP(r.maxDiscountCents) + QLatin1Char(')');
      return text;
    }
    case PromotionRewardType::fixedAmount:
      switch (r.per) {
        case FixedAmountScope::sale: return formatCLP(r.amountCents) + QStringLiteral(" de descuento");
        case FixedAmountScope::line: return formatCLP(r.amountCents) + QStringLiteral(" por producto distinto");
        case FixedAmountScope::unit: return formatCLP(r.amountCents) + QStringLiteral(" por unidad");
      }
      return {};
    case PromotionRewardType::freeItems: return QString::number(r.buy) + QLatin1Char('x') + QString::number(r.pay);
    case PromotionRewardType::bundlePrice: return QStringLiteral("combo a ") + formatCLP(r.bundlePriceCents);
  }
  return {};
}

QString count(qsizetype n) {
  return countText(n, QStringLiteral("selección"), QStringLiteral("selecciones"));
}

// Joins the labels with commas and puts the given conjunction before the last. Up to three are
// written out; from four on, two names and the number left over are shown, so four targets give
// "A, B o 2 más".
QString names(const QList<PromotionTarget>& targets, const PromotionLabels& labels, const QString& word) {
  QStringList found;
  for (const auto& t : targets) {
    const QString label = labels.value(t.targetId);
    // A missing id reads as an empty label. One such target empties the whole result, so the
    // caller shows a count instead of a list with a gap.
    if (label.isEmpty()) return {};
    found.append(label);
  }
  const qsizetype n = found.size();
  if (n == 0) return {};
  if (n == 1) return found.first();
  if (n <= 3) return found.mid(0, n - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + word + QLatin1Char(' ') + found.last();
  return found.mid(0, 2).join(QStringLiteral(", ")) + QLatin1Char(' ') + word + QLatin1Char(' ') +
         QString::number(n - 2) + QStringLiteral(" más");
}

QString scopeText(const QList<PromotionTarget>& targets, const PromotionLabels& labels) {
  QList<PromotionTarget> includes;
  QList<PromotionTarget> excludes;
  for (const auto& t : targets) (t.mode == PromotionTargetMode::exclude ? excludes : includes).append(t);
  // Without an included target there is no scope text, and exclusions are not mentioned either.
  if (includes.isEmpty()) return {};

  QString text;
  bool all = false;
  // A single include of type all decides the text, whatever other includes stand beside it.
  for (const auto& t : includes) all = all || t.matchType == PromotionMatchType::all;
  if (all) {
    text = QStringLiteral("toda la compra");
  } else {
    // The map orders the groups by number, so the text does not depend on the order in which the
    // targets arrive.
    std::map<int64_t, QList<PromotionTarget>> groups;
    for (const auto& t : includes) groups[t.groupNo].append(t);
    QStringList groupNames;
    bool everyNamed = true;
    for (const auto& [no, members] : groups) {
      const QString name = names(members, labels, QStringLiteral("o"));
      if (name.isEmpty()) everyNamed = false;
      groupNames.append(name);
    }
    // Groups {A, B} and {C} give "A o B + C". If any group lacks a name, all names are given up: a
    // single group is then counted by its items, several by the number of groups.
    if (everyNamed) text = groupNames.join(QStringLiteral(" + "));
    else if (groups.size() == 1) text = count(includes.size());
    else text = countText(groups.size(), QStringLiteral("grupo de productos"), QStringLiteral("grupos de productos"));
  }
  if (!excludes.isEmpty()) {
    QString excluded = names(excludes, labels, QStringLiteral("y"));
    // Exclusions fall back to a count on their own, so a named scope can be followed by a counted
    // exception.
    if (excluded.isEmpty()) excluded = count(excludes.size());
    text += QStringLiteral(", excepto ") + excluded;
  }
  return text;
}

QString ruleText(const PromotionRule& rule) {
  static const char* const kDays[] = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
  switch (rule.type) {
    case PromotionRuleType::dayOfWeek: {
      QStringList days;
      // Days run from 1 for "lun" to 7 for "dom", hence the index d - 1. Numbers outside that
      // range are skipped and the rule's own order is kept; if no day is left, the empty text
      // makes the caller drop the condition.
      for (int d : rule.days)
        if (d >= 1 && d <= 7) days.append(QString::fromUtf8(kDays[d - 1]));
      return days.join(QStringLiteral(", "));
    }
    case PromotionRuleType::timeRange: return rule.timeFrom + QChar(0x2013) + rule.timeTo;
    case PromotionRuleType::minSubtotal: return QStringLiteral("sobre ") + formatCLP(rule.minSubtotalCents);
    case PromotionRuleType::minQuantity:
      return QStringLiteral("desde ") + trimNumber(rule.minQuantity) + QStringLiteral(" unidades");
    case PromotionRuleType::customerTag: return rule.tags.join(QStringLiteral(" o "));
    case PromotionRuleType::customer: return QStringLiteral("clientes específicos");
    case PromotionRuleType::store: return QStringLiteral("sucursales específicas");
  }
  return {};
}

}  // namespace promotion_summary_detail

// Buy 3 and pay 2 on one item labelled A, with days 1 and 2, becomes "3x2 en A — lun, mar".
// Conditions follow the order of the promotion's rules.
QString promotionSummaryFromEntity(const PromotionEntity& promotion, const PromotionLabels& labels) {
  using namespace promotion_summary_detail;
  QString text = rewardText(promotion.reward);
  const QString scope = scopeText(promotion.targets, labels);
  if (!scope.isEmpty()) text += QStringLiteral(" en ") + scope;
  QStringList conditions;
  for (const auto& rule : promotion.rules) {
    const QString t = ruleText(rule);
    if (!t.isEmpty()) conditions.append(t);
  }
  if (!conditions.isEmpty()) text += QStringLiteral(" ") + QChar(0x2014) + QStringLiteral(" ") + conditions.join(QStringLiteral(" · "));
  return text;
}

QString promotionSummary(const PromotionSyncItem& item) { return promotionSummaryFromEntity(item.promotion); }

}  // namespace morvia
