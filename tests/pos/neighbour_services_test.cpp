// The services the counter calls in features built later: until those bind their own,
// every default answers that nothing happened (no printer, not available, unknown
// count) instead of pretending success; and the terminal's open cash session as the
// counter reads it.
#include "database/dao/db_fixture.h"
#include "database/daos/cash_sessions_dao.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/dte/domain/dte_services.h"
#include "features/printing/domain/print_services.h"
#include "features/sync/domain/sale_sync_services.h"

namespace morvia {
namespace {

using namespace morvia::db;
using db::test::get;

TEST(NeighbourDefaults, PrintingAnswersNoPrinterAndEmissionNotAvailable) {
  Scope scope;
  // The print providers are bound to the services that print on the chosen printer
  // (tests/printing); their idle stand-ins still answer "no printer".
  EXPECT_EQ(get(IdleBoletaPrintService().printForSale("s1")), PrintOutcome::noPrinter);
  EXPECT_EQ(get(IdleBoletaPrintService().reprintLast()), PrintOutcome::noPrinter);
  EXPECT_FALSE(get(IdleBoletaPrintService().lastCompletedSaleId()));
  EXPECT_EQ(get(IdleFacturaThermalPrintService().printForSale("s1")), PrintOutcome::noPrinter);
  EXPECT_EQ(get(IdleCashArqueoPrintService().printForSession("c1")), PrintOutcome::noPrinter);

  // The tax-document providers are bound to the services that sign on the terminal
  // (tests/dte); their idle stand-ins still answer "not available".
  const auto boleta = get(IdleBoletaEmissionService().emitForSale("s1"));
  EXPECT_FALSE(boleta.issued);
  EXPECT_EQ(boleta.message, "La emisión de boletas electrónicas aún no está disponible.");
  const auto factura = get(IdleFacturaEmissionService().emit({}, QString("s1"), false));
  EXPECT_FALSE(factura.success);
  EXPECT_EQ(factura.message, "La emisión de facturas electrónicas aún no está disponible.");
  const auto folios = get(IdleFolioOrchestrator().ensureFoliosFor(39));
  EXPECT_EQ(folios, (FolioCheck{false, false, QString("La gestión de folios aún no está disponible.")}));
  get(IdleFolioOrchestrator().maybeRecharge(39));
  get(IdleDteOutboxService().signPending());
  get(IdleDteOutboxService().reportPending());
  EXPECT_FALSE(get(IdleDteOutboxService().hasUnreported()));

  get(scope.read(saleSyncNotifierProvider)->sync());
  get(scope.read(cashSessionSyncServiceProvider)->syncPending());
  EXPECT_EQ(scope.read(pendingSyncCountProvider)->count(), std::nullopt) << "unknown, never a made-up zero";
}

class CashSessionActionsTest : public db::test::DbTest {};

TEST_F(CashSessionActionsTest, CurrentSessionIdIsTheOpenSessionOfThatTerminal) {
  CashSessionActions actions(std::shared_ptr<AppDatabase>(db_.get(), [](AppDatabase*) {}));
  EXPECT_EQ(get(actions.currentSessionId("d1")), std::nullopt);
  get(db().cashSessionsDao().open(LocalShiftsCompanion::insert("a", "st1", "d1", "u1", at(1, 8))));
  get(db().cashSessionsDao().open(LocalShiftsCompanion::insert("b", "st1", "d2", "u1", at(1, 9))));
  EXPECT_EQ(get(actions.currentSessionId("d1")), QString("a"));
  EXPECT_EQ(get(actions.currentSessionId("d2")), QString("b"));
  get(db().cashSessionsDao().closeSession({.sessionId = "a", .closedAt = at(1, 18)}));
  EXPECT_EQ(get(actions.currentSessionId("d1")), std::nullopt) << "a closed drawer has no current session";
}

}  // namespace
}  // namespace morvia
