// The shift client against the loopback test server: what each request carries, the
// time texts in UTC, and the statuses that become the cash session exceptions.
#include "core/grpc/grpc_error.h"
#include "core/grpc/grpc_providers.h"
#include "core/session/session_local_datasource.h"
#include "features/cash/data/shift_grpc_datasource.h"
#include "cash_fixture.h"
#include "features/cash/domain/cash_session_exceptions.h"
#include "grpc/grpc_test_server.h"
#include "proto/shift.pb.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QTimeZone>
#include <gtest/gtest.h>

namespace morvia {
namespace {

using test::GrpcTestServer;
using test::ReceivedCall;

// Full gRPC method paths. The tests use them both to set the server's answers and to look up the
// calls it received, so they must match the service's names exactly.
const std::string kOpen = "/shift.ShiftService/OpenShift";
const std::string kMove = "/shift.ShiftService/RegisterCashMovement";
const std::string kClose = "/shift.ShiftService/CloseShift";

// Three hours behind UTC, as Chile in summer.
const QTimeZone kZone(-3 * 3600);

using test::failureOf;

// Runs the real client from its provider over a loopback channel; only the channel and the session
// store beneath it are replaced.
class ShiftClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both overrides come before the read of the client below, so that it is built on the test
    // channel and the test preferences.
    scope.overrideValue(grpcChannelProvider, server.channel());
    // The lambda holds its own copy of the shared pointer, so the preferences last as long as the
    // datasource that reads them.
    auto p = prefs;
    scope.overrideValue(sessionLocalDatasourceProvider,
                        std::make_shared<SessionLocalDatasource>([p] { return p.get(); }));
    client = scope.read(shiftGrpcDatasourceProvider);
  }
  void TearDown() override {
    // The client is let go before its scope, and the flush runs whatever they left queued while
    // the server still exists.
    client.reset();
    scope.dispose();
    test::flushEvents();
  }
  // Declared first and so destroyed last, after the scope and the client that talk to it.
  GrpcTestServer server;
  std::shared_ptr<test::TestPreferences> prefs = std::make_shared<test::TestPreferences>();
  Scope scope;
  std::shared_ptr<ShiftGrpcDatasource> client;
};

TEST_F(ShiftClientTest, OpeningSendsTheLocalIdsAndUtcTimeAndReturnsTheServerId) {
  // The answer holds nothing but the shift's id, which is all that openShift hands back.
  server.onUnary<shift::OpenShiftRequest, shift::ShiftResponse>(
      kOpen, [](const shift::OpenShiftRequest&, const ReceivedCall&) {
        shift::ShiftResponse r;
        r.mutable_shift()->set_id("srv-9");
        return r;
      });
  // 10:15 at three hours behind UTC is 13:15 UTC, which is the time text expected below, with
  // milliseconds and a final Z.
  const QDateTime openedAt(QDate(2026, 3, 5), QTime(10, 15, 0), kZone);
  const QString id = test::await(client->openShift(
      {.deviceId = "dev-1", .localId = "loc-1", .notes = "fondo", .openedAt = openedAt, .openingCashCents = 1'500'000}));
  EXPECT_EQ(id, "srv-9");

  const auto sent = server.callsTo(kOpen).at(0).request<shift::OpenShiftRequest>();
  EXPECT_EQ(sent.device_id(), "dev-1");
  EXPECT_EQ(sent.cashier_id(), "") << "the cashier is never sent";
  EXPECT_EQ(sent.opening_cash_cents(), 1'500'000);
  EXPECT_EQ(sent.notes(), "fondo");
  EXPECT_EQ(sent.local_id(), "loc-1");
  EXPECT_EQ(sent.opened_at(), "2026-03-05T13:15:00.000Z");
}

TEST_F(ShiftClientTest, AnOpeningAnswerWithoutShiftGivesAnEmptyId) {
  // A message field that was not set reads as an empty message in protobuf, so the id comes back
  // empty and the call does not fail.
  server.reply(kOpen, shift::ShiftResponse());
  EXPECT_EQ(test::await(client->openShift({.deviceId = "d", .localId = "l", .openedAt = QDateTime::currentDateTime()})),
            QString());
}

TEST_F(ShiftClientTest, MovementAndClosingCarryEveryField) {
  server.reply(kMove, shift::CashMovementResponse());
  server.reply(kClose, shift::ShiftResponse());
  // 18:40:07 plus 25 ms at three hours behind UTC becomes 21:40:07.025Z. The 25 checks that
  // milliseconds are padded to three digits.
  const QDateTime at(QDate(2026, 3, 5), QTime(18, 40, 7, 25), kZone);
  // The amount of an outgoing movement stays positive; the direction travels in `kind`.
  test::await(client->registerMovement({.amountCents = 350'000, .createdAt = at, .kind = "out", .localId = "mv-1",
                                        .notes = "", .reason = "refund", .shiftLocalId = "loc-1"}));
  // The difference is counted minus expected: 3,150,000 - 3,200,000 = -50,000. It must keep its
  // sign on the way.
  test::await(client->closeShift({.closedAt = at, .closingCashCents = 3'150'000, .differenceCents = -50'000,
                                  .expectedCashCents = 3'200'000, .localId = "loc-1", .notes = "ok"}));

  const auto move = server.callsTo(kMove).at(0).request<shift::RegisterCashMovementRequest>();
  EXPECT_EQ(move.local_id(), "mv-1");
  EXPECT_EQ(move.shift_local_id(), "loc-1");
  EXPECT_EQ(move.kind(), "out");
  EXPECT_EQ(move.amount_cents(), 350'000);
  EXPECT_EQ(move.reason(), "refund");
  EXPECT_EQ(move.notes(), "");
  EXPECT_EQ(move.created_at(), "2026-03-05T21:40:07.025Z");

  const auto close = server.callsTo(kClose).at(0).request<shift::CloseShiftRequest>();
  EXPECT_EQ(close.shift_id(), "") << "the server's own id is never sent";
  EXPECT_EQ(close.closing_cash_cents(), 3'150'000);
  EXPECT_EQ(close.notes(), "ok");
  EXPECT_EQ(close.local_id(), "loc-1");
  EXPECT_EQ(close.closed_at(), "2026-03-05T21:40:07.025Z");
  EXPECT_EQ(close.expected_cash_cents(), 3'200'000);
  EXPECT_EQ(close.difference_cents(), -50'000);
}

// Every call maps 6, 5 and 9 to its exception type and passes any other status on.
TEST_F(ShiftClientTest, StatusesBecomeTheThreeExceptionsOthersPassOn) {
  // Pairs a status with a check on the resulting failure. A function is used because the exception
  // types differ from row to row; `name` only labels the messages.
  struct Case {
    grpc::StatusCode code;
    std::function<bool(const Failure&)> expected;
    const char* name;
  };
  // The first three rows have an exception of their own. The last two must stay a GrpcError and
  // keep their code, 14 and 7, so that callers can still tell them apart.
  const std::vector<Case> cases{
      {grpc::ALREADY_EXISTS, [](const Failure& f) { return f.is<CashSessionConflictException>(); }, "6"},
      {grpc::NOT_FOUND, [](const Failure& f) { return f.is<CashSessionNotFoundException>(); }, "5"},
      {grpc::FAILED_PRECONDITION, [](const Failure& f) { return f.is<CashSessionNotSyncedException>(); }, "9"},
      {grpc::UNAVAILABLE,
       [](const Failure& f) { return f.is<GrpcError>() && f.code() == 14 && !f.is<CashSessionNotFoundException>(); },
       "14"},
      {grpc::PERMISSION_DENIED, [](const Failure& f) { return f.is<GrpcError>() && f.code() == 7; }, "7"},
  };
  const QDateTime now = QDateTime::currentDateTime();
  for (const auto& c : cases) {
    // The status is set on all three paths before any call, so the five rows give 5 x 3 = 15
    // checks.
    for (const auto& path : {kOpen, kMove, kClose}) server.fail(path, c.code, "no");
    const auto open = failureOf(client->openShift({.deviceId = "d", .localId = "l", .openedAt = now}));
    const auto move = failureOf(client->registerMovement({.createdAt = now, .kind = "in", .localId = "m"}));
    const auto close = failureOf(client->closeShift({.closedAt = now, .localId = "l"}));
    for (const auto& f : {open, move, close}) {
      // A call that succeeded gives no failure, so this must hold before the next line
      // dereferences it.
      ASSERT_TRUE(f) << c.name;
      EXPECT_TRUE(c.expected(*f)) << "status " << c.name << " gave " << f->detail().toStdString();
    }
  }
}

}  // namespace
}  // namespace morvia
