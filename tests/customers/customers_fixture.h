#pragma once
// A scope wired as the program runs the customer register: the gRPC test server as the
// main channel, a real preference file for the session, a real database file, the
// theme applied and the customer lookups bound to this feature.
#include "core/providers/scope.h"
#include "core/router/app_router.h"
#include "database/app_database.h"
#include "domain/catalog_entities.h"
#include "grpc/grpc_test_server.h"
#include "proto/customer.pb.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace morvia::test {

inline const std::string kListCustomers = "/customer.CustomerService/ListCustomers";
inline const std::string kCreateCustomer = "/customer.CustomerService/CreateCustomer";
inline const std::string kUpdateCustomer = "/customer.CustomerService/UpdateCustomer";
inline const std::string kDeleteCustomer = "/customer.CustomerService/DeleteCustomer";

// A server customer message of org-1.
customer::CustomerItem customerItem(const std::string& id, const std::string& rut, const std::string& name,
                                    const std::string& type = "person", bool active = true);

class CustomersFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void signIn(const QString& orgId = QStringLiteral("org-1"));
  std::shared_ptr<db::AppDatabase> database();
  // Every list call is answered with these customers and this total (their count when
  // none is given).
  void replyList(const QList<customer::CustomerItem>& items, int total = -1);
  // Every create or update call is answered with the customer it sends, given an id.
  void echoSaves();
  // Rows of the local customers table (tags as a comma list).
  void storeLocally(const QList<db::CustomersCompanion>& rows);
  void storeCities(const QList<std::pair<QString, QString>>& codeAndName);

  QTemporaryDir dir;
  GrpcTestServer server;
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  Scope scope;
  AppRouter router{[] { return RedirectInputs{}; }};
};

}  // namespace morvia::test
