/*
 * Converts a promotion into the editable state of its form and back, and checks that state.
 * promotionFormStateFrom() fills the form; buildPromotion() and previewPromotion() both return
 * through promotionOf(), which reads the same fields but, for a save, gives nothing when an amount
 * in use cannot be read. The remaining functions name the chosen scope entries and find those that
 * an exclusion cancels. Nothing is remembered between calls: form state and categories are passed
 * in each time.
 */
#include "features/promotions/presentation/providers/promotion_form_model.h"

#include "core/utils/money.h"
#include "core/utils/peso_input.h"

#include <QtCore/QHash>

#include <algorithm>
#include <map>

namespace morvia {

namespace {

// Empty, non-numeric and overflowing text all become 0, so a caller cannot tell them from a typed
// 0. " 3 " gives 3 and "3x" gives 0.
int64_t parseInt(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

// The percentage is read as every decimal field of the program reads it ("12,5",
// "12.5"), two decimals at most; a sign, an exponent or letters give nothing.
std::optional<double> parsePercentageText(const QString& text) { return parseDecimalText(text, 2); }

bool isCategoryLoaded(const CategoriesState& categories) { return std::holds_alternative<CategoriesLoaded>(categories); }

}  // namespace

// Needs exactly two whole numbers around one colon, spaces allowed: "9:05" gives 9 and 5, while
// "9" and "9:05:00" give nothing.
std::optional<ClockTime> parseClock(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 2) return std::nullopt;
  bool okHour = false;
  bool okMinute = false;
  const int hour = parts[0].trimmed().toInt(&okHour);
  const int minute = parts[1].trimmed().toInt(&okMinute);
  if (!okHour || !okMinute) return std::nullopt;
  return ClockTime{hour, minute};
}

// Pads both parts to two digits, so 9 and 5 become "09:05", which parseClock() reads back to the
// same time.
QString formatClock(ClockTime time) {
  return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
}

// Whatever the promotion does not carry keeps the default of a new form state.
PromotionFormState promotionFormStateFrom(const PromotionSyncItem& item) {
  const PromotionEntity& p = item.promotion;
  PromotionFormState s;
  s.name = p.name;
  s.description = p.description;
  s.exclusive = p.exclusive;
  s.priority = p.priority;
  s.active = item.active;

  s.rewardType = p.reward.type;
  s.per = p.reward.per;
  s.pctText = trimNumber(p.reward.pct);
  // Each money text starts as its seed's own text, and the seed stays in the state because saving
  // asks that same seed to read the text back. Text and seed must therefore be set as a pair.
  s.amountSeed = SeededPesos(p.reward.amountCents);
  s.comboSeed = SeededPesos(p.reward.bundlePriceCents);
  s.amountText = s.amountSeed.text();
  s.comboText = s.comboSeed.text();
  // A count of 0 leaves the form's default text in place rather than showing a 0.
  if (p.reward.buy > 0) s.buyText = QString::number(p.reward.buy);
  if (p.reward.pay > 0) s.payText = QString::number(p.reward.pay);

  for (const auto& rule : p.rules) {
    switch (rule.type) {
      case PromotionRuleType::dayOfWeek:
        for (int d : rule.days) s.weekdays.insert(d);
        break;
      case PromotionRuleType::timeRange:
        s.timeOn = true;
        // An end that does not parse keeps its default time, while the time condition stays
        // switched on.
        if (const auto from = parseClock(rule.timeFrom)) s.from = *from;
        if (const auto to = parseClock(rule.timeTo)) s.to = *to;
        break;
      case PromotionRuleType::minSubtotal:
        s.minOn = true;
        s.minSeed = SeededPesos(rule.minSubtotalCents);
        s.minText = s.minSeed.text();
        break;
      case PromotionRuleType::customerTag:
        s.segmentsOn = true;
        s.segmentsText = rule.tags.join(QStringLiteral(", "));
        break;
      case PromotionRuleType::minQuantity:
      case PromotionRuleType::customer:
      case PromotionRuleType::store:
        break;  // no input for these; an edit carries them over (buildPromotion)
    }
  }

  s.groups.clear();
  // The map sorts by stored group number, so groups 4 and 1 appear as 1, then 4. Only that order
  // survives: buildTargets() saves them as 0 and 1.
  std::map<int64_t, PromotionScopeGroup> byNumber;
  for (const auto& t : p.targets) {
    if (t.mode == PromotionTargetMode::exclude) {
      s.exclusions.append({t.matchType, t.targetId});
    } else if (t.matchType == PromotionMatchType::all) {
      s.wholePurchase = true;
    } else {
      s.wholePurchase = false;
      PromotionScopeGroup& group = byNumber[t.groupNo];
      // Each target repeats its group's minimum, but the form holds one per group; buildTargets()
      // copies it back onto each entry.
      group.minQty = t.minQty;
      group.entries.append({t.matchType, t.targetId});
    }
  }
  for (auto& [no, group] : byNumber) s.groups.append(std::move(group));
  // Even a promotion for the whole purchase gets one empty group, so the form has a group to fill
  // if the scope is changed.
  if (s.groups.isEmpty()) s.groups.append(PromotionScopeGroup{});
  // The promotion carries ids, not names, so products and services show the waiting text of
  // entryLabel() until their names arrive.
  s.itemNamesLoaded = false;
  return s;
}

std::optional<QString> validatePromotionName(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("El nombre es obligatorio");
  return std::nullopt;
}

std::optional<QString> validatePercentage(const QString& text) {
  const auto value = parsePercentageText(text);
  // 0 is refused and 100 is accepted, as is any fraction between them such as 0.5.
  if (!value || !(*value > 0) || *value > 100) return QStringLiteral("Entre 0 y 100");
  return std::nullopt;
}

// A 3x2 passes with 3 and 2. With 3 and 3 it fails because nothing would be free, and an empty
// field reads as 0 and gets the first message.
std::optional<QString> validatePaga(const QString& llevaText, const QString& pagaText) {
  const int64_t lleva = parseInt(llevaText);
  const int64_t paga = parseInt(pagaText);
  if (lleva < 1 || paga < 1) return QStringLiteral("Mayor que 0");
  if (paga >= lleva) return QStringLiteral("Debe ser menor que \"lleva\"");
  return std::nullopt;
}

// A bundle needs at least two groups, each asking for one unit or more, and cannot cover the whole
// purchase. A single group with minimum 0 becomes two groups with minimum 1. One append is enough
// because promotionFormStateFrom() leaves at least one group. Choosing another type later does not
// undo these changes.
void chooseRewardType(PromotionFormState& state, PromotionRewardType type) {
  state.rewardType = type;
  if (type != PromotionRewardType::bundlePrice) return;
  state.wholePurchase = false;
  if (state.groups.size() < 2) state.groups.append(PromotionScopeGroup{1, {}});
  for (auto& group : state.groups)
    if (group.minQty <= 0) group.minQty = 1;
}

// No error here does not mean the text is valid: one with a reading problem passes without a
// message, and amountInEffect() still depends on the seed to read it.
std::optional<QString> validatePositiveAmount(const QString& text) {
  const PesoReading reading = readPesos(text);
  if (!reading.problem.isEmpty()) return std::nullopt;
  if (!reading.pesos || *reading.pesos < 1) return QStringLiteral("Mayor que 0");
  return std::nullopt;
}

namespace {

// How the form reads one money field into cents: for a save, or for the preview.
enum class AmountUse { save, preview };

// An amount the promotion depends on. For a save it must read (and, when `positive`,
// be above $0, as `validatePositiveAmount` asks on screen); the preview shows a text
// that is not an amount as $0.
std::optional<int64_t> amountInEffect(const SeededPesos& seed, const QString& text, bool positive, AmountUse use) {
  const auto cents = seed.cents(text);
  // The preview branch comes before the checks and always yields a value; previewPromotion()
  // relies on that.
  if (use == AmountUse::preview) return cents ? *cents : pesosInCents(pesoRawValue(text));
  if (positive && validatePositiveAmount(text)) return std::nullopt;
  return cents;
}

// An amount the chosen reward does not use: sent as it reads, or as stored (nothing
// stored is 0) when its text is not an amount, since nobody sees it to mend it.
int64_t amountAside(const SeededPesos& seed, const QString& text) {
  if (const auto cents = seed.cents(text)) return *cents;
  return seed.stored() ? *seed.stored() : 0;
}

// Both amounts are always filled in, but only the one the chosen type uses can stop a save. With a
// percentage reward, an unreadable bundle price falls back to the stored one.
std::optional<PromotionReward> rewardOf(const PromotionFormState& s, AmountUse use) {
  PromotionReward r;
  r.type = s.rewardType;
  r.pct = parsePercentageText(s.pctText).value_or(0);  // the form saves only a valid one
  r.maxDiscountCents = 0;
  r.per = s.per;
  r.buy = parseInt(s.buyText);
  r.pay = parseInt(s.payText);
  if (s.rewardType == PromotionRewardType::fixedAmount) {
    const auto amount = amountInEffect(s.amountSeed, s.amountText, true, use);
    if (!amount) return std::nullopt;
    r.amountCents = *amount;
  } else {
    r.amountCents = amountAside(s.amountSeed, s.amountText);
  }
  if (s.rewardType == PromotionRewardType::bundlePrice) {
    const auto price = amountInEffect(s.comboSeed, s.comboText, true, use);
    if (!price) return std::nullopt;
    r.bundlePriceCents = *price;
  } else {
    r.bundlePriceCents = amountAside(s.comboSeed, s.comboText);
  }
  return r;
}

std::optional<QList<PromotionRule>> rulesOf(const PromotionFormState& s, AmountUse use) {
  QList<PromotionRule> rules;
  if (!s.weekdays.isEmpty()) {
    PromotionRule rule;
    rule.type = PromotionRuleType::dayOfWeek;
    rule.days = s.weekdays.values();
    // A QSet has no order, so the days are sorted to give the same rule for the same choice: 5, 1,
    // 3 becomes 1, 3, 5.
    std::sort(rule.days.begin(), rule.days.end());
    rules.append(rule);
  }
  if (s.timeOn) {
    PromotionRule rule;
    rule.type = PromotionRuleType::timeRange;
    rule.timeFrom = formatClock(s.from);
    rule.timeTo = formatClock(s.to);
    rules.append(rule);
  }
  if (s.minOn) {
    PromotionRule rule;
    rule.type = PromotionRuleType::minSubtotal;
    // An empty minimum is no minimum: $0.
    const auto minimum = s.minText.trimmed().isEmpty() && !s.minSeed.keeps(s.minText)
                             ? std::optional<int64_t>(0)
                             : amountInEffect(s.minSeed, s.minText, false, use);
    // A minimum of $0 gets through, since it is asked for without the `positive` condition; only
    // an unreadable amount in a save ends here.
    if (!minimum) return std::nullopt;
    rule.minSubtotalCents = *minimum;
    rules.append(rule);
  }
  if (s.segmentsOn && !s.segmentsText.trimmed().isEmpty()) {
    PromotionRule rule;
    rule.type = PromotionRuleType::customerTag;
    // Reverses the ", " join used on loading and tidies what was typed: "VIP, , Mayorista" gives
    // "vip" and "mayorista".
    for (const QString& piece : s.segmentsText.split(QLatin1Char(','))) {
      const QString tag = piece.trimmed().toLower();
      if (!tag.isEmpty()) rule.tags.append(tag);
    }
    rules.append(rule);
  }
  return rules;
}

std::optional<PromotionEntity> promotionOf(const PromotionFormState& s, const std::optional<PromotionSyncItem>& editing,
                                           AmountUse use) {
  auto reward = rewardOf(s, use);
  auto rules = rulesOf(s, use);
  if (!reward || !rules) return std::nullopt;
  PromotionEntity p;
  p.id = editing ? editing->promotion.id : QString();
  p.name = s.name.trimmed();
  p.description = s.description.trimmed();
  p.reward = *reward;
  p.rules = *rules;
  p.targets = buildTargets(s);
  p.priority = s.priority;
  p.exclusive = s.exclusive;
  // The discount cap and three rule types have no input in the form, so they are copied from the
  // promotion being edited; without this, a save would erase them. rulesOf() never produces those
  // types, so nothing is added twice.
  if (editing) {
    p.reward.maxDiscountCents = editing->promotion.reward.maxDiscountCents;
    for (const auto& rule : editing->promotion.rules) {
      if (rule.type == PromotionRuleType::minQuantity || rule.type == PromotionRuleType::customer ||
          rule.type == PromotionRuleType::store)
        p.rules.append(rule);
    }
  }
  return p;
}

}  // namespace

std::optional<PromotionReward> buildReward(const PromotionFormState& s) { return rewardOf(s, AmountUse::save); }

std::optional<QList<PromotionRule>> buildRules(const PromotionFormState& s) { return rulesOf(s, AmountUse::save); }

std::optional<PromotionEntity> buildPromotion(const PromotionFormState& s,
                                              const std::optional<PromotionSyncItem>& editing) {
  return promotionOf(s, editing, AmountUse::save);
}

PromotionEntity previewPromotion(const PromotionFormState& s, const std::optional<PromotionSyncItem>& editing) {
  // The dereference holds only while no preview path in rewardOf() or rulesOf() returns nothing. A
  // new check there that can fail must be limited to saves.
  return *promotionOf(s, editing, AmountUse::preview);  // the preview reads every text
}

// For the whole purchase the groups are ignored, though they stay in the state, while exclusions
// are added in both cases.
QList<PromotionTarget> buildTargets(const PromotionFormState& s) {
  QList<PromotionTarget> targets;
  if (s.wholePurchase) {
    targets.append(PromotionTarget{PromotionMatchType::all, QString(), 0, PromotionTargetMode::include, {}, 0});
  } else {
    // A group is numbered by its place on screen, whatever numbers it was loaded with;
    // an empty group gives no target and so leaves its number unused.
    for (qsizetype i = 0; i < s.groups.size(); ++i) {
      // Groups [A, B], [] and [C] give targets numbered 0, 0 and 2.
      const auto& group = s.groups[i];
      for (const auto& entry : group.entries)
        targets.append(PromotionTarget{entry.kind, entry.id, i, PromotionTargetMode::include, {}, group.minQty});
    }
  }
  for (const auto& entry : s.exclusions)
    targets.append(PromotionTarget{entry.kind, entry.id, 0, PromotionTargetMode::exclude, {}, 0});
  return targets;
}

// Collects ids without their kind, each once, and includes the groups' entries even while the
// whole purchase is chosen.
QSet<QString> chosenIds(const PromotionFormState& s) {
  QSet<QString> ids;
  for (const auto& group : s.groups)
    for (const auto& entry : group.entries) ids.insert(entry.id);
  for (const auto& entry : s.exclusions) ids.insert(entry.id);
  return ids;
}

// An empty result can mean not loaded yet or loaded with none; entryLabel() checks
// isCategoryLoaded() to tell them apart.
QList<CategoryEntity> loadedCategories(const CategoriesState& categories) {
  const auto* loaded = std::get_if<CategoriesLoaded>(&categories);
  return loaded ? loaded->categories : QList<CategoryEntity>();
}

QString categoryLabel(const CategoryEntity& category) { return category.path.isEmpty() ? category.name : category.path; }

// Category names come from the loaded categories, product and service names from the form state.
// No value means the name is unknown for now, without saying whether it is still on its way or
// gone.
std::optional<QString> entryName(const PromotionScopeEntry& entry, const PromotionFormState& s,
                                 const CategoriesState& categories) {
  switch (entry.kind) {
    case PromotionMatchType::category:
      for (const auto& c : loadedCategories(categories))
        if (c.id == entry.id) return categoryLabel(c);
      return std::nullopt;
    case PromotionMatchType::product:
    case PromotionMatchType::service:
      if (s.itemNames.contains(entry.id)) return s.itemNames.value(entry.id);
      return std::nullopt;
    case PromotionMatchType::all: return QStringLiteral("Toda la compra");
  }
  return std::nullopt;
}

// When there is no name, the source decides the text: still loading gives the waiting text,
// already loaded means the entry was not found.
QString entryLabel(const PromotionScopeEntry& entry, const PromotionFormState& s,
                   const CategoriesState& categories) {
  if (const auto name = entryName(entry, s, categories)) return *name;
  const QString loading = QStringLiteral("Cargando…");
  switch (entry.kind) {
    case PromotionMatchType::category:
      return isCategoryLoaded(categories) ? QStringLiteral("Categoría eliminada") : loading;
    case PromotionMatchType::service:
      return s.itemNamesLoaded ? QStringLiteral("Servicio no encontrado") : loading;
    case PromotionMatchType::product:
    default:
      return s.itemNamesLoaded ? QStringLiteral("Producto no encontrado") : loading;
  }
}

// Unresolved entries are left out rather than given a placeholder, so a reader of the labels must
// expect missing ids.
PromotionLabels resolvedLabels(const PromotionFormState& s, const CategoriesState& categories) {
  PromotionLabels labels;
  auto add = [&](const PromotionScopeEntry& entry) {
    if (const auto name = entryName(entry, s, categories)) labels.insert(entry.id, *name);
  };
  for (const auto& group : s.groups)
    for (const auto& entry : group.entries) add(entry);
  for (const auto& entry : s.exclusions) add(entry);
  return labels;
}

// True for the same entry, or for a category at or below the excluded one. With Soda under Drinks,
// excluding Drinks covers Soda: the walk goes from Soda to its parent and matches. Excluding Soda
// does not cover Drinks, because the walk only climbs.
bool exclusionCovers(const PromotionScopeEntry& exclusion, const PromotionScopeEntry& include,
                     const QList<CategoryEntity>& categories) {
  if (exclusion.kind == include.kind && exclusion.id == include.id) return true;
  if (exclusion.kind != PromotionMatchType::category || include.kind != PromotionMatchType::category) return false;
  // The index points into `categories`, which must stay unchanged while the walk runs.
  QHash<QString, const CategoryEntity*> byId;
  for (const auto& c : categories) byId.insert(c.id, &c);
  QSet<QString> visited;
  QString current = include.id;
  while (true) {
    // Compared before the lookup, so an excluded parent matches even when it is absent from the
    // loaded categories.
    if (current == exclusion.id) return true;
    const auto* category = byId.value(current, nullptr);
    if (!category || visited.contains(current)) return false;  // unknown, or a loop in the parents
    visited.insert(current);
    if (!category->parentId) return false;
    current = *category->parentId;
  }
}

QList<SwallowedInclude> annulledIncludes(const PromotionFormState& s, const QList<CategoryEntity>& categories) {
  QList<SwallowedInclude> out;
  if (s.wholePurchase) return out;
  for (const auto& group : s.groups) {
    for (const auto& include : group.entries) {
      for (const auto& exclusion : s.exclusions) {
        if (exclusionCovers(exclusion, include, categories)) {
          out.append({include, exclusion});
          // Stops at the first exclusion that covers the entry, so an include is listed once even
          // if several exclusions cover it.
          break;
        }
      }
    }
  }
  return out;
}

// One fully excluded group is enough for the error, even when other groups keep entries: with
// groups [A] and [B], excluding A reports it. A group that keeps at least one entry passes.
std::optional<QString> groupAnnulledError(const PromotionFormState& s, const QList<CategoryEntity>& categories) {
  if (s.wholePurchase) return std::nullopt;
  for (const auto& group : s.groups) {
    // std::all_of is true for an empty range, so without this skip a group not yet filled in would
    // be reported as excluded.
    if (group.entries.isEmpty()) continue;
    const bool allSwallowed = std::all_of(group.entries.begin(), group.entries.end(), [&](const auto& include) {
      return std::any_of(s.exclusions.begin(), s.exclusions.end(),
                         [&](const auto& exclusion) { return exclusionCovers(exclusion, include, categories); });
    });
    if (allSwallowed)
      return QStringLiteral(
          "Todo lo que incluye la promoción está excluido: nunca se aplicaría. Quita la excepción o cambia el alcance.");
  }
  return std::nullopt;
}

}  // namespace morvia
