/*
 * Builds the world a sale test runs in: fakes that stand in for the emission, printing, sync and
 * folio services, and a test base that joins them to a PosNotifier over the database DbTest
 * provides. SetUp lends that database out, makeNotifier packs it with the fakes into
 * PosDependencies, and TearDown drops the notifier before the database. The fakes share no state
 * except that the factura printer writes into the boleta printer's record. Seed helpers write
 * promotions and cash sessions straight through the DAOs under the same "o1", "st1" and "d1" that
 * the notifier works with.
 */
#include "pos_fixture.h"

#include "database/daos/cash_sessions_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/daos/tax_document_daos.h"
#include "platform/future.h"
#include "platform/ready_future.h"

namespace morvia::test {

Future<BoletaEmissionResult> RecordingBoletaEmission::emitForSale(const QString& saleId) {
  calls << saleId;
  if (!onEmit) return readyFuture(answer);
  // With onEmit set, the answer field is ignored: success is reported once the hook's future
  // finishes, so whatever the hook stores is there before the caller goes on.
  return onEmit(saleId).then(QtFuture::Launch::Sync, [] { return BoletaEmissionResult{true, {}}; });
}

Future<FacturaEmissionResult> RecordingFacturaEmission::emit(const FacturaEmissionInput& input,
                                                              const std::optional<QString>& saleLocalId,
                                                              bool report) {
  inputs << input;
  saleIds << saleLocalId;
  reportNow << report;
  return readyFuture(FacturaEmissionResult{true, {}});
}

std::optional<db::ManualInvoiceData> RecordingFacturaEmission::pendingRow(const FacturaEmissionInput& input,
                                                                          const QString& saleLocalId) {
  // Sale "s1" gives the row id "inv-s1", so a test can predict it. Fields not set here keep their
  // defaults, and the call itself is not recorded in inputs.
  db::ManualInvoiceData row;
  row.id = QStringLiteral("inv-") + saleLocalId;
  row.orgId = QStringLiteral("o1");
  row.dteCode = input.tipoDte;
  row.saleLocalId = saleLocalId;
  row.receptorRut = input.rut;
  row.receptorRazonSocial = input.razonSocial;
  return row;
}

Future<PrintOutcome> RecordingPrinter::printForSale(const QString& saleId) {
  boletas << saleId;
  // The hook runs after the sale id is recorded and before answer is read, so it can inspect the
  // list or change the outcome of this very print.
  if (onPrint) onPrint();
  return readyFuture(answer);
}
Future<PrintOutcome> RecordingPrinter::reprintLast() { return readyFuture(answer); }
Future<std::optional<QString>> RecordingPrinter::lastCompletedSaleId() {
  return readyFuture(std::optional<QString>());
}

Future<PrintOutcome> RecordingFacturaPrinter::printForSale(const QString& saleId) {
  // Uses the hook and the answer of the boleta printer too, so a test sets them once for both
  // kinds of ticket. The target must be set before the first print.
  target->facturas << saleId;
  if (target->onPrint) target->onPrint();
  return readyFuture(target->answer);
}

Future<void> RecordingSync::sync() {
  ++passes;
  return readyFuture();
}

Future<FolioCheck> RecordingFolios::ensureFoliosFor(int) { return readyFuture(FolioCheck{true, false, {}}); }
Future<void> RecordingFolios::maybeRecharge(int dteCode) {
  recharged << dteCode;
  return readyFuture();
}

void PosTest::SetUp() {
  DbTest::SetUp();
  // The empty deleter leaves ownership with db_: this pointer only lends the database to code that
  // wants a shared_ptr, and does not keep it alive.
  database_ = std::shared_ptr<db::AppDatabase>(db_.get(), [](db::AppDatabase*) {});
  sales_ = std::make_shared<ActiveSaleLocalDatasource>(database_);
}

void PosTest::TearDown() {
  // The notifier reaches the database through that non-owning pointer, so it has to go while the
  // database still exists.
  notifier_.reset();
  DbTest::TearDown();
}

// A second call replaces the notifier but keeps the database and the fakes, so stored sales carry
// over and the recorded calls go on accumulating. With init false the test has to start the
// notifier itself.
void PosTest::makeNotifier(bool init) {
  PosDependencies deps;
  deps.database = database_;
  deps.sales = sales_;
  deps.cashSessions = std::make_shared<CashSessionActions>(database_);
  deps.promotions = std::make_shared<PromotionRepository>(database_);
  deps.clock = clock_;
  // Read through the fixture at each call, not copied: a test may change orgId_ or online_ after
  // the notifier is built and the next call sees it.
  deps.orgId = [this] { return orgId_; };
  deps.isOnline = [this] { return online_; };
  deps.boletaEmission = boletaEmission_;
  deps.facturaEmission = facturaEmission_;
  deps.boletaPrint = printer_;
  auto facturaPrinter = std::make_shared<RecordingFacturaPrinter>();
  facturaPrinter->target = printer_.get();
  deps.facturaPrint = facturaPrinter;
  deps.saleSync = sync_;
  deps.folios = folios_;
  deps.outbox = std::make_shared<IdleDteOutboxService>();
  notifier_ = std::make_unique<PosNotifier>(std::move(deps));
  if (init) db::test::get(notifier_->init("d1", "st1"));
}

ProductEntity PosTest::product(const char* id, int64_t price, const char* category) {
  ProductEntity p;
  p.id = QString::fromLatin1(id);
  p.orgId = QStringLiteral("o1");
  p.name = QStringLiteral("Producto ") + p.id;
  p.sku = QStringLiteral("SKU-") + p.id;
  p.unitPriceCents = price;
  p.categoryId = QString::fromLatin1(category);
  p.priceUnit = QStringLiteral("kg");
  return p;
}

ServiceEntity PosTest::service(const char* id, int64_t price, bool hourly) {
  ServiceEntity s;
  s.id = QString::fromLatin1(id);
  s.orgId = QStringLiteral("o1");
  s.name = QStringLiteral("Servicio ") + s.id;
  s.unitPriceCents = price;
  s.pricingMode = hourly ? QStringLiteral("hourly") : QStringLiteral("fixed");
  return s;
}

// Without a tag no rule row is written, so the promotion does not depend on the customer. Child
// ids derive from the promotion's: "ten" gets the rule "ten-r" and the target "ten-t".
void PosTest::percentagePromotion(const char* id, double pct, const QString& productIds, const QString& tag) {
  const QDateTime t(QDate(2025, 1, 1), QTime(8, 0));
  auto& dao = db().promotionsDao();
  db::test::get(dao.upsertAll({db::PromotionsCompanion{.id = id, .orgId = "o1", .name = QString("Promo ") + id,
                                                       .rewardType = "percentage", .rewardPct = pct,
                                                       .createdAt = t, .updatedAt = t}}));
  QList<db::PromotionRulesCompanion> rules;
  if (!tag.isEmpty())
    rules.append({.id = QString(id) + "-r", .promotionId = id, .ruleType = "customer_tag", .tags = tag});
  db::test::get(dao.replaceChildren(
      id, rules, {{.id = QString(id) + "-t", .promotionId = id, .matchType = "product", .matchIds = productIds}}));
}

void PosTest::openSession(const char* id) {
  // Store and terminal match the ones makeNotifier passes to init; a session under other ids would
  // belong to another till.
  db::test::get(db().cashSessionsDao().open(db::LocalShiftsCompanion::insert(id, "st1", "d1", "u1", clock().now())));
}

}  // namespace morvia::test
