/*
 * Gives the report tests a base class that wires a session, preferences and a datasource over one
 * test server, with the clock at 10:00 on 13 November 2026 in Santiago. The constructor signs in
 * before it builds the scope notifier, so the notifier starts with an organisation in place. Tests
 * set the server's answers by method path and call signIn again to change organisation.
 */
#pragma once
// A signed-in session, a fake clock and the report client on the loopback test server.
#include "core/session/api_clients.h"
#include "core/session/session_provider.h"
#include "features/reports/data/report_grpc_datasource.h"
#include "features/reports/presentation/providers/sales_scope_notifier.h"
#include "grpc/grpc_test_server.h"
#include "platform/clock.h"
#include "proto/report.pb.h"
#include "test_preferences.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace morvia::test {

inline const std::string kReportPath = "/report.ReportService/";

inline QDateTime santiago(int y, int m, int d, int h = 12, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone("America/Santiago"));
}

class ReportFixture : public ::testing::Test {
 protected:
  ReportFixture()
      : clock(std::make_shared<FakeClock>(santiago(2026, 11, 13, 10))),
        session(std::make_shared<SessionNotifier>(std::make_shared<SessionLocalDatasource>([this] { return &preferences; }))),
        reports(std::make_shared<ReportGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{}))) {
    signIn("o1");
    scope = std::make_shared<SalesScopeNotifier>(clock, session);
  }

  void signIn(const QString& org) {
    AuthSession s;
    s.orgId = org;
    s.sessionToken = "tok";
    s.userId = "u1";
    session->save(s);
  }

  static report::SaleListItem saleItem(const std::string& id, const std::string& soldAt, int64_t total) {
    report::SaleListItem s;
    s.set_id(id);
    s.set_sold_at(soldAt);
    s.set_total_cents(total);
    s.set_dte_code(39);
    s.set_folio(10);
    return s;
  }

  // Declaration order matters: the datasource takes its channel from the server and the session
  // reads the address of preferences, so both are built first and destroyed last.
  GrpcTestServer server;
  TestPreferences preferences;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<ReportGrpcDatasource> reports;
  std::shared_ptr<SalesScopeNotifier> scope;
};

}  // namespace morvia::test
