/*
 * Wires a Scope to a local gRPC server, a test preference store and a database file in a temporary
 * directory. SetUp places the overrides before a test reads a provider; after that a test signs in
 * and sets the replies it needs. TearDown disposes the scope first, then runs the event loop and
 * drains the logger.
 */
#include "promotions_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_providers.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "database/database_providers.h"

namespace morvia::test {

// The reward is 10% on the whole purchase, which tests rely on when they compare summary texts.
promotion::PromotionItem promotionItem(const std::string& id, const std::string& name, bool active) {
  promotion::PromotionItem item;
  item.set_id(id);
  item.set_org_id("org-1");
  item.set_name(name);
  item.set_active(active);
  item.mutable_reward()->set_type("percentage");
  item.mutable_reward()->set_pct(10);
  auto* all = item.add_targets();
  all->set_match_type("all");
  all->set_mode("include");
  return item;
}

void PromotionsFixture::SetUp() {
  setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
  scope.overrideValue(grpcChannelProvider, server.channel());
  // The lambda captures its own shared_ptr, so it does not depend on the fixture.
  auto preferences = prefs;
  scope.overrideValue(sessionLocalDatasourceProvider,
                      std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
  scope.overrideValue(db::databasePathProvider, std::make_shared<QString>(dir.filePath(QStringLiteral("morvia.sqlite"))));
}

void PromotionsFixture::TearDown() {
  scope.dispose();
  flushEvents();
  AppLogger::drain();
  setSupportDirectoryForTesting(QString());
}

void PromotionsFixture::signIn(const QString& orgId) {
  AuthSession session;
  session.orgId = orgId;
  session.sessionToken = QStringLiteral("token-") + orgId;
  session.userId = QStringLiteral("user-1");
  session.name = QStringLiteral("Ana");
  scope.read(sessionProvider)->save(session);
}

void PromotionsFixture::replyList(const QList<promotion::PromotionItem>& items) {
  promotion::ListPromotionsResponse answer;
  // The items are copied in order, and the cards follow it.
  for (const auto& item : items) *answer.add_promotions() = item;
  answer.set_total(static_cast<int>(items.size()));
  server.reply(kListPromotions, answer);
}

}  // namespace morvia::test
