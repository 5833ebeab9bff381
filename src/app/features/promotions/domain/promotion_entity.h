#pragma once
// The vocabulary of promotions shared by the counter, the promotion engine, the sync and
// the promotion screens: the promotion with its reward, conditions and scope, the codes
// under which each enumeration is stored locally and exchanged with the server, and the
// engine's input and output.
// All money amounts are integer cents (hundredths of a peso).
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace morvia {

// ---- Enumerations and their codes ---------------------------------------------------

enum class PromotionRewardType { percentage, fixedAmount, freeItems, bundlePrice };
enum class FixedAmountScope { sale, line, unit };
enum class PromotionRuleType { dayOfWeek, timeRange, minSubtotal, minQuantity, customerTag, customer, store };
enum class PromotionMatchType { all, category, product, service };
enum class PromotionTargetMode { include, exclude };

QString promotionRewardTypeCode(PromotionRewardType type);
// Exact, case-sensitive: "percentage", "fixed_amount", "free_items", "bundle_price".
std::optional<PromotionRewardType> promotionRewardTypeFrom(const QString& code);

QString fixedAmountScopeCode(FixedAmountScope scope);
// An empty text reads as `sale`, as does "sale"; "line" and "unit"; anything else is none.
std::optional<FixedAmountScope> fixedAmountScopeFrom(const QString& code);

QString promotionRuleTypeCode(PromotionRuleType type);
// Exact, case-sensitive match against the seven codes; anything else is none.
std::optional<PromotionRuleType> promotionRuleTypeFrom(const QString& code);

QString promotionMatchTypeCode(PromotionMatchType type);
std::optional<PromotionMatchType> promotionMatchTypeFrom(const QString& code);

QString promotionTargetModeCode(PromotionTargetMode mode);
// Exactly "exclude" is `exclude`; any other text (also "EXCLUDE") is `include`.
PromotionTargetMode promotionTargetModeFrom(const QString& code);

// ---- The promotion ------------------------------------------------------------------

struct PromotionReward {
  PromotionRewardType type = PromotionRewardType::percentage;
  double pct = 0;                 // percentage: percent off, e.g. 15.0
  int64_t maxDiscountCents = 0;   // percentage: cap of the whole promotion; <= 0 means none
  int64_t amountCents = 0;        // fixed amount
  FixedAmountScope per = FixedAmountScope::sale;
  int64_t buy = 0;                // free items: units that form one offer
  int64_t pay = 0;                // free items: units paid out of each offer
  int64_t bundlePriceCents = 0;   // bundle price: price of one bundle
  friend bool operator==(const PromotionReward&, const PromotionReward&) = default;
};

struct PromotionRule {
  PromotionRuleType type = PromotionRuleType::dayOfWeek;
  QList<int> days;         // dayOfWeek: ISO weekdays, 1 = Monday .. 7 = Sunday
  QString timeFrom;        // timeRange: "HH:mm", 24-hour clock
  QString timeTo;
  int64_t minSubtotalCents = 0;  // minSubtotal
  double minQuantity = 0;        // minQuantity
  QStringList tags;              // customerTag
  QStringList ids;               // customer, store
  friend bool operator==(const PromotionRule&, const PromotionRule&) = default;
};

struct PromotionTarget {
  PromotionMatchType matchType = PromotionMatchType::all;
  QString targetId;      // what the user chose; empty when none
  int64_t groupNo = 0;   // the scope group it belongs to
  PromotionTargetMode mode = PromotionTargetMode::include;
  QStringList matchIds;  // ids a cart line is matched against (filled by the server)
  double minQty = 0;     // units this target asks of its group
  friend bool operator==(const PromotionTarget&, const PromotionTarget&) = default;
};

struct PromotionEntity {
  QString id;
  QString name;
  QString description;
  PromotionReward reward;
  QList<PromotionRule> rules;
  QList<PromotionTarget> targets;
  int64_t priority = 0;  // higher is evaluated first
  bool exclusive = false;
  friend bool operator==(const PromotionEntity&, const PromotionEntity&) = default;
};

// ---- Engine input and output -------------------------------------------------------

struct PromoContext {
  QDateTime now;  // local time of the evaluation
  std::optional<QString> customerId;
  QStringList customerTags;
  std::optional<QString> storeId;
};

// One cart line as the engine sees it. `index` is the line's position in the list.
struct PromoLine {
  int index = 0;
  QString itemId;  // product id, or service id on a service line
  bool isService = false;
  std::optional<QString> categoryId;
  int64_t unitPriceCents = 0;
  int64_t quantity = 0;
  std::optional<double> weightQty;  // weighed or hourly line
  int64_t grossCents = 0;
  int64_t manualDiscountCents = 0;

  // The line's countable amount: its weight or hours when it has them, else its units.
  double units() const { return weightQty ? *weightQty : static_cast<double>(quantity); }
};

struct PromoLineDiscount {
  int64_t discountCents = 0;
  double freeQty = 0;  // units given free (free items only)
  friend bool operator==(const PromoLineDiscount&, const PromoLineDiscount&) = default;
};

// Line index to discount, kept in the order the entries were made.
using PromoLineDiscounts = std::vector<std::pair<int, PromoLineDiscount>>;

struct AppliedPromotion {
  QString promotionId;
  QString name;
  PromotionRewardType rewardType = PromotionRewardType::percentage;
  int64_t discountCents = 0;  // sum of its line discounts
  PromoLineDiscounts lines;   // in the order the engine granted them
  friend bool operator==(const AppliedPromotion&, const AppliedPromotion&) = default;
};

struct PromotionOutcome {
  QList<AppliedPromotion> applied;                     // in the order they were applied
  std::vector<std::pair<int, int64_t>> lineDiscounts;  // line index to total, > 0 only, in line order

  bool isEmpty() const { return applied.isEmpty(); }
  // The total promotion discount of one line (0 when it has none).
  int64_t discountFor(int index) const;
  friend bool operator==(const PromotionOutcome&, const PromotionOutcome&) = default;

  static const PromotionOutcome& empty();
};

}  // namespace morvia
