// Completing a sale: the rows it leaves, the document, the ticket and the upload it
// starts, the result it answers, and what a failure on the way leaves behind.
#include "pos_fixture.h"

#include "database/dao/sync_counter.h"
#include "database/daos/reference_daos.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/tax_document_daos.h"
#include "platform/ready_future.h"

namespace morvia {
namespace {

using db::test::failureOf;
using db::test::get;
using db::test::RawFile;

// A complete company customer, so that a factura can take its receiver fields from it. The city is
// held only as a code; its name has to come from the cities table. Tags are the one part a test
// varies, to bring in promotions limited to a tag.
CustomerEntity customer(const char* id, QStringList tags = {}) {
  CustomerEntity c;
  c.id = QString::fromLatin1(id);
  c.orgId = QStringLiteral("o1");
  c.clientType = QStringLiteral("company");
  c.rut = QStringLiteral("76.123.456-7");
  c.name = QStringLiteral("Comercial Andes SpA");
  c.giro = QStringLiteral("Ferretería");
  c.cityCode = QStringLiteral("13101");
  c.commune = QStringLiteral("Providencia");
  c.streetAddress = QStringLiteral("Av. Principal 123");
  c.tags = std::move(tags);
  return c;
}

// Tests charge through pos() and then check two sides: the state and result the notifier gives,
// and the rows read with plain SQL from the database file. The emission, printer, sync and folio
// fakes record their calls and can be given answers or hooks.
class PosSubmitTest : public test::PosTest {
 protected:
  void SetUp() override {
    db::test::countSyncs();  // before the file opens
    PosTest::SetUp();
    makeNotifier();
  }
  // The emission of a boleta stores it as issued with a folio, as the real one does.
  void issueBoletas() {
    // Without this hook the emission fake leaves the document row unissued. With it, each emission
    // takes the next folio, so the first one is 101, and submit can find an issued row when it
    // reads the document back.
    boletaEmission_->onEmit = [this](const QString& saleId) {
      return db().siiDteLocalDao().markIssued(39, "<DTE/>", ++folio_, 7, saleId);
    };
  }
  qint64 folio_ = 100;
};

TEST_F(PosSubmitTest, AnEmptyCartIsRefusedWithoutWriting) {
  const auto result = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {}));
  // The refusal arrives as an ordinary result and not as a failed future, which is why get() can
  // be used here.
  EXPECT_EQ(result, SubmitResult::refusal());
  EXPECT_EQ(result.message, QString("No hay una venta activa que cobrar."));
  EXPECT_FALSE(pos().state().isSubmitting);
  EXPECT_TRUE(printer_->boletas.isEmpty());
}

TEST_F(PosSubmitTest, ABoletaSaleLeavesItsClosingRowsAndAFreshCart) {
  issueBoletas();
  // Ten percent applies to p1 only: 10000 gives a discount of 1000, p2 stays at 5000, and the sale
  // totals 10000 - 1000 + 5000 = 14000.
  percentagePromotion("ten", 10, "p1");
  get(pos().addProduct(product("p1", 10000)));  // added while the drawer is closed
  get(pos().addProduct(product("p2", 5000)));
  // Read before charging, because a completed submit clears activeSaleId.
  const QString saleId = *pos().state().activeSaleId;
  // Opened after both lines were added, so cs1 on the sale row can only have been attached at the
  // charge.
  openSession("cs1");
  clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(12, 0)));

  const auto result = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta,
                                       {{"cash", 10000, 0, std::nullopt}, {"cash", 5000, 150000, QString("r")}}));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.saleId, saleId);
  EXPECT_EQ(result.printOutcome, PrintOutcome::printed);
  EXPECT_TRUE(result.dteExpected);
  EXPECT_TRUE(result.dteIssued);
  EXPECT_EQ(result.changeCents, 150000);
  EXPECT_TRUE(result.isClean());

  RawFile file(path());
  // RawFile joins the columns with a bar and writes a null as NULL. The sale time is reduced to
  // whether it is set, so the text does not depend on the clock.
  EXPECT_EQ(file.one("SELECT status, doc_type, shift_local_id, customer_id, sold_at IS NOT NULL, total_cents, "
                     "discount_cents FROM local_sales"),
            "completed|boleta_afecta|cs1|NULL|1|14000|1000")
      << "the cash session open at charge time is attached";
  // Sorted by amount so that the comparison does not rest on insertion order. Both cash payments
  // keep a row of their own and are not merged by method.
  EXPECT_EQ(file.rows("SELECT method, amount_cents, change_cents FROM local_payments ORDER BY amount_cents DESC"),
            (QStringList{"cash|10000|0", "cash|5000|150000"}));
  EXPECT_EQ(file.rows("SELECT promotion_id, reward_type, discount_cents FROM local_sale_promotions"),
            (QStringList{"ten|percentage|1000"}));
  // Only the p1 line earned the promotion, so one item is linked to it although the sale has two.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sale_promotion_items"), "1");
  EXPECT_EQ(boletaEmission_->calls, (QStringList{saleId}));
  EXPECT_EQ(printer_->boletas, (QStringList{saleId}));
  EXPECT_EQ(sync_->passes, 1);
  EXPECT_EQ(folios_->recharged, (QList<int>{39}));

  const auto& s = pos().state();
  // The cart is emptied but lastSaleId keeps the finished sale, so the last sale can still be
  // referred to after the active one is gone.
  EXPECT_FALSE(s.activeSaleId);
  EXPECT_TRUE(s.items.isEmpty() && s.itemDriftIds.isEmpty() && s.promotions.isEmpty());
  EXPECT_FALSE(s.isSubmitting);
  EXPECT_EQ(s.lastSaleId, saleId);

  get(pos().addProduct(product("p3", 100)));
  EXPECT_NE(pos().state().activeSaleId, saleId) << "the next line starts a new sale";
}

// A manual boleta prints but emits nothing and asks for no folios. A factura without a customer
// still prints and expects a document, yet never reaches the emission. The exempt kind changes the
// code to refill from 33 to 34.
TEST_F(PosSubmitTest, DocumentKindsDecideEmissionPrintingAndTheRefill) {
  struct Case {
    const char* name;
    SaleDocType docType;
    bool withCustomer;
    FacturaTipo tipo;
    int boletaEmissions;
    int facturaEmissions;
    bool factPrinted;
    bool dteExpected;
    // The document code whose folios must be topped up after the sale. No value means the recharge
    // list has to stay empty.
    std::optional<int> refill;
  };
  const Case cases[] = {
      {"boleta manual", SaleDocType::boletaManual, false, FacturaTipo::afecta, 0, 0, false, false, std::nullopt},
      {"factura without customer", SaleDocType::factura, false, FacturaTipo::afecta, 0, 0, true, true, 33},
      {"exempt factura", SaleDocType::factura, true, FacturaTipo::exenta, 0, 1, true, true, 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture and the fakes append to their lists, so each case starts by
    // emptying them. Otherwise the counts would include the calls of the cases before.
    boletaEmission_->calls.clear();
    facturaEmission_->inputs.clear();
    printer_->boletas.clear();
    printer_->facturas.clear();
    folios_->recharged.clear();
    get(pos().addProduct(product("p1", 1000)));
    const auto who = c.withCustomer ? std::optional(customer("cu1")) : std::nullopt;
    const auto result = get(pos().submit(who, c.docType, {{"cash", 1000, 0, std::nullopt}}, c.tipo));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(boletaEmission_->calls.size(), c.boletaEmissions);
    EXPECT_EQ(facturaEmission_->inputs.size(), c.facturaEmissions);
    EXPECT_EQ(printer_->facturas.size(), c.factPrinted ? 1 : 0);
    EXPECT_EQ(printer_->boletas.size(), c.factPrinted ? 0 : 1);
    EXPECT_EQ(result.dteExpected, c.dteExpected);
    EXPECT_FALSE(result.dteIssued) << "no document row was stored";
    // A sale that expects a document which was not issued must not count as clean. The condition
    // leaves the manual boleta out, since it expects none.
    EXPECT_FALSE(result.isClean() && c.dteExpected);
    // The event loop is run before the list is compared, so that work queued behind the answer has
    // reached the folio fake. Without this, an empty list would prove little for the manual
    // boleta.
    test::flushEvents();
    EXPECT_EQ(folios_->recharged, c.refill ? QList<int>{*c.refill} : QList<int>{});
  }
}

// Prices are held in cents and the document takes whole pesos with the fraction cut off, not
// rounded: 199990 becomes 1999, 129999 becomes 1299 and 1000050 becomes 10000. Quantities keep
// their decimals, 0.755 kg and 1.5 hours.
TEST_F(PosSubmitTest, AFacturaCarriesTheCustomerAndTheLinesInWholePesos) {
  get(db().citiesDao().replaceAll({db::CitiesCompanion::insert("13101", "Santiago")}));
  get(pos().addProduct(product("p1", 199990)));
  get(pos().addWeighableProduct(product("w", 129999), 0.755));
  get(pos().addHourlyService(service("h", 1000050, true), 1.5));
  const QString saleId = *pos().state().activeSaleId;
  get(pos().submit(customer("cu1"), SaleDocType::factura, {{"transfer", 0, 0, std::nullopt}}, FacturaTipo::afecta));
  // Stops the test here if nothing was emitted, since the lines below index the first entry.
  ASSERT_EQ(facturaEmission_->inputs.size(), 1);
  const auto& in = facturaEmission_->inputs[0];
  EXPECT_EQ(facturaEmission_->saleIds[0], saleId);
  EXPECT_FALSE(facturaEmission_->reportNow[0]);
  // The customer carries only the code 13101. The name is looked up in the cities table, which the
  // test fills first.
  EXPECT_EQ(in.ciudad, "Santiago");
  EXPECT_EQ(in.comuna, "Providencia");
  EXPECT_EQ(in.direccion, "Av. Principal 123");
  EXPECT_EQ(in.giro, "Ferretería");
  EXPECT_EQ(in.razonSocial, "Comercial Andes SpA");
  EXPECT_EQ(in.rut, "76.123.456-7");
  EXPECT_EQ(in.fmaPago, 1);
  EXPECT_EQ(in.tipoDte, 33);
  EXPECT_TRUE(in.referencias.isEmpty());
  // One entry per line, in step with detalle, so both lists must have the same length.
  EXPECT_EQ(in.detalleProductIds, (QStringList{"", "", ""}));
  ASSERT_EQ(in.detalle.size(), 3);
  EXPECT_EQ(in.detalle[0], (FacturaDetalle{"Producto p1", 1, 1999, std::nullopt, std::nullopt, std::nullopt,
                                           QString("SKU-p1"), false}));
  EXPECT_EQ(in.detalle[1], (FacturaDetalle{"Producto w", 0.755, 1299, std::nullopt, std::nullopt, QString("kg"),
                                           QString("SKU-w"), false}));
  // A service line carries its unit but no SKU. Plain products are the reverse, with a SKU and no
  // unit, and weighed ones have both.
  EXPECT_EQ(in.detalle[2], (FacturaDetalle{"Servicio h", 1.5, 10000, std::nullopt, std::nullopt, QString("hora"),
                                           std::nullopt, false}));
  EXPECT_EQ(get(db().localSalesDao().getById(saleId))->customerId, QString("cu1"));
}

// The line is added without a customer, so it stands at the full 10000. The tag is known only at
// the charge, where 50 percent takes off 5000. The sale, its item and the promotion row must all
// show the new figures, which means the cart is priced again before the sale is completed.
TEST_F(PosSubmitTest, ACheckoutCustomerWithATagChangesTheStoredPromotionsBeforeCompletion) {
  percentagePromotion("vip", 50, "p1", "vip");
  get(pos().addProduct(product("p1", 10000)));
  get(pos().submit(customer("cu1", {"vip"}), SaleDocType::boletaManual, {{"cash", 5000, 0, std::nullopt}}));
  RawFile file(path());
  EXPECT_EQ(file.one("SELECT total_cents, discount_cents, customer_id FROM local_sales"), "5000|5000|cu1");
  EXPECT_EQ(file.one("SELECT promo_discount_cents FROM local_sale_items"), "5000");
  EXPECT_EQ(file.rows("SELECT promotion_id, discount_cents FROM local_sale_promotions"), (QStringList{"vip|5000"}));
}

TEST_F(PosSubmitTest, AFailedClosingLeavesTheSaleActiveWithItsCartAndTheNotifierUsable) {
  issueBoletas();
  get(pos().addProduct(product("p1", 1000)));
  // A copy of the state before the charge, to compare with what the failure leaves.
  const auto cart = pos().state();
  RawFile file(path());
  // SQLite aborts each insert into local_payments while this trigger exists. The closing therefore
  // fails at its payments, after the charge has begun, which shows whether the other writes are
  // undone with it.
  file.exec("CREATE TRIGGER refuse_payment BEFORE INSERT ON local_payments BEGIN SELECT RAISE(ABORT, 'io'); END");
  const auto failure = failureOf(pos().submit(customer("cu1"), SaleDocType::boletaAfecta,
                                              {{"cash", 1000, 0, std::nullopt}}));
  ASSERT_TRUE(failure);
  EXPECT_FALSE(pos().state().isSubmitting) << "the flag is cleared on the failing exit too";
  EXPECT_EQ(pos().state().activeSaleId, cart.activeSaleId);
  EXPECT_EQ(pos().state().items, cart.items);
  // The customer passed to submit is gone from the row too, so the whole closing was rolled back
  // and not only the payment.
  EXPECT_EQ(file.one("SELECT status, customer_id, sold_at FROM local_sales"), "active|NULL|NULL")
      << "never completed without its payments";
  EXPECT_TRUE(boletaEmission_->calls.isEmpty());
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM sii_dte_local"), "0") << "nor a document without its sale";
  EXPECT_TRUE(printer_->boletas.isEmpty());
  EXPECT_EQ(sync_->passes, 0);

  // The cashier charges again once the fault is gone: one document, one set of rows.
  file.exec("DROP TRIGGER refuse_payment");
  get(pos().addProduct(product("p1", 1000)));
  // The line added just before raises the cart from 1000 to 2000, which shows that the notifier
  // still accepts changes after the failure.
  const auto result = get(pos().submit(customer("cu1"), SaleDocType::boletaAfecta, {{"cash", 2000, 0, std::nullopt}}));
  EXPECT_TRUE(result.ok && result.dteIssued);
  EXPECT_EQ(file.one("SELECT status FROM local_sales"), "completed");
  // A single row of 2000: the failed attempt left no payment of 1000 behind.
  EXPECT_EQ(file.rows("SELECT amount_cents FROM local_payments"), (QStringList{"2000"}));
  EXPECT_EQ(boletaEmission_->calls.size(), 1);
}

// Three sales are closed, one of each kind. The boleta leaves a pending row with code 39, the
// factura one with code 33 in another table, and the manual boleta leaves no row in either.
TEST_F(PosSubmitTest, TheClosingCommitWritesTheSalesDocumentPendingForTheOutbox) {
  // The emission writes nothing here, as when the program stops right after the commit.
  get(pos().addProduct(product("p1", 1000)));
  // Ids are noted before each submit, as the active sale is cleared by it and the rows are later
  // matched by id.
  const QString boleta = *pos().state().activeSaleId;
  get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 1000, 0, std::nullopt}}));
  get(pos().addProduct(product("p1", 1000)));
  const QString factura = *pos().state().activeSaleId;
  get(pos().submit(customer("cu1"), SaleDocType::factura, {{"cash", 1000, 0, std::nullopt}}));
  get(pos().addProduct(product("p1", 1000)));
  get(pos().submit(std::nullopt, SaleDocType::boletaManual, {{"cash", 1000, 0, std::nullopt}}));
  RawFile file(path());
  // The folio is still NULL because a number is taken only when the document is issued, not when
  // the sale closes.
  EXPECT_EQ(file.rows("SELECT sale_local_id, dte_code, status, folio FROM sii_dte_local"),
            (QStringList{boleta + "|39|pending|NULL"}));
  // The invoice id is built from the sale id with a fixed prefix, so the row can be traced back to
  // its sale.
  EXPECT_EQ(file.rows("SELECT id, sale_local_id, dte_code, status FROM manual_invoices_local"),
            (QStringList{"inv-" + factura + "|" + factura + "|33|pending"}));
  EXPECT_EQ(facturaEmission_->saleIds, (QList<std::optional<QString>>{factura})) << "the emission signs that row";
}

TEST_F(PosSubmitTest, ASignerRefusalReachesTheCashierWhoMayRetry) {
  // The third field marks the answer as a refusal by the signer. It decides whether the cashier
  // sees the reason or the general pending note, as the second half of this test shows by leaving
  // it out.
  boletaEmission_->answer = {false, QStringLiteral("El folio 5 está fuera del rango del CAF (1 a 4)"), true};
  get(pos().addProduct(product("p1", 1000)));
  const auto result = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 1000, 0, std::nullopt}}));
  EXPECT_TRUE(result.ok);
  EXPECT_FALSE(result.dteIssued);
  EXPECT_EQ(result.dteRefusal, QString("El folio 5 está fuera del rango del CAF (1 a 4)"));
  EXPECT_EQ(result.documentNote(), QString("Documento no emitido: El folio 5 está fuera del rango del CAF (1 a 4)"));

  // retryDocument answers with the refusal text while the document is still refused, and with no
  // value once it is issued.
  EXPECT_EQ(get(pos().retryDocument(*result.saleId)), QString("El folio 5 está fuera del rango del CAF (1 a 4)"));
  // Only the hook is added; the refusal answer set above is left in place. The retry now stores an
  // issued row and must report success.
  issueBoletas();
  EXPECT_EQ(get(pos().retryDocument(*result.saleId)), std::nullopt) << "issued by the retry";
  // The charge, the refused retry and the retry that succeeded each made one call.
  EXPECT_EQ(boletaEmission_->calls.size(), 3);

  // A document left pending for another reason keeps the pending note.
  boletaEmission_->onEmit = nullptr;
  boletaEmission_->answer = {false, QStringLiteral("Sin folios disponibles offline para DTE 39.")};
  get(pos().addProduct(product("p1", 1000)));
  const auto pending = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 1000, 0, std::nullopt}}));
  EXPECT_FALSE(pending.dteRefusal);
  EXPECT_EQ(pending.documentNote(), QString("El documento tributario quedó pendiente de emisión."));
}

// The sale's document read back after the sale fails: the cashier is told its state is
// unknown, never that it was left pending or not issued.
TEST_F(PosSubmitTest, ADocumentWhoseStateCannotBeReadIsNeverShownAsNotIssued) {
  issueBoletas();
  get(pos().addProduct(product("p1", 1000)));
  RawFile file(path());
  // The print step falls after the emission and before the document is read back. Moving the table
  // away at that moment lets the issue be stored but makes the later read fail.
  printer_->onPrint = [&file] { file.exec("ALTER TABLE sii_dte_local RENAME TO sii_dte_local_away"); };
  const auto result = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 1000, 0, std::nullopt}}));
  // The table is put back so that the row can be checked below and the next sale can write its
  // own.
  file.exec("ALTER TABLE sii_dte_local_away RENAME TO sii_dte_local");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.documentNote(), QString()) << "neither \"pendiente\" nor \"no emitido\": it is not known";
  // Whatever isClean says, the result must not be both clean and without a message, or the cashier
  // would never learn that the state is unknown.
  EXPECT_FALSE(result.isClean() && !result.message);
  EXPECT_EQ(result.message, QString("No se pudo leer si su documento tributario se emitió: revisa la última venta antes "
                                    "de volver a emitirlo."));
  EXPECT_EQ(file.one("SELECT status FROM sii_dte_local"), "issued") << "it was issued all along";

  // A refusal the signer gave is known whatever the read: it stays the cashier's note.
  boletaEmission_->onEmit = nullptr;
  boletaEmission_->answer = {false, QStringLiteral("El folio 5 está fuera del rango del CAF (1 a 4)"), true};
  printer_->onPrint = [&file] { file.exec("ALTER TABLE sii_dte_local RENAME TO sii_dte_local_away"); };
  get(pos().addProduct(product("p1", 1000)));
  const auto refused = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 1000, 0, std::nullopt}}));
  file.exec("ALTER TABLE sii_dte_local_away RENAME TO sii_dte_local");
  EXPECT_EQ(refused.documentNote(), QString("Documento no emitido: El folio 5 está fuera del rango del CAF (1 a 4)"));
  EXPECT_FALSE(refused.message);
}

// Promotions that cannot be read never let a cart change or a charge go on without them:
// the cart stays as the screen showed it, with its discount, the sale stays active, and
// the same step succeeds once they read again.
TEST_F(PosSubmitTest, PromotionsThatCannotBeReadStopTheChangeAndTheChargeUntilTheyRead) {
  issueBoletas();
  percentagePromotion("ten", 10, "p1");
  // The day is fixed because promotions are read again when it changes, and this test controls
  // when that happens.
  clock().setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
  get(pos().addProduct(product("p1", 10000)));
  // Copied while the promotion is applied: 10 percent of 10000 leaves a discount of 1000, the
  // figure each later check has to keep.
  const auto shown = pos().state();
  ASSERT_EQ(shown.items[0].promoDiscountCents, 1000);

  RawFile file(path());
  // Renaming the table makes the promotion read fail while its data stays intact, so it can be
  // restored further down.
  file.exec("ALTER TABLE promotion_targets RENAME TO promotion_targets_away");
  clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));  // a new day: the promotions are read again
  const auto added = failureOf(pos().addProduct(product("p2", 5000)));
  ASSERT_TRUE(added);
  // The failure keeps its own type, so a caller can tell it from other errors without comparing
  // text.
  EXPECT_TRUE(added->is<PromotionsUnreadable>());
  EXPECT_EQ(added->message(), QString("No se pudieron leer las promociones de este terminal: la venta no cambió ni se "
                                      "cobró sin ellas. Vuelve a intentarlo."));
  EXPECT_EQ(pos().state().items, shown.items) << "the cart the screen shows, with its discount";
  // Only p1 is stored. The refused change must leave no p2 line in the database either, not just
  // none on the screen.
  EXPECT_EQ(file.rows("SELECT product_id, promo_discount_cents FROM local_sale_items"), (QStringList{"p1|1000"}));

  // The clock has not moved since the failed change, so this also shows that a failed read is not
  // remembered as an empty list of promotions for the day.
  const auto charged = failureOf(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 9000, 0, std::nullopt}}));
  ASSERT_TRUE(charged);
  EXPECT_TRUE(charged->is<PromotionsUnreadable>());
  EXPECT_FALSE(pos().state().isSubmitting);
  EXPECT_EQ(pos().state().activeSaleId, shown.activeSaleId);
  EXPECT_EQ(file.one("SELECT status, total_cents, discount_cents FROM local_sales"), "active|9000|1000")
      << "never charged without the promotion";
  EXPECT_TRUE(boletaEmission_->calls.isEmpty());
  EXPECT_TRUE(printer_->boletas.isEmpty());

  // The cashier tries again once they read.
  file.exec("ALTER TABLE promotion_targets_away RENAME TO promotion_targets");
  // A further day asks for another fresh read, now with the table back. The charge then closes at
  // the same 9000 that the cart showed.
  clock().setNow(QDateTime(QDate(2026, 3, 3), QTime(10, 0)));
  const auto result = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 9000, 0, std::nullopt}}));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(file.one("SELECT status, total_cents, discount_cents FROM local_sales"), "completed|9000|1000");
}

// The issued row is stored before the charge. submit has to find it, skip the emission and still
// report the document as issued, because a second emission would use up another folio.
TEST_F(PosSubmitTest, ASaleWhoseBoletaWasAlreadyIssuedIsNeverEmittedAgain) {
  issueBoletas();
  get(pos().addProduct(product("p1", 1000)));
  const QString saleId = *pos().state().activeSaleId;
  get(db().siiDteLocalDao().markIssued(39, "<DTE/>", 55, 7, saleId));  // issued by an earlier attempt
  const auto result = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 1000, 0, std::nullopt}}));
  EXPECT_TRUE(result.dteIssued);
  EXPECT_TRUE(boletaEmission_->calls.isEmpty()) << "no second folio for one sale";
}

TEST_F(PosSubmitTest, ASaleCostsOneSyncOfTheLogAndIsDurableBeforeItsTicketWhateverItsDocumentDid) {
  struct Case {
    const char* name;
    SaleDocType docType;
    // Runs once the cart has its sale id and before the charge, so a case can prepare the emission
    // or store a document for that very sale.
    std::function<void(const QString& saleId)> arrange;
    // Whether the boleta emission must be called. This is about the call, not its success: the
    // failing and the pending cases count as emitted.
    bool emitted;
  };
  // Makes the emission answer without storing anything. The factura and manual cases use it too,
  // though their sales never call it.
  const auto noWrite = [this](const QString&) {
    boletaEmission_->onEmit = nullptr;
    boletaEmission_->answer = {false, QStringLiteral("Sin folios disponibles offline para DTE 39.")};
  };
  const Case cases[] = {
      {"boleta issued", SaleDocType::boletaAfecta, [this](const QString&) { issueBoletas(); }, true},
      {"boleta left pending without a write", SaleDocType::boletaAfecta, noWrite, true},
      {"boleta emission failing", SaleDocType::boletaAfecta,
       [this](const QString&) {
         // The emission's future itself fails here. The sale must still answer ok, since its
         // closing is already committed.
         boletaEmission_->onEmit = [](const QString&) { return failedFuture<void>(Failure(QStringLiteral("io"))); };
       },
       true},
      {"boleta issued by an earlier attempt", SaleDocType::boletaAfecta,
       [this](const QString& saleId) { get(db().siiDteLocalDao().markIssued(39, "<DTE/>", 55, 7, saleId)); }, false},
      {"factura", SaleDocType::factura, noWrite, false},
      {"boleta manual", SaleDocType::boletaManual, noWrite, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boletaEmission_->calls.clear();
    get(pos().addProduct(product("p1", 1000)));
    const QString saleId = *pos().state().activeSaleId;
    c.arrange(saleId);
    // The emission sees the closing committed, its sync left for the boleta's own commit.
    std::optional<db::test::SyncCounts> atEmission;
    // The hook is copied before it is replaced, and the wrapper holds that copy. Calling
    // boletaEmission_->onEmit from inside the wrapper would call the wrapper again without end.
    const auto emit = boletaEmission_->onEmit;
    // The baseline is taken after arrange, whose own database write could otherwise be counted as
    // part of the charge.
    const qint64 start = db::test::syncsSoFar().log;
    // With no hook set there is nothing to forward to, so it stays unset. atEmission then has no
    // value and the checks on it are skipped.
    if (emit)
      boletaEmission_->onEmit = [&, emit](const QString& id) {
        atEmission = db::test::syncsSoFar();
        return emit(id);
      };
    std::optional<db::test::SyncCounts> atPrint;
    // Records the counters at the moment of printing, which lets the test tell a sync made before
    // the ticket from one made after it.
    printer_->onPrint = [&] { atPrint = db::test::syncsSoFar(); };

    const auto result = get(pos().submit(c.docType == SaleDocType::factura ? std::optional(customer("cu1")) : std::nullopt,
                                         c.docType, {{"cash", 1000, 0, std::nullopt}}));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(boletaEmission_->calls.size(), c.emitted ? 1 : 0);
    if (atEmission) {
      EXPECT_EQ(atEmission->log, start) << "the closing did not sync on its own";
      // Unsynced writes must exist at this point, which proves that the closing was already
      // written and merely not yet flushed to disk.
      EXPECT_GT(atEmission->unsyncedLogWrites, 0);
    }
    ASSERT_TRUE(atPrint);
    EXPECT_EQ(atPrint->log - start, 1) << "one sync from the charge to the ticket";
    EXPECT_EQ(atPrint->unsyncedLogWrites, 0) << "the closing is on disk before the ticket prints";
    EXPECT_EQ(db::test::syncsSoFar().log - start, 1) << "and none after it";
    // Selected by id because the table still holds the sales of the earlier cases.
    EXPECT_EQ(RawFile(path()).one(QStringLiteral("SELECT status FROM local_sales WHERE id = '%1'").arg(saleId)),
              "completed");
    // Both hooks refer to variables of this iteration, so they are cleared before those go out of
    // scope and the next case uses the fakes.
    boletaEmission_->onEmit = nullptr;
    printer_->onPrint = nullptr;
  }
}

TEST_F(PosSubmitTest, PrintingProblemsAndAnOfflineTerminalNeverFailTheSale) {
  printer_->answer = PrintOutcome::noPrinter;
  // Only the refill depends on being online here; the sale, its ticket and the upload pass are
  // still attempted.
  online_ = false;
  get(pos().addProduct(product("p1", 1000)));
  const auto result = get(pos().submit(std::nullopt, SaleDocType::boletaAfecta, {{"cash", 1000, 0, std::nullopt}}));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.printOutcome, PrintOutcome::noPrinter);
  EXPECT_FALSE(result.isClean());
  // Lets queued work run first, so the empty refill list below means that none was requested and
  // not that it had yet to happen.
  test::flushEvents();
  EXPECT_EQ(sync_->passes, 1) << "the upload pass runs and decides for itself";
  EXPECT_TRUE(folios_->recharged.isEmpty()) << "no refill while offline";
}

}  // namespace
}  // namespace morvia
