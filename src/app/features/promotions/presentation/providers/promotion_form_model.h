#pragma once
// The promotion form's state and everything it decides without widgets: filling from
// an edited promotion, the validators, the promotion it builds, the labels of picked
// items, and the exceptions that swallow an inclusion (walking category parents).
#include "core/utils/peso_input.h"
#include "features/catalog/presentation/providers/catalog_states.h"
#include "features/promotions/data/promotion_grpc_datasource.h"
#include "features/promotions/presentation/providers/promotion_summary.h"

#include <QtCore/QMap>
#include <QtCore/QSet>

#include <optional>

namespace morvia {

// One picked item: a category, a product or a service (never `all`).
struct PromotionScopeEntry {
  PromotionMatchType kind = PromotionMatchType::product;
  QString id;
  friend bool operator==(const PromotionScopeEntry&, const PromotionScopeEntry&) = default;
};

// One group of included items; a combo has one group per part.
struct PromotionScopeGroup {
  double minQty = 0;
  QList<PromotionScopeEntry> entries;
  friend bool operator==(const PromotionScopeGroup&, const PromotionScopeGroup&) = default;
};

// An hour and a minute as typed or stored (not range-checked).
struct ClockTime {
  int hour = 0;
  int minute = 0;
  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

std::optional<ClockTime> parseClock(const QString& text);
QString formatClock(ClockTime time);  // 9:05 -> "09:05"

struct PromotionFormState {
  QString name;
  QString description;
  bool exclusive = false;
  int64_t priority = 0;
  bool active = true;

  PromotionRewardType rewardType = PromotionRewardType::percentage;
  QString pctText;
  QString amountText;  // whole pesos, as the peso field shows them
  // The edited promotion's amounts as stored: a text still stating their whole pesos
  // saves them back, cents included.
  SeededPesos amountSeed;
  SeededPesos comboSeed;
  SeededPesos minSeed;
  FixedAmountScope per = FixedAmountScope::sale;
  QString buyText = QStringLiteral("3");
  QString payText = QStringLiteral("2");
  QString comboText;

  QSet<int> weekdays;
  bool timeOn = false;
  ClockTime from{12, 0};
  ClockTime to{15, 0};
  bool minOn = false;
  QString minText;
  bool segmentsOn = false;
  QString segmentsText;

  bool wholePurchase = true;
  QList<PromotionScopeGroup> groups{PromotionScopeGroup{}};
  QList<PromotionScopeEntry> exclusions;
  QMap<QString, QString> itemNames;  // product and service names by id
  bool itemNamesLoaded = true;
};

// The form filled from a listed promotion (the item-names flag is cleared: the names of
// its products and services are read afterwards).
PromotionFormState promotionFormStateFrom(const PromotionSyncItem& item);

// Validators: a message, or none when the text is fine.
std::optional<QString> validatePromotionName(const QString& text);
std::optional<QString> validatePercentage(const QString& text);
std::optional<QString> validatePaga(const QString& llevaText, const QString& pagaText);

// Sets the reward type; choosing the combo prepares the scope for its parts.
void chooseRewardType(PromotionFormState& state, PromotionRewardType type);

// The message under a money field whose amount must be above $0 (the fixed amount and
// the combo price): "Mayor que 0" for an empty text or 0; none otherwise (a text that is
// not an amount is the peso reader's to name).
std::optional<QString> validatePositiveAmount(const QString& text);

// The promotion to save from the current state, or nothing while an amount in effect
// does not read: the fixed amount or the combo price of the chosen reward (each above
// $0), or the minimum purchase when its switch is on (empty is 0). An amount not in
// effect is sent as it reads, or as stored when its text is not an amount. An edit keeps
// what the form cannot show: the discount cap and the rules of kinds without an input
// (minimum quantity, customers, stores) of `editing`, which would be erased on the
// server otherwise.
std::optional<PromotionEntity> buildPromotion(const PromotionFormState& state,
                                              const std::optional<PromotionSyncItem>& editing);
std::optional<PromotionReward> buildReward(const PromotionFormState& state);
std::optional<QList<PromotionRule>> buildRules(const PromotionFormState& state);
// The promotion the live preview describes while typing: the same, with a text that is
// not an amount shown as $0 (the field says why under it, and a save waits for it).
PromotionEntity previewPromotion(const PromotionFormState& state, const std::optional<PromotionSyncItem>& editing);
QList<PromotionTarget> buildTargets(const PromotionFormState& state);

// The loaded categories (none while loading or after a failure).
QList<CategoryEntity> loadedCategories(const CategoriesState& categories);
// How a category is named in the form: its path, or its name when it has none.
QString categoryLabel(const CategoryEntity& category);

// The ids already picked anywhere in the form (groups and exclusions).
QSet<QString> chosenIds(const PromotionFormState& state);

// A picked item's name: a category's path, a product's or service's name.
std::optional<QString> entryName(const PromotionScopeEntry& entry, const PromotionFormState& state,
                                 const CategoriesState& categories);
// Its name, or "Cargando…" while it may still come, or the "not found" text.
QString entryLabel(const PromotionScopeEntry& entry, const PromotionFormState& state,
                   const CategoriesState& categories);
PromotionLabels resolvedLabels(const PromotionFormState& state, const CategoriesState& categories);

// Whether an exclusion covers an include: the same item, or an included category that
// lies inside the excluded one (walking parents through the loaded categories; the walk
// stops at an unknown category, at a top category and at a category seen before).
bool exclusionCovers(const PromotionScopeEntry& exclusion, const PromotionScopeEntry& include,
                     const QList<CategoryEntity>& categories);

struct SwallowedInclude {
  PromotionScopeEntry include;
  PromotionScopeEntry exclusion;
};
// Each include entry paired with the first exclusion that covers it, group by group.
QList<SwallowedInclude> annulledIncludes(const PromotionFormState& state, const QList<CategoryEntity>& categories);
// The error that stops a save when every entry of some non-empty group is swallowed.
std::optional<QString> groupAnnulledError(const PromotionFormState& state, const QList<CategoryEntity>& categories);

}  // namespace morvia
