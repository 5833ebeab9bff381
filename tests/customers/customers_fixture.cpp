/*
 * Builds the surroundings of the customer tests and takes them down again. SetUp puts the test
 * server's channel, the session preferences and a database path in a temporary directory into the
 * scope, and has to do so before a provider is read. Signing in is a separate step, left to each
 * test class. replyList and echoSaves decide what the server answers, storeLocally and storeCities
 * fill the database, and TearDown closes the widgets before the scope they depend on.
 */
#include "customers_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_providers.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "database/daos/reference_daos.h"
#include "database/database_providers.h"
#include "features/customers/presentation/providers/customer_providers.h"
#include "features/customers/presentation/widgets/customer_create_sheet.h"

namespace morvia::test {

// The organization is the one signIn uses by default. The update time is fixed, and the lookup
// tests expect exactly that instant in the stored row.
customer::CustomerItem customerItem(const std::string& id, const std::string& rut, const std::string& name,
                                    const std::string& type, bool active) {
  customer::CustomerItem item;
  item.set_id(id);
  item.set_org_id("org-1");
  item.set_client_type(type);
  item.set_rut(rut);
  item.set_name(name);
  item.set_active(active);
  item.set_updated_at("2026-03-08T12:00:00Z");
  return item;
}

void CustomersFixture::SetUp() {
  setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
  scope.overrideValue(grpcChannelProvider, server.channel());
  // The lambda captures a copy of the shared pointer, so the preferences live as long as the
  // datasource that reads them.
  auto preferences = prefs;
  scope.overrideValue(sessionLocalDatasourceProvider,
                      std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
  scope.overrideValue(db::databasePathProvider,
                      std::make_shared<QString>(dir.filePath(QStringLiteral("morvia.sqlite"))));
  bindCustomerLookups(scope);
  bindCustomerCreateSheet(scope);
  applyAppTheme(AppTheme::light());
}

void CustomersFixture::TearDown() {
  // Overlays are dismissed and their events run while the scope still exists, because closing a
  // dialog can set off work that uses it. The second flush runs what disposing leaves queued, and
  // the log is drained before the support directory is reset.
  for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
  flushEvents();
  scope.dispose();
  flushEvents();
  AppLogger::drain();
  setSupportDirectoryForTesting(QString());
}

void CustomersFixture::signIn(const QString& orgId) {
  AuthSession session;
  session.orgId = orgId;
  session.sessionToken = QStringLiteral("token-") + orgId;
  session.userId = QStringLiteral("user-1");
  session.name = QStringLiteral("Ana");
  scope.read(sessionProvider)->save(session);
}

std::shared_ptr<db::AppDatabase> CustomersFixture::database() { return scope.read(db::appDatabaseProvider); }

void CustomersFixture::replyList(const QList<customer::CustomerItem>& items, int total) {
  customer::ListCustomersResponse answer;
  for (const auto& item : items) *answer.add_customers() = item;
  // A negative total means none was given, so the count of items is sent; 50 items with 137 stand
  // for the first page of a longer list, and an explicit 0 stays 0.
  answer.set_total(total < 0 ? static_cast<int>(items.size()) : total);
  server.reply(kListCustomers, answer);
}

namespace {
// A template because create and update requests are separate message types with the same getters.
// Fields not set here, such as the update time, stay at their protobuf defaults.
template <class Request>
customer::CustomerResponse echo(const Request& r, const std::string& id) {
  customer::CustomerResponse answer;
  auto* c = answer.mutable_customer();
  c->set_id(id);
  c->set_org_id("org-1");
  c->set_client_type(r.client_type());
  c->set_rut(r.rut());
  c->set_name(r.name());
  c->set_giro(r.giro());
  c->set_email(r.email());
  c->set_city_code(r.city_code());
  c->set_active(true);
  *c->mutable_tags() = r.tags();
  return answer;
}
}  // namespace

// Created customers all get the id new-1, so a test that creates several cannot tell them apart by
// id.
void CustomersFixture::echoSaves() {
  server.onUnary<customer::CreateCustomerRequest, customer::CustomerResponse>(
      kCreateCustomer, [](const customer::CreateCustomerRequest& r, const ReceivedCall&) { return echo(r, "new-1"); });
  server.onUnary<customer::UpdateCustomerRequest, customer::CustomerResponse>(
      kUpdateCustomer, [](const customer::UpdateCustomerRequest& r, const ReceivedCall&) {
        // An update keeps its own id and active flag; echo() sets active to true, which would undo
        // a deactivation.
        auto answer = echo(r, r.id());
        answer.mutable_customer()->set_active(r.active());
        return answer;
      });
}

// Waits for the write to finish, so a lookup made right after it sees the rows.
void CustomersFixture::storeLocally(const QList<db::CustomersCompanion>& rows) {
  await(database()->customersDao().upsertAll(rows));
}

// The sort order is the position in the list, counted from 0, and the new list takes the place of
// the cities stored before.
void CustomersFixture::storeCities(const QList<std::pair<QString, QString>>& codeAndName) {
  QList<db::CitiesCompanion> rows;
  int order = 0;
  for (const auto& [code, name] : codeAndName)
    rows.append(db::CitiesCompanion{.code = code, .name = name, .sortOrder = qint64(order++)});
  await(database()->citiesDao().replaceAll(rows));
}

}  // namespace morvia::test
