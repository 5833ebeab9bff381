/*
 * Puts fakes for printing, folios, tax documents and connectivity into the scope the selling
 * screen reads from, and writes the rows its tests sell from. The fakes and the recording host
 * note most calls, then answer from a value or a queue the test filled; queues are used front
 * first, and an empty one has a fixed fallback. Some calls leave a promise open instead, which the
 * test must finish itself. The catalogue and selling helpers write for organisation o1, the one
 * signIn uses unless told otherwise.
 */
#include "pos_screen_fixture.h"

#include "core/grpc/grpc_providers.h"
#include "core/providers/platform_providers.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"
#include "database/daos/tax_document_daos.h"
#include "features/sync/domain/connectivity.h"
#include "platform/future.h"
#include "platform/ready_future.h"

namespace morvia::test {

// The id becomes the last sale whatever the answer is, so a test that sets a failing print outcome
// still finds this sale through lastCompletedSaleId.
Future<PrintOutcome> ScreenPrinter::printForSale(const QString& saleId) {
  printed << saleId;
  lastSale = saleId;
  return readyFuture(answer);
}

Future<PrintOutcome> ScreenPrinter::reprintLast() {
  ++reprints;
  // The failure travels inside the future and is not thrown at the call. The counter has gone up
  // by now, so a failed reprint counts as an attempt.
  if (reprintThrows) return failedFuture<PrintOutcome>(std::make_exception_ptr(Failure(QStringLiteral("roto"))));
  return readyFuture(reprintAnswer);
}

Future<std::optional<QString>> ScreenPrinter::lastCompletedSaleId() {
  // This flag wins over lastSale, so a lookup can fail even after a sale was printed.
  if (lastSaleUnreadable)
    return failedFuture<std::optional<QString>>(std::make_exception_ptr(Failure(QStringLiteral("base ocupada"))));
  return readyFuture(lastSale);
}

Future<FolioCheck> ScreenFolios::ensureFoliosFor(int dteCode) {
  asked << dteCode;
  // A held check comes before the queue and takes nothing from it. Each held call replaces the
  // promise in held, and a QPromise destroyed unfinished cancels its future, so only the newest
  // check can be answered.
  if (hold) {
    held = std::make_shared<QPromise<FolioCheck>>();
    held->start();
    return held->future();
  }
  if (answers.empty()) return readyFuture(FolioCheck{.ok = true});
  auto next = answers.front();
  answers.pop_front();
  return readyFuture(next);
}

// Finishes at once and leaves no trace in asked, which holds only the codes given to
// ensureFoliosFor.
Future<void> ScreenFolios::maybeRecharge(int) { return readyFuture(); }

Future<BoletaEmissionResult> ScreenBoletas::emitForSale(const QString& saleId) {
  // The sale is recorded although no emission ever succeeds here, so tests can check that one was
  // requested.
  issued << saleId;
  return readyFuture(BoletaEmissionResult{false, QStringLiteral("sin firma en pruebas")});
}

// The base class sets up first because the overrides below go into its scope. The fakes are shared
// with the fixture's members, so a test can change their answers after this has run.
void PosScreenFixture::SetUp() {
  TerminalScopeFixture::SetUp();
  scope.overrideValue(grpcChannelProvider, server.channel());
  scope.overrideValue<BoletaPrintService>(boletaPrintServiceProvider, printer);
  scope.overrideValue<FolioOrchestrator>(folioOrchestratorProvider, folios);
  scope.overrideValue<BoletaEmissionService>(boletaEmissionServiceProvider, boletas);
  // The tax documents need the signer and the keychain; the counter only needs to know
  // that they stay pending.
  scope.overrideValue<FacturaEmissionService>(facturaEmissionServiceProvider,
                                              std::make_shared<IdleFacturaEmissionService>());
  scope.overrideValue<DteOutboxService>(dteOutboxServiceProvider, std::make_shared<IdleDteOutboxService>());
  // No program services here (printers and the like read as absent); the connection is
  // the test's (online unless it says).
  scope.overrideValue(platformRegistryProvider, std::make_shared<platform::PlatformRegistry>());
  // The lambda below keeps its own shared pointer because the monitor receives only a raw one; the
  // fake connection therefore lives as long as the factory does.
  auto online = connectivity;
  scope.overrideFactory(connectivityMonitorProvider, Provider<ConnectivityMonitor>::Factory([online](Scope&) {
                          return std::make_shared<PlatformConnectivityMonitor>(online.get());
                        }));
}

void PosScreenFixture::exec(const QString& sql) {
  // The same five tables are named for every statement, whichever of them it touches.
  execOn({QStringLiteral("local_sales"), QStringLiteral("local_payments"), QStringLiteral("payment_kinds"),
          QStringLiteral("parameters"), QStringLiteral("sii_emisor_config")},
         sql);
}

void PosScreenFixture::enrol(const QString& deviceId, const QString& storeId) { enrolTerminal(deviceId, storeId); }

// The user is the same for every organisation, so signing in again with another id changes the
// organisation and not the person.
void PosScreenFixture::signIn(const QString& orgId) { signInUser(orgId, QStringLiteral("u1"), QStringLiteral("Ana")); }

void PosScreenFixture::seed(const QList<SeedProduct>& products) {
  // A fixed time keeps the rows identical on every run.
  const QDateTime t(QDate(2026, 1, 1), QTime(8, 0));
  QList<db::ProductsCompanion> rows;
  for (const auto& p : products) {
    db::ProductsCompanion c;
    c.id = p.id;
    c.orgId = QStringLiteral("o1");
    // Without a SKU the id in capitals stands in, so product p1 gets P1.
    c.sku = p.sku.isEmpty() ? p.id.toUpper() : p.sku;
    c.name = p.name;
    c.barcode = p.barcode;
    c.unitPriceCents = p.priceCents;
    c.saleType = p.saleType;
    c.priceUnit = p.priceUnit;
    c.scalePlu = p.scalePlu;
    c.isPinned = p.pinned;
    c.active = true;
    // The category id is derived from the name: "Bebidas" gives "cat-Bebidas", with "Bebidas" as
    // both name and path. Products with the same category name thus land in one category, and
    // those without one leave all three fields unset.
    if (p.categoryName) {
      c.categoryId = QStringLiteral("cat-") + *p.categoryName;
      c.categoryName = p.categoryName;
      c.categoryPath = p.categoryName;
    }
    c.createdAt = t;
    c.updatedAt = t;
    rows << c;
  }
  const auto failure = failureOf(database().productsDao().upsertAll(rows));
  // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for fatal
  // failures.
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

void PosScreenFixture::seedService(const QString& id, const QString& name, qint64 priceCents, bool hourly) {
  const QDateTime t(QDate(2026, 1, 1), QTime(8, 0));
  db::ServicesCompanion c;
  c.id = id;
  c.orgId = QStringLiteral("o1");
  c.name = name;
  c.unitPriceCents = priceCents;
  // The price is read per hour in the first mode and per service in the second.
  c.pricingMode = hourly ? QStringLiteral("hourly") : QStringLiteral("fixed");
  c.active = true;
  c.createdAt = t;
  c.updatedAt = t;
  const auto failure = failureOf(database().servicesDao().upsertAll({c}));
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

void PosScreenFixture::sellingSettings(const QString& sells, const QString& layout, const QString& rut) {
  // This is an upsert, so a test can call it again to change layout between two openings of the
  // screen.
  const auto failure = failureOf(database().siiEmisorConfigDao().upsert(db::SiiEmisorConfigCompanion{
      .orgId = QStringLiteral("o1"),
      .rutEmisor = rut,
      .sells = sells,
      .posLayout = layout,
      .updatedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0))}));
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

void PosScreenFixture::addPaymentKind(const QString& code, const QString& label, bool requiresChange,
                                      bool cashEquivalent) {
  // The two texts are filled in together, which leaves %3 and %4 for the flags. Those go in as 1
  // or 0, the way SQLite holds booleans.
  exec(QStringLiteral("INSERT OR REPLACE INTO payment_kinds (code, label, requires_change, is_cash_equivalent) "
                      "VALUES ('%1', '%2', %3, %4)")
           .arg(code, label)
           .arg(requiresChange ? 1 : 0)
           .arg(cashEquivalent ? 1 : 0));
}

// ---- the recording host ----

Future<bool> RecordingScreenHost::ask(const PosQuestion& question) {
  questions << question;
  // A question nobody queued an answer for is declined at once; it does not stay open.
  if (answers.empty()) return readyFuture(false);
  const bool answer = answers.front();
  answers.pop_front();
  return readyFuture(answer);
}

Future<std::optional<PosSearchHit>> RecordingScreenHost::openSearch(const QString& t, const QString& storeId) {
  searches << t;
  searchStores << storeId;
  // An unanswered search stays open until the test finishes openSearchPromise. A queued nullopt is
  // different: it completes at once without a hit.
  if (searchAnswers.empty()) {
    openSearchPromise = std::make_shared<QPromise<std::optional<PosSearchHit>>>();
    openSearchPromise->start();
    return openSearchPromise->future();
  }
  auto answer = searchAnswers.front();
  searchAnswers.pop_front();
  return readyFuture(answer);
}

Future<std::optional<double>> RecordingScreenHost::askWeight(const ProductEntity& product, std::optional<double>) {
  weightsAsked << product.id;
  // Weights and hours draw from this one queue, so a test that uses both must queue its answers in
  // the order the dialogs come. An empty queue answers nullopt, and the initial quantity is not
  // recorded.
  if (quantityAnswers.empty()) return readyFuture(std::optional<double>());
  auto answer = quantityAnswers.front();
  quantityAnswers.pop_front();
  return readyFuture(answer);
}

Future<std::optional<double>> RecordingScreenHost::askHours(const ServiceEntity& service, std::optional<double>) {
  hoursAsked << service.id;
  if (quantityAnswers.empty()) return readyFuture(std::optional<double>());
  auto answer = quantityAnswers.front();
  quantityAnswers.pop_front();
  return readyFuture(answer);
}

Future<void> RecordingScreenHost::applyCheckoutEntry(const CheckoutEntry&) {
  ++entriesApplied;
  return readyFuture();
}

Future<std::optional<SubmitResult>> RecordingScreenHost::showCheckoutDialog(
    const CheckoutEntry&, std::function<Future<ChargeAttempt>()> submit) {
  ++checkoutDialogs;
  // The callback is kept and not run. The test calls it to charge, as often as it needs, and ends
  // the dialog through closeCheckout.
  checkoutSubmit = std::move(submit);
  checkoutDialog = std::make_shared<QPromise<std::optional<SubmitResult>>>();
  checkoutDialog->start();
  return checkoutDialog->future();
}

void RecordingScreenHost::closeCheckout(std::optional<SubmitResult> result) {
  // The member is emptied before the future finishes, so a continuation that opens another
  // checkout keeps its new promise. A dialog must be open, since the promise is used without a
  // check.
  auto dialog = std::move(checkoutDialog);
  checkoutSubmit = nullptr;
  dialog->addResult(std::move(result));
  dialog->finish();
}

Future<void> RecordingScreenHost::showSaleCompletedSheet(const SubmitResult& result, bool showPrintNotes) {
  completedSheets.append({result, showPrintNotes});
  return readyFuture();
}

Future<TicketPreviewAnswer> RecordingScreenHost::showTicketPreview(const TicketPreviewRequest& request) {
  previews << request;
  // With nothing queued the preview returns a default-constructed answer.
  if (previewAnswers.empty()) return readyFuture(TicketPreviewAnswer{});
  auto answer = previewAnswers.front();
  previewAnswers.pop_front();
  return readyFuture(answer);
}

Future<std::optional<FolioErrorAction>> RecordingScreenHost::askFolioError(const FolioErrorPrompt& prompt) {
  folioPrompts << prompt;
  // An empty queue answers nullopt, meaning no action was chosen.
  if (folioAnswers.empty()) return readyFuture(std::optional<FolioErrorAction>());
  auto answer = folioAnswers.front();
  folioAnswers.pop_front();
  return readyFuture(answer);
}

Future<void> RecordingScreenHost::pushAndWait(const QString& location) {
  pushed << location;
  // The wait ends at once, as if the pushed page had already been closed.
  return readyFuture();
}

}  // namespace morvia::test
