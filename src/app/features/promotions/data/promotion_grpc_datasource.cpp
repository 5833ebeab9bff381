/*
 * Carries promotions between the app's entities and the gRPC promotion service. Each call fills a
 * request, sends it through a client made for that call and leaves the answer to mappedCall, which
 * gets throwPromotionFailureFor for failures and a converter for success. The converters work in
 * pairs, one reading the wire and one writing it, and every answer passes through
 * promotionItemToSyncItem. Reading tolerates values this client does not know: such a rule or
 * target is left out, and such a reward is neutralised.
 */
#include "features/promotions/data/promotion_grpc_datasource.h"

#include "core/grpc/clients/promotion_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "platform/background_pool.h"
#include "core/session/api_clients.h"
#include "core/utils/server_time.h"
#include "core/utils/wire_text.h"
#include "features/promotions/data/promotion_exception.h"

namespace morvia {

namespace {

// Incoming strings are converted here, codes and ids included, so the cap of cappedFromWire
// applies to them as well as to names.
QString text(const std::string& s) { return cappedFromWire(s); }
std::string bytes(const QString& s) { return s.toStdString(); }

QList<PromotionSyncItem> itemsOf(const promotion::ListPromotionsResponse& answer) {
  return mappedList<PromotionSyncItem>(answer.promotions(), promotionItemToSyncItem);
}

// The part that creating and updating have in common. The id, the validity and the active flag
// differ between the two, so each caller sets its own.
template <class Request>
void fillCommon(const PromotionEntity& p, Request& request) {
  request.set_name(bytes(p.name));
  request.set_description(bytes(p.description));
  // mutable_reward() creates the submessage, so the request carries a reward even when all its
  // numbers are zero.
  promotionRewardToProto(p.reward, request.mutable_reward());
  request.set_priority(static_cast<int32_t>(p.priority));
  request.set_exclusive(p.exclusive);
  for (const auto& rule : p.rules) promotionRuleToProto(rule, request.add_rules());
  for (const auto& target : p.targets) promotionTargetToProto(target, request.add_targets());
}

}  // namespace

// Builds the item from a default one, field by field, so whatever is skipped below keeps its
// default. It does not fail on an unknown code.
PromotionSyncItem promotionItemToSyncItem(const promotion::PromotionItem& item) {
  PromotionSyncItem out;
  PromotionEntity& p = out.promotion;
  p.id = text(item.id());
  p.name = text(item.name());
  p.description = text(item.description());
  p.priority = item.priority();
  p.exclusive = item.exclusive();

  const auto& reward = item.reward();
  if (const auto type = promotionRewardTypeFrom(text(reward.type()))) {
    p.reward.type = *type;
    p.reward.pct = reward.pct();
  } else {
    // A reward this client does not know discounts nothing.
    p.reward.type = PromotionRewardType::percentage;
    p.reward.pct = 0;
  }
  // Copied whatever the type turned out to be. An unknown reward with amount_cents 500 ends as
  // percentage, pct 0 and amountCents 500, so read the type before trusting any of these numbers.
  p.reward.maxDiscountCents = reward.max_discount_cents();
  p.reward.amountCents = reward.amount_cents();
  // An empty or unknown scope counts as the whole sale.
  p.reward.per = fixedAmountScopeFrom(text(reward.per())).value_or(FixedAmountScope::sale);
  p.reward.buy = reward.buy();
  p.reward.pay = reward.pay();
  p.reward.bundlePriceCents = reward.bundle_price_cents();

  for (const auto& r : item.rules()) {
    const auto type = promotionRuleTypeFrom(text(r.rule_type()));
    // Only this rule is dropped and the others keep their order: three rules with one unknown
    // arrive as two, so p.rules can be shorter than the server's list.
    if (!type) continue;
    PromotionRule rule;
    rule.type = *type;
    for (int day : r.days()) rule.days.append(day);
    rule.timeFrom = text(r.time_from());
    rule.timeTo = text(r.time_to());
    rule.minSubtotalCents = r.min_subtotal_cents();
    rule.minQuantity = r.min_quantity();
    for (const auto& tag : r.tags()) rule.tags.append(text(tag));
    for (const auto& id : r.ids()) rule.ids.append(text(id));
    p.rules.append(std::move(rule));
  }
  for (const auto& t : item.targets()) {
    const auto matchType = promotionMatchTypeFrom(text(t.match_type()));
    // Only an unknown match type drops a target; the mode below is assigned without such a check.
    if (!matchType) continue;
    PromotionTarget target;
    target.matchType = *matchType;
    target.mode = promotionTargetModeFrom(text(t.mode()));
    target.groupNo = t.group_no();
    target.targetId = text(t.target_id());
    target.minQty = t.min_qty();
    for (const auto& id : t.match_ids()) target.matchIds.append(text(id));
    p.targets.append(std::move(target));
  }

  out.orgId = text(item.org_id());
  out.validFrom = text(item.valid_from());
  out.validTo = text(item.valid_to());
  out.active = item.active();
  // A missing or unreadable time leaves updatedAt at its default, so an invalid date never gets
  // into the item.
  if (!item.updated_at().empty()) {
    const QDateTime at = fromServerTime(text(item.updated_at()));
    if (at.isValid()) out.updatedAt = at;
  }
  return out;
}

// Writes the fields of every reward type without choosing among them; the type code tells the
// receiver which ones count. `out` must already exist and stays owned by its request.
void promotionRewardToProto(const PromotionReward& reward, promotion::PromotionReward* out) {
  out->set_type(bytes(promotionRewardTypeCode(reward.type)));
  out->set_pct(reward.pct);
  out->set_max_discount_cents(reward.maxDiscountCents);
  out->set_amount_cents(reward.amountCents);
  out->set_per(bytes(fixedAmountScopeCode(reward.per)));
  // The wire field has 32 bits, so the value must fit before the cast; nothing here checks it.
  out->set_buy(static_cast<int32_t>(reward.buy));
  out->set_pay(static_cast<int32_t>(reward.pay));
  out->set_bundle_price_cents(reward.bundlePriceCents);
}

void promotionRuleToProto(const PromotionRule& rule, promotion::PromotionRule* out) {
  out->set_rule_type(bytes(promotionRuleTypeCode(rule.type)));
  for (int day : rule.days) out->add_days(day);
  out->set_time_from(bytes(rule.timeFrom));
  out->set_time_to(bytes(rule.timeTo));
  out->set_min_subtotal_cents(rule.minSubtotalCents);
  out->set_min_quantity(rule.minQuantity);
  for (const auto& tag : rule.tags) out->add_tags(bytes(tag));
  for (const auto& id : rule.ids) out->add_ids(bytes(id));
}

void promotionTargetToProto(const PromotionTarget& target, promotion::PromotionTarget* out) {
  out->set_group_no(static_cast<int32_t>(target.groupNo));
  out->set_mode(bytes(promotionTargetModeCode(target.mode)));
  out->set_match_type(bytes(promotionMatchTypeCode(target.matchType)));
  out->set_target_id(bytes(target.targetId));
  out->set_min_qty(target.minQty);
}

// Asks for the first page only, at most kPageSize promotions. A caller that needs to know whether
// more of them match has to look at the total of the page, not at the length of the list.
Future<PromotionPage> PromotionGrpcDatasource::listPromotions(bool onlyActive, const QString& search) const {
  promotion::ListPromotionsRequest request;
  request.set_search(bytes(search));
  request.set_page(1);
  request.set_page_size(kPageSize);
  request.set_only_active(onlyActive);
  return mappedCall(clients_->make<PromotionServiceClient>().listPromotions(request), throwPromotionFailureFor,
                [](const promotion::ListPromotionsResponse& answer) {
                  auto items = itemsOf(answer);
                  // Worked out before the list is moved into the page, because a moved-from list
                  // no longer has a size to rely on.
                  const auto total = listedCount(answer.total(), items.size());
                  return PromotionPage{std::move(items), total};
                }, backgroundPool());
}

Future<PromotionSyncItem> PromotionGrpcDatasource::createPromotion(const PromotionEntity& promotion) const {
  promotion::CreatePromotionRequest request;
  fillCommon(promotion, request);
  // This method takes no validity, so both ends go out as empty text. The entity's id is not sent
  // either: take the id from the returned item.
  request.set_valid_from(std::string());
  request.set_valid_to(std::string());
  return mappedCall(clients_->make<PromotionServiceClient>().createPromotion(request), throwPromotionFailureFor,
                [](const promotion::PromotionResponse& answer) { return promotionItemToSyncItem(answer.promotion()); });
}

// Sends the whole promotion, not the differences. `promotion` must therefore hold every rule and
// target meant to be sent, and its id tells the server which promotion to change.
Future<PromotionSyncItem> PromotionGrpcDatasource::updatePromotion(bool active, const PromotionEntity& promotion,
                                                                    const PromotionValidity& validity) const {
  promotion::UpdatePromotionRequest request;
  request.set_id(bytes(promotion.id));
  fillCommon(promotion, request);
  request.set_valid_from(bytes(validity.validFrom));
  request.set_valid_to(bytes(validity.validTo));
  request.set_active(active);
  return mappedCall(clients_->make<PromotionServiceClient>().updatePromotion(request), throwPromotionFailureFor,
                [](const promotion::PromotionResponse& answer) { return promotionItemToSyncItem(answer.promotion()); });
}

Future<QList<PromotionSyncItem>> PromotionGrpcDatasource::getPromotionsSync(const QString& lastUpdatedAt) const {
  promotion::GetPromotionsSyncRequest request;
  // Passed on as the caller's text, neither parsed nor checked here.
  request.set_last_updated_at(bytes(lastUpdatedAt));
  return mappedCall(clients_->make<PromotionServiceClient>().getPromotionsSync(request), throwPromotionFailureFor, &itemsOf);
}

// The clients are read from the scope and shared with the datasource, which keeps no promotions of
// its own between calls.
const Provider<PromotionGrpcDatasource> promotionGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<PromotionGrpcDatasource>(scope.read(apiClientsProvider)); },
    "promotionGrpcDatasourceProvider"};

}  // namespace morvia
