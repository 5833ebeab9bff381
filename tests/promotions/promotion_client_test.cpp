// The promotion client and the shared list against the gRPC test server on loopback:
// what goes on the wire, how answers are read, how refusals reach the screens.
#include "features/promotions/data/promotion_exception.h"
#include "features/promotions/presentation/providers/promotion_form_model.h"
#include "features/promotions/presentation/providers/promotion_list_notifier.h"
#include "promotions_fixture.h"

#include <grpcpp/support/status.h>

#include <mutex>

namespace morvia::test {
namespace {

// Runs the promotion datasource, its message mapping and the list notifier against scripted server
// replies, then checks both what the caller receives and what the server recorded. The mapping
// tests convert protobuf messages directly and need no server. The other tests usually sign in and
// script replies before running a call through outcomeOf, because the reply has to be in place
// when the request arrives. The list tests never ask for the first load: reading the notifier and
// waiting is enough, so its reply must be scripted before waitLoaded.
class PromotionClientTest : public PromotionsFixture {
 protected:
  std::shared_ptr<PromotionGrpcDatasource> datasource() { return scope.read(promotionGrpcDatasourceProvider); }
  std::shared_ptr<PromotionListNotifier> list() { return scope.read(promotionListProvider); }
  // Ends on failure as well as on success, so a test that needs data must still check it.
  // ASSERT_TRUE returns only from this helper: after a timeout the test is marked failed, but its
  // body carries on.
  void waitLoaded() {
    ASSERT_TRUE(waitUntil([&] { return list()->state().kind != PromotionListState::Kind::loading; }));
  }
  static QStringList names(const PromotionListState& state) {
    QStringList out;
    for (const auto& item : state.promotions) out << item.promotion.name;
    return out;
  }
};

// ---- Reading the server's messages ------------------------------------------------

TEST(PromotionMappingTest, UnknownCodesAreReadLeniently) {
  // Known and unknown codes are mixed in one item, so the test shows that a bad entry is dropped
  // or defaulted without losing its neighbours.
  promotion::PromotionItem item;
  item.set_id("p-1");
  item.set_valid_from("2026-01-01");
  item.set_priority(-3);
  item.mutable_reward()->set_type("two_for_one");
  item.mutable_reward()->set_pct(15);
  item.mutable_reward()->set_per("week");
  item.mutable_reward()->set_buy(3);
  auto* known = item.add_rules();
  known->set_rule_type("min_quantity");
  known->set_min_quantity(2.5);
  item.add_rules()->set_rule_type("weather");
  // Codes are matched case-sensitively: "STORE" is dropped just like the unknown "weather", which
  // leaves one rule out of three.
  item.add_rules()->set_rule_type("STORE");
  const struct {
    const char* match;
    const char* mode;
  } targets[] = {{"category", "exclude"}, {"brand", "include"}, {"product", "EXCLUDE"}, {"service", ""}};
  for (const auto& t : targets) {
    auto* target = item.add_targets();
    target->set_match_type(t.match);
    target->set_mode(t.mode);
    target->set_target_id("id-" + std::string(t.match));
    target->add_match_ids("m-1");
  }

  const PromotionSyncItem mapped = promotionItemToSyncItem(item);
  const PromotionEntity& p = mapped.promotion;
  EXPECT_EQ(p.reward.type, PromotionRewardType::percentage);
  // The unknown type falls back to percentage, so keeping the received 15 would turn an unreadable
  // reward into a real 15% discount. The fallback therefore clears pct, while buy keeps its 3.
  EXPECT_EQ(p.reward.pct, 0) << "an unknown reward must discount nothing";
  EXPECT_EQ(p.reward.per, FixedAmountScope::sale);
  EXPECT_EQ(p.reward.buy, 3);
  EXPECT_EQ(p.priority, -3);
  ASSERT_EQ(p.rules.size(), 1);
  EXPECT_EQ(p.rules[0].type, PromotionRuleType::minQuantity);
  EXPECT_EQ(p.rules[0].minQuantity, 2.5);
  // The "brand" target is dropped instead of being mapped to some default match type. The later
  // ones move up: "product" goes from index 2 to 1 and "service" from 3 to 2.
  ASSERT_EQ(p.targets.size(), 3);
  EXPECT_EQ(p.targets[0].mode, PromotionTargetMode::exclude);
  EXPECT_EQ(p.targets[0].matchIds, QStringList{"m-1"});
  EXPECT_EQ(p.targets[1].matchType, PromotionMatchType::product);
  EXPECT_EQ(p.targets[1].mode, PromotionTargetMode::include) << "only exactly \"exclude\" excludes";
  EXPECT_EQ(p.targets[2].mode, PromotionTargetMode::include);
  EXPECT_EQ(mapped.validFrom, "2026-01-01");
}

TEST(PromotionMappingTest, UpdateTimesAreReadOnlyWhenTheyParse) {
  // Both a UTC time with milliseconds and one with a -03:00 offset must parse, while empty text
  // and a plain word leave updatedAt unset. Only presence is checked here, not the instant that
  // was read.
  const struct {
    const char* text;
    bool present;
  } cases[] = {{"", false}, {"ayer", false}, {"2026-03-08T02:59:59.000Z", true}, {"2026-03-08T02:59:59-03:00", true}};
  for (const auto& c : cases) {
    promotion::PromotionItem item;
    item.set_updated_at(c.text);
    const auto mapped = promotionItemToSyncItem(item);
    EXPECT_EQ(mapped.updatedAt.has_value(), c.present) << c.text;
  }
}

// ---- The calls ----------------------------------------------------------------------

TEST_F(PromotionClientTest, ListingAsksForTheFirstPageOfFifty) {
  signIn();
  replyList({promotionItem("p-1", "3x2 bebidas"), promotionItem("p-2", "Lunes 10%", false)});
  // The caller passes only the active filter and the search text; page 1 and size 50, checked
  // below, are filled in by the client.
  const auto page = outcomeOf(datasource()->listPromotions(false, QStringLiteral("beb")));
  ASSERT_TRUE(page.value);
  ASSERT_EQ(page.value->promotions.size(), 2);
  EXPECT_EQ(page.value->promotions[1].promotion.name, "Lunes 10%");
  EXPECT_FALSE(page.value->promotions[1].active);
  EXPECT_EQ(page.value->total, 2);

  const auto request = server.callsTo(kListPromotions).back().request<promotion::ListPromotionsRequest>();
  EXPECT_EQ(request.search(), "beb");
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.page_size(), 50);
  EXPECT_FALSE(request.only_active());
  // The session token travels as call metadata, not as a field of the request message.
  EXPECT_EQ(server.callsTo(kListPromotions).back().header("x-session-token"), "token-org-1");
}

TEST_F(PromotionClientTest, CreatingSendsNoDateWindowAndNoMatchIds) {
  signIn();
  promotion::PromotionResponse answer;
  *answer.mutable_promotion() = promotionItem("new-1", "Combo once");
  // mutable_targets(0) needs an existing element, so this relies on promotionItem building at
  // least one target.
  answer.mutable_promotion()->mutable_targets(0)->add_match_ids("server-side");
  server.reply(kCreatePromotion, answer);

  PromotionEntity p;
  p.name = QStringLiteral("Combo once");
  p.reward.type = PromotionRewardType::bundlePrice;
  p.reward.bundlePriceCents = 299000;
  // The target carries a local match id on purpose: the request must leave it out, and the created
  // promotion must show the id from the server's answer instead.
  p.targets.append(PromotionTarget{PromotionMatchType::category, QStringLiteral("c-1"), 0, PromotionTargetMode::include,
                                   {QStringLiteral("local-only")}, 1});
  p.rules.append(PromotionRule{PromotionRuleType::dayOfWeek, {1, 7}, {}, {}, 0, 0, {}, {}});
  const auto created = outcomeOf(datasource()->createPromotion(p));
  ASSERT_TRUE(created.value);
  EXPECT_EQ(created.value->promotion.id, "new-1");
  EXPECT_EQ(created.value->promotion.targets[0].matchIds, QStringList{"server-side"});

  const auto request = server.callsTo(kCreatePromotion).back().request<promotion::CreatePromotionRequest>();
  // A protobuf string that was never set reads as empty, so this covers both an omitted date and
  // one sent as empty text.
  EXPECT_EQ(request.valid_from(), "");
  EXPECT_EQ(request.valid_to(), "");
  EXPECT_EQ(request.reward().type(), "bundle_price");
  // The test never sets per on the reward, so "sale" comes from the entity's default.
  EXPECT_EQ(request.reward().per(), "sale");
  EXPECT_EQ(request.reward().bundle_price_cents(), 299000);
  ASSERT_EQ(request.targets_size(), 1);
  EXPECT_EQ(request.targets(0).match_ids_size(), 0);
  EXPECT_EQ(request.targets(0).match_type(), "category");
  EXPECT_EQ(request.targets(0).mode(), "include");
  EXPECT_EQ(request.targets(0).min_qty(), 1);
  EXPECT_EQ(request.rules(0).rule_type(), "day_of_week");
  EXPECT_EQ(request.rules(0).days_size(), 2);
}

// The form has no inputs for the date window, the cap or the minimum-quantity, customer
// and store conditions; an edit must send them back as the server had them.
TEST_F(PromotionClientTest, AnEditKeepsDatesCapAndConditionsTheFormCannotShow) {
  signIn();
  promotion::PromotionItem stored = promotionItem("p-9", "Vip 15%");
  stored.set_valid_from("2026-01-01");
  stored.set_valid_to("2026-12-31");
  stored.mutable_reward()->set_pct(15);
  stored.mutable_reward()->set_max_discount_cents(500000);
  auto* tag = stored.add_rules();
  tag->set_rule_type("customer_tag");
  tag->add_tags("vip");
  auto* qty = stored.add_rules();
  qty->set_rule_type("min_quantity");
  qty->set_min_quantity(3);
  auto* stores = stored.add_rules();
  stores->set_rule_type("store");
  stores->add_ids("s-1");
  auto* customers = stored.add_rules();
  customers->set_rule_type("customer");
  customers->add_ids("c-7");
  const PromotionSyncItem item = promotionItemToSyncItem(stored);

  // Only the name and the percentage are changed in the form state. buildPromotion also receives
  // the original item, from which it can restore what the form has no input for.
  PromotionFormState state = promotionFormStateFrom(item);
  state.name = QStringLiteral("Vip 20%");
  state.pctText = QStringLiteral("20");
  promotion::PromotionResponse answer;
  *answer.mutable_promotion() = stored;
  server.reply(kUpdatePromotion, answer);
  // A successful save reloads the list, so a list reply is needed as well as the update reply.
  replyList({stored});
  // With both flags false the call goes to update and sends active as false; the tests that pass
  // true twice reach create. The dates are handed over separately because they sit on the sync
  // item, beside the promotion and not inside it.
  const auto saved = outcomeOf(list()->save(false, false, *buildPromotion(state, item), {item.validFrom, item.validTo}));
  ASSERT_TRUE(saved.value);
  // The result has two layers: the outer value says the call completed, and the inner optional
  // holds a message for the screen. An empty inner optional means the promotion was saved.
  EXPECT_EQ(*saved.value, std::nullopt);

  const auto request = server.callsTo(kUpdatePromotion).back().request<promotion::UpdatePromotionRequest>();
  EXPECT_EQ(request.id(), "p-9");
  EXPECT_EQ(request.name(), "Vip 20%");
  EXPECT_EQ(request.valid_from(), "2026-01-01");
  EXPECT_EQ(request.valid_to(), "2026-12-31");
  EXPECT_FALSE(request.active());
  EXPECT_EQ(request.reward().pct(), 20);
  EXPECT_EQ(request.reward().max_discount_cents(), 500000);
  std::vector<std::string> types;
  for (const auto& rule : request.rules()) types.push_back(rule.rule_type());
  // The rules must also keep their order, which the index checks below depend on.
  EXPECT_EQ(types, (std::vector<std::string>{"customer_tag", "min_quantity", "store", "customer"}));
  EXPECT_EQ(request.rules(1).min_quantity(), 3);
  EXPECT_EQ(request.rules(2).ids(0), "s-1");
  EXPECT_EQ(request.rules(3).ids(0), "c-7");
}

TEST_F(PromotionClientTest, RefusalsBecomePromotionFailuresWithTheirTexts) {
  signIn();
  // Connection and deadline failures show a fixed text, so "down" never reaches the screen. For
  // the refusals, the server's own text wins when there is one: "El nombre ya existe" is shown as
  // sent, while an empty INVALID_ARGUMENT becomes "Promoción inválida."
  const struct {
    grpc::StatusCode code;
    const char* server;
    const char* shown;
  } cases[] = {
      {grpc::UNAVAILABLE, "down", "No se pudo conectar con el servidor."},
      {grpc::DEADLINE_EXCEEDED, "", "La solicitud tardó demasiado. Intenta de nuevo."},
      {grpc::INVALID_ARGUMENT, "El nombre ya existe", "El nombre ya existe"},
      {grpc::INVALID_ARGUMENT, "", "Promoción inválida."},
      {grpc::PERMISSION_DENIED, "Sin permiso", "Sin permiso"},
      {grpc::INTERNAL, "", "Error desconocido."},
  };
  for (const auto& c : cases) {
    server.fail(kCreatePromotion, c.code, c.server);
    const auto created = outcomeOf(datasource()->createPromotion(PromotionEntity{}));
    ASSERT_TRUE(created.failure) << c.shown;
    EXPECT_TRUE(PromotionException::isPromotionException(*created.failure)) << c.shown;
    // The expected texts contain accented letters, so they are decoded as UTF-8 before comparing.
    EXPECT_EQ(created.failure->message(), QString::fromUtf8(c.shown));
  }
  // Besides the text, the failure must keep its kind, so callers can tell a lost connection from
  // rejected input without comparing messages.
  server.fail(kCreatePromotion, grpc::UNAVAILABLE, "");
  EXPECT_EQ(outcomeOf(datasource()->createPromotion(PromotionEntity{})).failure->callFailure(), CallFailure::Unavailable);
  server.fail(kCreatePromotion, grpc::INVALID_ARGUMENT, "");
  EXPECT_EQ(outcomeOf(datasource()->createPromotion(PromotionEntity{})).failure->callFailure(),
            CallFailure::InvalidArgument);
}

TEST_F(PromotionClientTest, ThePullMapsEveryPromotionSinceTheWatermark) {
  signIn();
  promotion::ListPromotionsResponse answer;
  *answer.add_promotions() = promotionItem("p-1", "Uno");
  *answer.add_promotions() = promotionItem("p-2", "Dos");
  server.reply(kPromotionsSync, answer);
  const auto pulled = outcomeOf(datasource()->getPromotionsSync(QStringLiteral("2026-03-01T00:00:00.000Z")));
  ASSERT_TRUE(pulled.value);
  ASSERT_EQ(pulled.value->size(), 2);
  EXPECT_EQ(pulled.value->at(1).promotion.id, "p-2");
  // The watermark must arrive character for character, milliseconds and Z included.
  EXPECT_EQ(server.callsTo(kPromotionsSync).back().request<promotion::GetPromotionsSyncRequest>().last_updated_at(),
            "2026-03-01T00:00:00.000Z");
}

// ---- The shared list ------------------------------------------------------------------

TEST_F(PromotionClientTest, WithoutASessionTheListFailsAndNothingIsAsked) {
  waitLoaded();
  EXPECT_EQ(list()->state().kind, PromotionListState::Kind::failure);
  EXPECT_EQ(list()->state().message, "No hay una sesión activa.");
  const auto saved = outcomeOf(list()->save(true, true, PromotionEntity{}));
  // The outer optional is set because save completes normally; the refusal is the inner message,
  // not a failure of the call.
  EXPECT_EQ(saved.value, std::optional<std::optional<QString>>(QStringLiteral("No hay una sesión activa.")));
  // Counts calls of every kind, so it proves that neither the initial load nor the save got as far
  // as the server.
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(PromotionClientTest, AnAnswerToAnOlderSearchIsDropped) {
  signIn();
  replyList({promotionItem("p-0", "Inicial")});
  // The first load must finish before the handler is swapped, otherwise its request could be held
  // too and upset the count of two.
  waitLoaded();
  std::vector<std::shared_ptr<ServerCall>> held;
  std::mutex mutex;
  server.handle(kListPromotions, [&](const std::shared_ptr<ServerCall>& call) {
    // The handler and the polling predicate below both touch held, so each takes the lock.
    std::lock_guard lock(mutex);
    held.push_back(call);
  });
  // The spaces are trimmed before sending, and the lookup by "be" further down depends on that.
  list()->setSearch(QStringLiteral(" be "));
  list()->setSearch(QStringLiteral("beb"));
  // Both requests must be waiting on the server before either is answered, or the test could not
  // choose the order of the answers.
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard lock(mutex);
    return held.size() == 2;
  }));
  EXPECT_EQ(list()->search(), "beb");
  auto answer = [](const char* name) {
    promotion::ListPromotionsResponse r;
    *r.add_promotions() = promotionItem(name, name);
    return r;
  };
  // The newer search answers first, the older one last.
  const auto first = held[0]->received().request<promotion::ListPromotionsRequest>().search() == "be" ? held[0] : held[1];
  const auto second = first == held[0] ? held[1] : held[0];
  second->write(answer("nuevo"));
  second->finish();
  // The newer result has to be on show before the older answer is released, so that a wrongly
  // accepted "viejo" would visibly replace it.
  ASSERT_TRUE(waitUntil([&] { return names(list()->state()) == QStringList{"nuevo"}; }));
  first->write(answer("viejo"));
  first->finish();
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().empty(); }));
  // The server having finished does not mean the client has handled the answer. These rounds of
  // events give the late one a chance to be applied; without them the last check could pass too
  // early.
  for (int i = 0; i < 5; ++i) flushEvents();
  EXPECT_EQ(names(list()->state()), QStringList{"nuevo"});
}

TEST_F(PromotionClientTest, AFailedSaveKeepsTheListAndGivesTheMessage) {
  signIn();
  replyList({promotionItem("p-1", "Uno")});
  waitLoaded();
  // This is a copy, so the final comparison covers the whole state, not just the names.
  const PromotionListState before = list()->state();
  server.fail(kCreatePromotion, grpc::UNAVAILABLE, "");
  const auto saved = outcomeOf(list()->save(true, true, PromotionEntity{}));
  ASSERT_TRUE(saved.value);
  EXPECT_EQ(*saved.value, std::optional<QString>(QStringLiteral("No se pudo conectar con el servidor.")));
  for (int i = 0; i < 3; ++i) flushEvents();
  // The single call is the initial load. The events flushed just before give an unwanted reload
  // time to show up.
  EXPECT_EQ(server.callsTo(kListPromotions).size(), 1u) << "a failed save must not reload";
  EXPECT_EQ(list()->state(), before);
}

TEST_F(PromotionClientTest, ASavedPromotionReloadsTheListWithTheStoredFilter) {
  signIn();
  replyList({});
  waitLoaded();
  list()->setOnlyActive(false);
  ASSERT_TRUE(waitUntil([&] { return !list()->state().onlyActive; }));
  promotion::PromotionResponse answer;
  *answer.mutable_promotion() = promotionItem("n-1", "Nueva");
  server.reply(kCreatePromotion, answer);
  // Replaces the empty list before saving, so the reload that follows the save has the new
  // promotion to return.
  replyList({promotionItem("n-1", "Nueva")});
  const auto saved = outcomeOf(list()->save(true, true, PromotionEntity{}));
  ASSERT_TRUE(saved.value);
  ASSERT_TRUE(waitUntil([&] { return names(list()->state()) == QStringList{"Nueva"}; }));
  // The reload keeps the filter set through setOnlyActive, even though save itself was given true
  // for both flags.
  EXPECT_FALSE(server.callsTo(kListPromotions).back().request<promotion::ListPromotionsRequest>().only_active());
}

}  // namespace
}  // namespace morvia::test
