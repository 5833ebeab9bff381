// The cash session actions and providers over a real SQLite file: the rows they write,
// the expected cash and difference at closing, the refusals that keep a count right,
// and what the providers read back.
#include "cash_fixture.h"
#include "database/app_database.h"
#include "database/daos/cash_sessions_dao.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/presentation/providers/cash_providers.h"

#include <QtCore/QUuid>

namespace morvia {

// Lives in morvia rather than in the anonymous namespace, because gtest finds a printer by
// argument-dependent lookup and that lookup does not follow into an unnamed namespace. A failed
// comparison of method lists then shows label and cents instead of raw bytes.
void PrintTo(const CashMethodLine& m, std::ostream* os) {
  *os << m.label.toStdString() << " " << m.amountCents << (m.isCashEquivalent ? " (efectivo)" : "");
}

namespace {

using test::await;
using test::failureOf;
using test::waitUntil;

// Adds the actions under test to the cash fixture, plus a reader for single columns of a stored
// session. Tests compare the returned entity with the row itself, so a value that is right in
// memory but wrong on disk still fails.
class CashActionsTest : public test::CashFixture {
 protected:
  void SetUp() override {
    // The base goes first: it puts the recording sync in the scope, and the actions read on the
    // next line must be built on that one for `sync->runs` to count their uploads.
    CashFixture::SetUp();
    actions = scope.read(cashSessionActionsProvider);
  }
  void TearDown() override {
    // Lets go of the actions before the base takes down what they were read from.
    actions.reset();
    CashFixture::TearDown();
  }
  // The column name and the id go into the SQL as they are, so both must be plain text without
  // quotes. A NULL column comes back as the text "NULL" and an empty one as "", which lets the
  // tests tell the two apart.
  QString shiftColumn(const QString& id, const QString& column) {
    return queryOne(QStringLiteral("SELECT %1 FROM local_shifts WHERE id = '%2'").arg(column, id));
  }
  std::shared_ptr<CashSessionActions> actions;
};

TEST_F(CashActionsTest, OpeningWritesTheRowWithTrimmedNoteAndTheSignedInCashier) {
  enrol();
  signIn();
  const CashSessionEntity s = await(actions->open(QStringLiteral("  fondo de la mañana  "), 1'500'000));
  // 36 characters is a UUID written without braces; with them it would be 38.
  EXPECT_EQ(s.id.size(), 36);
  EXPECT_EQ(QUuid::fromString(s.id).version(), QUuid::Random);
  EXPECT_EQ(s.deviceId, "dev-1");
  EXPECT_EQ(s.cashierName, "Ana");
  EXPECT_EQ(s.openingCashCents, 1'500'000);
  EXPECT_EQ(s.openingNotes, QStringLiteral("fondo de la mañana"));
  EXPECT_EQ(s.openedAt, clock->now());
  EXPECT_TRUE(s.isOpen());
  EXPECT_EQ(shiftColumn(s.id, "store_id"), "store-1");
  EXPECT_EQ(shiftColumn(s.id, "cashier_id"), "u-1");
  // These columns belong to the close and to the upload, so a fresh session must leave them NULL.
  // Each failure names its column.
  for (const char* column : {"server_id", "closed_by_cashier_id", "counted_cash_cents", "expected_cash_cents",
                             "difference_cents", "closing_notes", "closed_at", "open_synced_at", "close_synced_at"})
    EXPECT_EQ(shiftColumn(s.id, column), "NULL") << column;
  EXPECT_EQ(sync->runs, 1) << "every write starts the upload";
  EXPECT_EQ(await(actions->currentSessionId("dev-1")), std::optional<QString>(s.id));
}

// An unknown cashier and an absent note are stored differently: the cashier columns get an empty
// string, while a note of blanks is trimmed to nothing and becomes NULL. An opening float of 0 is
// accepted.
TEST_F(CashActionsTest, OpeningWithoutSignedInUserStoresEmptyCashierAndBlankNoteAsNull) {
  enrol();
  const CashSessionEntity s = await(actions->open(QStringLiteral("   "), 0));
  EXPECT_EQ(shiftColumn(s.id, "cashier_id"), "");
  EXPECT_EQ(shiftColumn(s.id, "cashier_name"), "");
  EXPECT_EQ(shiftColumn(s.id, "opening_notes"), "NULL");
}

TEST_F(CashActionsTest, OpeningIsRefusedWithoutTerminalAndWhileOneIsOpen) {
  // No terminal is enrolled yet, so the refusal comes back as a failed future and the row count
  // stays at 0.
  auto noTerminal = failureOf(actions->open(QString(), 100));
  ASSERT_TRUE(noTerminal);
  EXPECT_EQ(noTerminal->message(), "El terminal no tiene dispositivo registrado.");
  EXPECT_EQ(count("local_shifts"), 0);

  enrol();
  await(actions->open(QString(), 100));
  // Taken after the first opening, so the comparison at the end shows that the refused one started
  // no upload.
  const int runs = sync->runs;
  auto second = failureOf(actions->open(QString(), 200));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->message(), "Ya hay una caja abierta en este terminal.");
  EXPECT_EQ(count("local_shifts"), 1) << "a second open session would split the count";
  EXPECT_EQ(sync->runs, runs);
}

TEST_F(CashActionsTest, MovementsStoreKindReasonAndRefuseBadAmountsAndClosedSessions) {
  enrol();
  signIn();
  const auto s = await(actions->open(QString(), 0));
  // One cent is the smallest amount accepted. The caller passes only the reason; whether the row
  // says "in" or "out" is worked out from it.
  await(actions->registerMovement(1, QStringLiteral(" vuelto "), CashMovementReason::deposit, s.id));
  await(actions->registerMovement(5'000, QString(), CashMovementReason::otherOut, s.id));
  // IFNULL is needed because joining NULL with || gives NULL in SQLite and group_concat skips
  // NULLs, so the movement without a note would vanish from the text. The inner ORDER BY puts the
  // 1 cent deposit before the 5000 cent withdrawal.
  EXPECT_EQ(queryOne("SELECT group_concat(kind || ':' || reason || ':' || amount_cents || ':' || "
                     "IFNULL(notes, 'null') || ':' || cashier_id || ':' || cashier_name, ',') FROM "
                     "(SELECT * FROM local_cash_movements ORDER BY amount_cents)"),
            "in:deposit:1:vuelto:u-1:Ana,out:other_out:5000:null:u-1:Ana");
  // Both rows hang from the session's local id and still wait for their upload.
  EXPECT_EQ(queryOne("SELECT COUNT(*) FROM local_cash_movements WHERE synced_at IS NULL AND shift_local_id = '" +
                     s.id + "'"),
            "2");

  // Zero is refused as well as a negative amount: the direction comes from the reason, never from
  // the sign.
  for (int64_t bad : {int64_t{0}, int64_t{-100}}) {
    auto f = failureOf(actions->registerMovement(bad, QString(), CashMovementReason::deposit, s.id));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message(), "El monto del movimiento debe ser mayor a 0.");
  }
  auto missing = failureOf(actions->registerMovement(100, QString(), CashMovementReason::deposit, "nope"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->message(), "La sesión de caja no existe.");

  // Closing with 0 counted goes through although the movements leave the expected cash at 0 + 1 -
  // 5000 = -4999 cents.
  await(actions->close(0, QString(), s.id));
  auto closed = failureOf(actions->registerMovement(100, QString(), CashMovementReason::expense, s.id));
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->message(), "La caja ya está cerrada.");
  // Still the two movements from the start: none of the four refusals left a row.
  EXPECT_EQ(count("local_cash_movements"), 2);
}

TEST_F(CashActionsTest, ClosingComputesExpectedCashFromCompletedSalesOfTheSessionAndMovements) {
  enrol();
  signIn("u-2", "Bea");
  // The last argument decides what counts as cash in the drawer. The sales below name only the
  // code, and the label is what the arqueo shows.
  addPaymentKind("cash", "Efectivo", true);
  addPaymentKind("card_debit", "Débito", false);
  const auto s = await(actions->open(QString(), 1'000'000));
  // $25.000 in cash across two sales, one of them paid partly by card.
  addSale("a", s.id, 2'000'000, {"cash:2000000"});
  // Only its 500.000 in cash reaches the drawer, while the whole 1.500.000 goes into the sales
  // total.
  addSale("b", s.id, 1'500'000, {"cash:500000", "card_debit:1000000"});
  // Neither a sale in progress, nor one of another session, nor one without session counts.
  addSale("c", s.id, 9'900'000, {"cash:9900000"}, "active");
  // The three amounts left out differ from each other, so a wrong total points to the sale that
  // leaked in.
  addSale("d", "other", 7'700'000, {"cash:7700000"});
  addSale("e", QString(), 6'600'000, {"cash:6600000"});
  await(actions->registerMovement(500'000, QString(), CashMovementReason::deposit, s.id));
  await(actions->registerMovement(800'000, QString(), CashMovementReason::withdrawal, s.id));
  // Milliseconds: nine hours, so the closing time checked below cannot be mistaken for the opening
  // one.
  clock->advance(9 * 3600 * 1000);

  const CashCloseResult done = await(actions->close(3'150'000, QStringLiteral(" faltó sencillo "), s.id));
  EXPECT_EQ(done.arqueo.expectedCashCents(), 3'200'000);
  EXPECT_EQ(done.arqueo.saleCount, 2);
  EXPECT_EQ(done.arqueo.salesTotalCents, 3'500'000);
  EXPECT_EQ(done.arqueo.cashSalesCents, 2'500'000);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(done.arqueo.methods, (QList<CashMethodLine>{{"Efectivo", 2'500'000, true}, {"Débito", 1'000'000, false}}));
  EXPECT_EQ(done.session.countedCashCents, 3'150'000);
  EXPECT_EQ(done.session.expectedCashCents, 3'200'000);
  // Counted minus expected, so a shortage is negative.
  EXPECT_EQ(done.session.differenceCents, -50'000);
  EXPECT_EQ(done.session.difference(), CashDifference::faltante);
  EXPECT_EQ(done.session.closingNotes, QStringLiteral("faltó sencillo"));
  EXPECT_EQ(done.session.closedByCashierName, QStringLiteral("Bea"));
  EXPECT_EQ(done.session.closedAt, clock->now());
  EXPECT_EQ(shiftColumn(s.id, "closed_by_cashier_id"), "u-2");
  EXPECT_EQ(await(actions->currentSessionId("dev-1")), std::nullopt);
}

// A closing without a cashier stores NULL, unlike the opening, which stores an empty string in its
// own cashier columns. The count equals the float, so the difference is 0 and the session is
// cuadrada.
TEST_F(CashActionsTest, ClosingWithoutSignedInUserStoresNullClosingCashier) {
  enrol();
  const auto s = await(actions->open(QString(), 1'000'000));
  const auto done = await(actions->close(1'000'000, QStringLiteral("  "), s.id));
  EXPECT_EQ(done.session.difference(), CashDifference::cuadrada);
  EXPECT_EQ(done.arqueo.expectedCashCents(), 1'000'000) << "no movements or sales: the opening float";
  EXPECT_EQ(shiftColumn(s.id, "closed_by_cashier_id"), "NULL");
  EXPECT_EQ(shiftColumn(s.id, "closed_by_cashier_name"), "NULL");
  EXPECT_EQ(shiftColumn(s.id, "closing_notes"), "NULL");
}

TEST_F(CashActionsTest, ClosingAMissingOrClosedSessionIsRefusedAndWritesNothing) {
  enrol();
  auto missing = failureOf(actions->close(100, QString(), "nope"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->message(), "La sesión de caja no existe.");

  const auto s = await(actions->open(QString(), 0));
  const auto first = await(actions->close(700, QStringLiteral("primero"), s.id));
  // Joins the five closing columns into one text to compare before and after. One NULL among them
  // would turn the whole text into NULL, so the first close carries a note. The table holds a
  // single session, hence no WHERE.
  const QString before = queryOne("SELECT counted_cash_cents || '|' || expected_cash_cents || '|' || "
                                  "difference_cents || '|' || closing_notes || '|' || closed_at FROM local_shifts");
  const int runs = sync->runs;
  // A minute later, so a second close that rewrote closed_at would change the text.
  clock->advance(60'000);
  auto again = failureOf(actions->close(900, QStringLiteral("segundo"), s.id));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->message(), "La caja ya está cerrada.");
  EXPECT_EQ(queryOne("SELECT counted_cash_cents || '|' || expected_cash_cents || '|' || difference_cents || '|' || "
                     "closing_notes || '|' || closed_at FROM local_shifts"),
            before);
  EXPECT_EQ(sync->runs, runs);
  EXPECT_EQ(first.session.countedCashCents, 700);
}

// Follows one session through the providers: the current session, the movements and the parameters
// track the database by themselves, while the arqueo is read once and again only on refresh().
TEST_F(CashActionsTest, ProvidersFollowTheOpenSessionTheParametersAndTheHistory) {
  // Read before the terminal is enrolled, so the provider has to pick up the enrolment by itself.
  auto current = scope.read(currentCashSessionProvider);
  auto parameters = scope.read(cashParametersProvider);
  EXPECT_EQ(parameters->state(), (CashParameters{true, false})) << "defaults until the row says otherwise";
  enrol();
  // Both conditions are needed, since a value can be there while a newer one is still loading.
  ASSERT_TRUE(waitUntil([&] { return current->state().hasValue() && !current->state().isLoading(); }));
  // The value is itself an optional: loaded, with no session open, is a value holding nullopt and
  // not a missing value.
  EXPECT_EQ(current->state().value(), std::nullopt);

  const auto s = await(actions->open(QString(), 100));
  ASSERT_TRUE(waitUntil([&] { return current->state().hasValue() && current->state().value().has_value(); }));
  EXPECT_EQ(current->state().value()->id, s.id);

  auto arqueo = makeCashArqueo(scope, s.id);
  ASSERT_TRUE(waitUntil([&] { return !arqueo->state().isLoading(); }));
  EXPECT_EQ(arqueo->state().value().openingCashCents, 100);
  await(actions->registerMovement(50, QString(), CashMovementReason::deposit, s.id));
  // Gives a change notice the chance to arrive; without it the 0 below would prove nothing.
  test::flushEvents();
  EXPECT_EQ(arqueo->valueOrEmpty().cashInCents, 0) << "read once, not followed";
  arqueo->refresh();
  ASSERT_TRUE(waitUntil([&] { return arqueo->valueOrEmpty().cashInCents == 50; }));
  auto missing = makeCashArqueo(scope, "nope");
  ASSERT_TRUE(waitUntil([&] { return !missing->state().isLoading(); }));
  // An unknown session reads as an empty arqueo, not as an error.
  EXPECT_EQ(missing->state().value(), CashArqueo{});

  auto movements = makeCashMovements(scope, s.id);
  ASSERT_TRUE(waitUntil([&] { return movements->state() && movements->state()->size() == 1; }));
  await(actions->registerMovement(70, QStringLiteral("x"), CashMovementReason::refund, s.id));
  ASSERT_TRUE(waitUntil([&] { return movements->state() && movements->state()->size() == 2; }));
  // The later movement comes second.
  EXPECT_EQ(movements->state()->at(1), (CashMovementEntity{CashMovementReason::refund, 70, "x"}));

  await(actions->close(0, QString(), s.id));
  ASSERT_TRUE(waitUntil([&] { return current->state().hasValue() && !current->state().value().has_value(); }));

  // The write names the table it touches. Both settings are the opposite of the defaults checked
  // at the start, so the new state can only come from this row.
  await(database().write({QStringLiteral("parameters")}, [](db::SqliteConnection& c) {
    c.exec(QStringLiteral("INSERT OR REPLACE INTO parameters (id, blind_cash_count, require_open_shift) VALUES (1, 0, 1)"));
  }));
  ASSERT_TRUE(waitUntil([&] { return parameters->state() == CashParameters{false, true}; }));
}

// The opening cash doubles as the session's number, 0 to 21. Of the 22 closed ones the history
// keeps 21 down to 2, and the two oldest fall out.
TEST_F(CashActionsTest, HistoryHoldsTheTwentyMostRecentClosedSessionsOfTheTerminal) {
  enrol();
  for (int i = 0; i < 22; ++i) {
    const auto s = await(actions->open(QString(), i));
    // Gives every closing its own time, which settles the order. Each session must be closed
    // before the next opens, or the next opening would be refused.
    clock->advance(60'000);
    await(actions->close(i, QString(), s.id));
  }
  await(actions->open(QString(), 999));  // open: never in the history
  auto history = makeClosedCashSessions(scope);
  ASSERT_TRUE(waitUntil([&] { return !history->state().isLoading(); }));
  const auto& list = history->state().value();
  ASSERT_EQ(list.size(), 20);
  EXPECT_EQ(list.first().openingCashCents, 21) << "newest closing first";
  EXPECT_EQ(list.last().openingCashCents, 2);
  for (const auto& s : list) EXPECT_FALSE(s.isOpen());
}

}  // namespace
}  // namespace morvia
