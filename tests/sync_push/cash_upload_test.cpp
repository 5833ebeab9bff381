// The cash-session upload against the loopback test server: the order of the steps of a
// session and of the sessions, the refusals that mark a step sent anyway, and the
// failures that end the pass with everything unsent kept.
#include "sync_push_fixture.h"

#include "features/sync/domain/sale_sync_services.h"
#include "features/sync_engine/data/sync_push_bindings.h"
#include "proto/shift.pb.h"

namespace morvia::test {
namespace {

const std::string kOpenPath = "/shift.ShiftService/OpenShift";
const std::string kMovePath = "/shift.ShiftService/RegisterCashMovement";
const std::string kClosePath = "/shift.ShiftService/CloseShift";

// Each test starts with the three methods answering OK and replaces the answer of a path to bring
// in a refusal or a failure. The outcome is read from two sides: the calls the server received,
// and the sent marks in the local tables.
class CashUploadTest : public SyncPushTest {
 protected:
  void SetUp() override {
    SyncPushTest::SetUp();
    bindSyncPush(scope);
    answerOpen(grpc::Status::OK);
    answerOthers(kMovePath, grpc::Status::OK);
    answerOthers(kClosePath, grpc::Status::OK);
  }
  // A later call replaces the answer for the openings that follow. On success the server's id is
  // "srv-" and the local id, so session "a" must end up with "srv-a" in its row.
  void answerOpen(const grpc::Status& status) {
    server.handle(kOpenPath, [status](const std::shared_ptr<ServerCall>& call) {
      if (!status.ok()) return call->finish(status);
      shift::ShiftResponse response;
      response.mutable_shift()->set_id("srv-" + call->received().request<shift::OpenShiftRequest>().local_id());
      call->write(response);
      call->finish();
    });
  }
  void answerOthers(const std::string& path, const grpc::Status& status) {
    server.handle(path, [status](const std::shared_ptr<ServerCall>& call) {
      // No bytes are a valid protobuf message with every field at its default, so this serves as
      // the response of both methods.
      if (status.ok()) call->writeBytes(std::string());
      call->finish(status);
    });
  }
  // `openMinute` sets the order between sessions, whatever the order of insertion. `counted` goes
  // into the SQL as it stands, so the text NULL stores a null and not a string.
  void addSession(const QString& id, int openMinute, bool closed, const QString& counted = QStringLiteral("50000")) {
    exec(QStringLiteral("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opening_cash_cents, "
                        "opening_notes, opened_at, closed_at, counted_cash_cents, expected_cash_cents, "
                        "difference_cents, closing_notes) VALUES ('%1', 'store-1', 'dev-1', 'u-1', 10000, 'fondo', "
                        "%2, %3, %4, 50000, 0, NULL)")
             .arg(id)
             .arg(at(9, openMinute))
             .arg(closed ? QString::number(at(18, openMinute)) : QStringLiteral("NULL"))
             .arg(closed ? counted : QStringLiteral("NULL")));
  }
  // `minute` sets the order of the movements within their session.
  void addMovement(const QString& id, const QString& session, int minute) {
    exec(QStringLiteral("INSERT INTO local_cash_movements (id, shift_local_id, kind, amount_cents, reason, notes, "
                        "created_at) VALUES ('%1', '%2', 'out', 2000, 'expense', NULL, %3)")
             .arg(id, session)
             .arg(at(12, minute)));
  }
  // Checks just that the pass's future does not fail. That holds when the server refuses or cannot
  // be reached too, so the tests must look at the calls and the rows to see how far the pass got.
  void pass() { ASSERT_FALSE(failureOf(scope.read(cashSessionSyncServiceProvider)->syncPending())); }
  // The calls of the three shift methods, as "open:<id>", "move:<id>", "close:<id>".
  std::vector<std::string> shiftCalls() const {
    // Walks the one list of all calls instead of asking path by path, which keeps the order
    // between different methods. The list grows over the whole test, so a second pass adds to the
    // calls of the first.
    std::vector<std::string> out;
    for (const auto& call : server.calls()) {
      if (call.path == kOpenPath) out.push_back("open:" + call.request<shift::OpenShiftRequest>().local_id());
      if (call.path == kMovePath)
        out.push_back("move:" + call.request<shift::RegisterCashMovementRequest>().local_id());
      if (call.path == kClosePath) out.push_back("close:" + call.request<shift::CloseShiftRequest>().local_id());
    }
    return out;
  }
  // A null column comes back as the text "NULL", which is what the tests compare with for a step
  // not yet sent.
  QString column(const QString& table, const QString& column, const QString& id) {
    return queryOne(QStringLiteral("SELECT %1 FROM %2 WHERE id = '%3'").arg(column, table, id));
  }
};

TEST_F(CashUploadTest, EachSessionSendsItsOpeningMovementsAndClosingInOrderOldestFirst) {
  // Inserted out of order on purpose: "b" before "a" and "m2" before "m1". The expected calls
  // follow the times, minute 10 before 30 for the sessions and 5 before 20 for the movements.
  addSession("b", 30, false);
  addSession("a", 10, true);
  addMovement("m2", "a", 20);
  addMovement("m1", "a", 5);
  addMovement("mb", "b", 1);
  pass();
  EXPECT_EQ(shiftCalls(), (std::vector<std::string>{"open:a", "move:m1", "move:m2", "close:a", "open:b", "move:mb"}));
  EXPECT_EQ(column("local_shifts", "server_id", "a"), "srv-a");
  // The marks are whole seconds since the epoch, taken from the suite's clock, so they can be
  // compared exactly.
  const QString now = QString::number(clock->now().toSecsSinceEpoch());
  EXPECT_EQ(column("local_shifts", "open_synced_at", "a"), now);
  EXPECT_EQ(column("local_shifts", "close_synced_at", "a"), now);
  EXPECT_EQ(column("local_shifts", "close_synced_at", "b"), "NULL") << "still open";
  EXPECT_EQ(column("local_cash_movements", "synced_at", "m1"), now);

  const auto open = server.callsTo(kOpenPath).at(0).request<shift::OpenShiftRequest>();
  EXPECT_EQ(open.notes(), "fondo");
  // The row has cashier "u-1", but the request goes out without it.
  EXPECT_EQ(open.cashier_id(), "");
  EXPECT_EQ(open.opening_cash_cents(), 10000);
  const auto close = server.callsTo(kClosePath).at(0).request<shift::CloseShiftRequest>();
  EXPECT_EQ(close.closing_cash_cents(), 50000);
  // Empty although the row already has "srv-a" by now: the closing names its session by the local
  // id.
  EXPECT_EQ(close.shift_id(), "");

  pass();
  EXPECT_EQ(shiftCalls().size(), 6u) << "a second pass finds nothing left";
}

TEST_F(CashUploadTest, AClosedSessionWithoutACountSendsZero) {
  // Closed, but with a null count, which the request turns into 0.
  addSession("a", 10, true, QStringLiteral("NULL"));
  pass();
  EXPECT_EQ(server.callsTo(kClosePath).at(0).request<shift::CloseShiftRequest>().closing_cash_cents(), 0);
}

TEST_F(CashUploadTest, AnOpeningInConflictStaysLocalAndItsRestWaitsForTheNextPass) {
  addSession("a", 10, true);
  addMovement("m1", "a", 1);
  addSession("b", 20, false);
  answerOpen(grpc::Status(grpc::StatusCode::ALREADY_EXISTS, "otra caja abierta"));
  pass();
  EXPECT_EQ(shiftCalls(), (std::vector<std::string>{"open:a", "open:b"})) << "the pass goes on with the next session";
  // The conflict is recorded as an id made from the local one, and the opening is marked sent, so
  // the next pass does not open "a" again.
  EXPECT_EQ(column("local_shifts", "server_id", "a"), "conflict-a");
  EXPECT_NE(column("local_shifts", "open_synced_at", "a"), "NULL");
  EXPECT_EQ(column("local_cash_movements", "synced_at", "m1"), "NULL");

  // The server does not know the session: the movement (9) and the closing (5) are
  // marked sent all the same.
  answerOthers(kMovePath, grpc::Status(grpc::StatusCode::FAILED_PRECONDITION, "no sincronizada"));
  answerOthers(kClosePath, grpc::Status(grpc::StatusCode::NOT_FOUND, "no existe"));
  pass();
  // The first two calls are from the first pass. The second adds the movement and the closing of
  // "a", and nothing for "b", which is still open and has no movements.
  EXPECT_EQ(shiftCalls(), (std::vector<std::string>{"open:a", "open:b", "move:m1", "close:a"}));
  EXPECT_NE(column("local_cash_movements", "synced_at", "m1"), "NULL");
  EXPECT_NE(column("local_shifts", "close_synced_at", "a"), "NULL");
}

TEST_F(CashUploadTest, AFailedOpeningEndsThePassAndKeepsEverythingUnsent) {
  addSession("a", 10, true);
  addMovement("m1", "a", 1);
  addSession("b", 20, false);
  // Unlike a conflict, this leaves the opening unsent and ends the pass, so "b" is not tried
  // either.
  answerOpen(grpc::Status(grpc::StatusCode::UNAVAILABLE, "sin red"));
  pass();
  EXPECT_EQ(shiftCalls(), std::vector<std::string>{"open:a"}) << "no movement, closing or later session";
  EXPECT_EQ(column("local_shifts", "open_synced_at", "a"), "NULL");
  EXPECT_EQ(column("local_shifts", "open_synced_at", "b"), "NULL");
}

TEST_F(CashUploadTest, AFailedMovementStaysPendingWhileTheRestGoesOnAndAFailedClosingEndsThePass) {
  addSession("a", 10, true);
  addMovement("m1", "a", 1);
  addMovement("m2", "a", 2);
  addSession("b", 20, false);
  server.handle(kMovePath, [](const std::shared_ptr<ServerCall>& call) {
    // Refuses one movement and accepts the other, to show that the failure of "m1" does not hold
    // back "m2".
    if (call->received().request<shift::RegisterCashMovementRequest>().local_id() == "m1")
      return call->finish(grpc::Status(grpc::StatusCode::INTERNAL, "error"));
    call->writeBytes(std::string());
    call->finish();
  });
  answerOthers(kClosePath, grpc::Status(grpc::StatusCode::INTERNAL, "error"));
  pass();
  // The closing goes out even though "m1" is still pending. Its failure ends the pass, which is
  // why "open:b" is missing.
  EXPECT_EQ(shiftCalls(), (std::vector<std::string>{"open:a", "move:m1", "move:m2", "close:a"}));
  EXPECT_EQ(column("local_cash_movements", "synced_at", "m1"), "NULL");
  EXPECT_NE(column("local_cash_movements", "synced_at", "m2"), "NULL");
  EXPECT_EQ(column("local_shifts", "close_synced_at", "a"), "NULL");
}

TEST_F(CashUploadTest, ACallDuringAPassRunsOneMorePassAfterIt) {
  addSession("a", 10, false);
  // Keeps the first opening unanswered, so that the first pass is still running when the other two
  // calls come.
  server.hold(kOpenPath);
  auto service = scope.read(cashSessionSyncServiceProvider);
  QFuture<void> first = service->syncPending();
  // Without this wait the later calls could come before the first opening has reached the server.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kOpenPath).size() == 1; }));
  QFuture<void> second = service->syncPending();
  QFuture<void> third = service->syncPending();
  // Must come before the held call is ended: the queued pass may send its opening at once, and
  // needs the OK answer by then.
  answerOpen(grpc::Status::OK);
  for (const auto& call : server.openCalls()) call->finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, ""));
  EXPECT_FALSE(failureOf(first));
  EXPECT_FALSE(failureOf(second));
  EXPECT_FALSE(failureOf(third));
  // Three calls give two openings: the held one, which failed, and that of the single pass shared
  // by the second and third calls.
  EXPECT_EQ(server.callsTo(kOpenPath).size(), 2u) << "one queued pass, never two openings at once";
  // The first opening ended as unavailable, so this id can only come from the queued pass.
  EXPECT_EQ(column("local_shifts", "server_id", "a"), "srv-a");
}

}  // namespace
}  // namespace morvia::test
