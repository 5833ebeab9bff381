// Charging from the selling screen: when checkout opens, the checks in their order with
// the folio loop, the four after-sale branches with their texts and colours, the reprint,
// the reaction to a total that changes under checkout, and voiding the sale. Real sale
// notifier and checkout state over a real SQLite file; the screen is a recording host.
#include "core/security/signing_material.h"
#include "features/cash/presentation/providers/cash_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/pos/domain/checkout/checkout_entry.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/domain/checkout/checkout_notifier.h"
#include "features/pos/presentation/providers/pos_charging.h"
#include "features/pos/presentation/providers/pos_code_entry.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "pos_screen_fixture.h"

namespace morvia {
namespace {

// A kind that allows change, which payCash() needs when more than the total is handed over.
PaymentKindEntity chargingCash() {
  return PaymentKindEntity{.code = "cash", .label = "Efectivo", .requiresChange = true, .isCashEquivalent = true};
}

class ChargingTest : public test::PosScreenFixture {
 protected:
  void SetUp() override {
    PosScreenFixture::SetUp();
    // Sign-in, enrolment and the selling settings are what the checks before a charge look at. The
    // tests take them away one by one to see the charge refused.
    signIn();
    enrol();
    sellingSettings("products");
    // Prices are in hundredths: 250000 is shown to the cashier as $2.500.
    seed({{.id = "p-cafe", .name = "Café", .priceCents = 250000, .sku = "CAFE"},
          {.id = "p-kuchen", .name = "Kuchen", .priceCents = 300000, .sku = "KUCHEN"}});
    ASSERT_FALSE(test::posFailureOf(pos().init("d1", "st1")));
    entry = std::make_unique<PosCodeEntry>(posCodeEntryDeps(scope), host);
    charging = std::make_unique<PosCharging>(posChargingDeps(scope), host, *entry);
    // The two objects need each other. The entry is built first because the charging keeps a
    // reference to it, and the way back is this callback. It reads the `charging` field when it
    // runs, so it follows a test that replaces the object.
    entry->setOpenCheckout([this] { charging->runReported(charging->openCheckout(), QStringLiteral("cobro")); });
  }
  void TearDown() override {
    // The charging refers to the entry, so it has to go first, and both must be gone before the
    // base fixture takes down what they work with.
    charging.reset();
    entry.reset();
    PosScreenFixture::TearDown();
  }
  PosNotifier& pos() { return *scope.read(posNotifierProvider); }
  CheckoutNotifier& checkout() { return *scope.read(checkoutProvider); }
  // Enters the code as the field would, one unit at a time. The lookup finishes later, so the unit
  // count is awaited before the next code; without that, two codes could overlap and the count
  // would prove nothing.
  void add(const char* sku, int times = 1) {
    for (int i = 0; i < times; ++i) {
      const auto before = pos().state().itemCount();
      host.text = sku;
      ASSERT_FALSE(test::posFailureOf(entry->onSubmitted(sku)));
      ASSERT_TRUE(test::waitUntil([&] { return pos().state().itemCount() == before + 1; })) << sku;
    }
    // Lets the reactions to the new total run, such as the return of the focus or the removal of
    // payments, so callers can check them at once.
    test::flushEvents();
  }
  // Pays the whole sale in cash, with `extraCents` handed over on top.
  void payCash(int64_t extraCents = 0) {
    // Call this after the cart is filled: the amount is taken from the total at this moment, and
    // items added later are not covered by it.
    checkout().selectKind(chargingCash());
    ASSERT_FALSE(checkout().addLine(pos().state().totalCents() + extraCents, pos().state().totalCents()));
  }
  // Runs a charge to its end. Answers to questions and folio prompts must be queued before the
  // call, because the test gets no turn while it waits; a question with no queued answer counts as
  // "no".
  ChargeAttempt charge() {
    auto attempt = charging->submitSale();
    EXPECT_TRUE(test::waitUntil([&] { return attempt.isFinished(); }));
    return attempt.result();
  }

  test::RecordingScreenHost host;
  std::unique_ptr<PosCodeEntry> entry;
  std::unique_ptr<PosCharging> charging;
};

TEST_F(ChargingTest, CheckoutOpensOnlyForAFullCartAndOnlyOnce) {
  ASSERT_FALSE(test::posFailureOf(charging->openCheckout()));
  EXPECT_EQ(host.checkoutDialogs, 0) << "an empty cart";
  add("CAFE");
  host.text.clear();
  // This future stays unfinished as long as the dialog is open, so it is kept and checked after
  // the dialog has been closed.
  auto first = charging->openCheckout();
  ASSERT_TRUE(test::waitUntil([&] { return host.checkoutDialogs == 1; }));
  EXPECT_TRUE(charging->checkoutOpen());
  // An open checkout blocks another one, which is what keeps the empty Enter below from opening a
  // second dialog through the callback set in SetUp().
  EXPECT_FALSE(charging->canCharge());
  auto empty = entry->onSubmitted("");  // Enter in the empty field while the dialog is open
  test::flushEvents();
  EXPECT_EQ(host.checkoutDialogs, 1);

  // Cancelled: the payments go, the field is reset.
  payCash();
  // Together with the payment above, the document type and the customer are traces that the
  // cancelled checkout leaves behind. None of them may show up in the next one.
  checkout().setDocType(SaleDocType::factura);
  checkout().setCustomer(CustomerEntity{.id = QStringLiteral("c-left"), .name = QStringLiteral("Cliente anterior")});
  // Lowered by hand, so that finding it raised afterwards can only be the work of closing the
  // checkout.
  host.focused = false;
  // An empty optional stands for a dialog closed without a sale.
  host.closeCheckout(std::nullopt);
  ASSERT_FALSE(test::posFailureOf(first));
  EXPECT_FALSE(charging->checkoutOpen());
  EXPECT_TRUE(checkout().state().committed.isEmpty());
  EXPECT_TRUE(host.focused);

  // The next checkout starts from the sale, not from the one left: boleta afecta and
  // the sale's own customer (none here).
  auto second = charging->openCheckout();
  ASSERT_TRUE(test::waitUntil([&] { return host.checkoutDialogs == 2; }));
  EXPECT_EQ(checkout().state().docType, SaleDocType::boletaAfecta);
  EXPECT_FALSE(checkout().state().customer);
  host.closeCheckout(std::nullopt);
  ASSERT_FALSE(test::posFailureOf(second));

  // The market layout embeds the checkout: the entry goes to it, no dialog opens.
  host.embedded = true;
  ASSERT_FALSE(test::posFailureOf(charging->openCheckout(CheckoutEntry{.cash = true})));
  EXPECT_EQ(host.entriesApplied, 1);
  // Still the two dialogs from before: the embedded checkout adds none.
  EXPECT_EQ(host.checkoutDialogs, 2);
}

TEST_F(ChargingTest, AMissingTaxIdKeepsCheckoutClosed) {
  // Writes the settings again with the last two texts empty, which leaves the business without its
  // tax id.
  sellingSettings("products", QString(), QString());
  add("CAFE");
  host.text = "";
  host.focused = false;
  ASSERT_FALSE(test::posFailureOf(charging->openCheckout()));
  ASSERT_EQ(host.questions.size(), 1);
  EXPECT_EQ(host.questions[0].title, "Falta el RUT de tu negocio");
  EXPECT_EQ(host.questions[0].text,
            "Antes de vender necesitas ingresar el RUT de la empresa en Configuración → Compañía.");
  EXPECT_EQ(host.questions[0].noLabel, "Ahora no");
  EXPECT_EQ(host.questions[0].yesLabel, "Ir a Compañía");
  EXPECT_EQ(host.checkoutDialogs, 0);
  EXPECT_TRUE(host.focused) << "\"Ahora no\" leaves the field empty and focused";

  // Answering yes leads to the settings and still does not open checkout. The cashier has to ask
  // for it again after entering the id.
  host.answers.push_back(true);
  ASSERT_FALSE(test::posFailureOf(charging->openCheckout()));
  EXPECT_EQ(host.pushed, QStringList{"/settings"});
  EXPECT_EQ(host.checkoutDialogs, 0);
  // The same check runs again at the charge.
  EXPECT_EQ(charge(), ChargeAttempt{});
  // Two questions came from the attempts to open checkout and the third from the charge.
  EXPECT_EQ(host.questions.size(), 3);
}

TEST_F(ChargingTest, TheChecksRunInOrderBeforeTheSaleIsCompleted) {
  add("CAFE");
  payCash();

  // A cash session is required and none is open: the charge is called off.
  exec("INSERT OR REPLACE INTO parameters (id, require_open_shift) VALUES (1, 1)");
  // The parameter is written straight to the table and the provider hears of it later. Charging
  // before that would still run under the old rule.
  ASSERT_TRUE(test::waitUntil([&] { return scope.read(cashParametersProvider)->state().requireOpenShift; }));
  host.answers.push_back(true);
  // An attempt with neither result nor error means the charge was called off, here even though the
  // cashier agreed to open the cash session. The cart and its payment stay, and the manual boleta
  // below charges them.
  EXPECT_EQ(charge(), ChargeAttempt{});
  ASSERT_EQ(host.questions.size(), 1);
  EXPECT_EQ(host.questions[0].title, "La caja está cerrada");
  EXPECT_EQ(host.questions[0].yesLabel, "Abrir caja");
  EXPECT_EQ(host.pushed, QStringList{"/cash/open"});
  EXPECT_TRUE(folios->asked.isEmpty()) << "folios are asked only after the cash session check";
  exec("INSERT OR REPLACE INTO parameters (id, require_open_shift) VALUES (1, 0)");
  ASSERT_TRUE(test::waitUntil([&] { return !scope.read(cashParametersProvider)->state().requireOpenShift; }));

  // A manual boleta needs no folio.
  checkout().setDocType(SaleDocType::boletaManual);
  // The same sale as before, now with no cash session required. The list of folio requests must
  // still be empty afterwards.
  const auto manual = charge();
  ASSERT_TRUE(manual.result) << manual.error.value_or("").toStdString();
  EXPECT_TRUE(manual.result->ok);
  EXPECT_TRUE(folios->asked.isEmpty());
  EXPECT_FALSE(charging->charging());
  EXPECT_TRUE(pos().state().items.isEmpty());

  // Without an enrolled terminal nothing else is asked.
  add("CAFE");
  // A terminal that is not enrolled ends the attempt with an error text instead of a question, so
  // the number of questions stays at the one asked about the cash session.
  ASSERT_FALSE(test::posFailureOf(scope.read(deviceInfoProvider)->clear()));
  EXPECT_EQ(charge(), ChargeAttempt{.error = QStringLiteral("Dispositivo no registrado.")});
  EXPECT_EQ(host.questions.size(), 1);
}

TEST_F(ChargingTest, TheFolioLoopRetriesChargesAnywayOrCancels) {
  add("CAFE");
  payCash();
  // The two lists are used up in step: the offline check meets "retry", which asks again, and the
  // second check meets "charge anyway", which completes the sale. A default FolioCheck counts as
  // no folio obtained.
  folios->answers = {FolioCheck{.offline = true, .error = QStringLiteral("sin red")}, FolioCheck{}};
  host.folioAnswers = {FolioErrorAction::retry, FolioErrorAction::chargeAnyway};
  const auto charged = charge();
  ASSERT_TRUE(charged.result);
  // The retry repeats the request for the same document type: 39 for a boleta afecta, against 34
  // for the Factura Exenta below.
  EXPECT_EQ(folios->asked, (QList<int>{39, 39}));
  ASSERT_EQ(host.folioPrompts.size(), 2);
  EXPECT_TRUE(host.folioPrompts[0].offline);
  EXPECT_EQ(host.folioPrompts[0].title, "Sin conexión para obtener folios");
  EXPECT_EQ(host.folioPrompts[0].text,
            "El terminal no pudo comunicarse con el servidor para obtener un folio de boleta afecta.\n\nsin red\n\n"
            "Si cobras igual, la venta se registra pero el documento tributario queda pendiente de emisión.");
  // Without the offline flag the title changes, and without an error text its paragraph is left
  // out instead of leaving a gap.
  EXPECT_EQ(host.folioPrompts[1].title, "Sin folios disponibles");
  EXPECT_EQ(host.folioPrompts[1].text,
            "No se pudo obtener un folio para boleta afecta.\n\n"
            "Si cobras igual, la venta se registra pero el documento tributario queda pendiente de emisión.");
  // Charging without a folio must lower the flag as well, not just a request that succeeded.
  EXPECT_FALSE(checkout().state().obtainingFolios);

  // A factura names its type; cancelling calls the charge off.
  add("CAFE");
  checkout().setDocType(SaleDocType::factura);
  checkout().setTipoFactura(FacturaTipo::exenta);
  folios->answers = {FolioCheck{}};
  host.folioAnswers = {FolioErrorAction::cancel};
  EXPECT_EQ(charge(), ChargeAttempt{});
  EXPECT_EQ(folios->asked.back(), 34);
  EXPECT_TRUE(host.folioPrompts.back().text.startsWith("No se pudo obtener un folio para Factura Exenta."));
  // Cancelling at the folio prompt leaves the cart as it was, so the cashier can try again.
  EXPECT_EQ(pos().state().items.size(), 1);

  // A terminal that could not sign was leased nothing, and the prompt says why.
  checkout().setDocType(SaleDocType::boletaAfecta);
  // cannotSign selects a title and a text of its own, and the error is set between its two
  // paragraphs.
  folios->answers = {FolioCheck{.error = keychainUnreachableMessage(), .cannotSign = true}};
  host.folioAnswers = {FolioErrorAction::cancel};
  EXPECT_EQ(charge(), ChargeAttempt{});
  EXPECT_EQ(host.folioPrompts.back().title, "Este terminal no puede firmar");
  EXPECT_EQ(host.folioPrompts.back().text,
            "No se pidieron folios de boleta afecta: este terminal no podría firmarlos.\n\n" +
                keychainUnreachableMessage() +
                "\n\nSi cobras igual, la venta se registra pero el documento tributario queda pendiente de emisión.");
}

TEST_F(ChargingTest, TheFolioFlagIsLoweredWhenTheScreenGoesOrTheRequestFails) {
  add("CAFE");
  payCash();
  // With hold set, the folio request stays open until the test finishes it through `held`, which
  // makes the time in between observable.
  folios->hold = true;
  auto pending = charging->submitSale();
  ASSERT_TRUE(test::waitUntil([&] { return checkout().state().obtainingFolios; }));
  // The flag lives in the checkout state, which outlasts the charging object. If destroying that
  // object did not lower it, checkout would go on showing a request that nobody is waiting for.
  charging.reset();  // the screen goes while the folios are being obtained
  test::flushEvents();
  EXPECT_FALSE(checkout().state().obtainingFolios);
  // The answer arrives after its requester is gone. It must neither crash nor raise the flag
  // again.
  folios->held->addResult(FolioCheck{.ok = true});
  folios->held->finish();
  test::flushEvents();
  EXPECT_FALSE(checkout().state().obtainingFolios);

  // A new object over the same cart and payment. hold is still set, so this request waits too and
  // can be made to fail.
  charging = std::make_unique<PosCharging>(posChargingDeps(scope), host, *entry);
  auto failing = charging->submitSale();
  ASSERT_TRUE(test::waitUntil([&] { return checkout().state().obtainingFolios; }));
  // The failure has to come out of submitSale() with its message unchanged, and the flag has to go
  // down on this path as well.
  folios->held->setException(std::make_exception_ptr(Failure(QStringLiteral("caído"))));
  folios->held->finish();
  const auto failure = test::posFailureOf(failing);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message(), "caído");
  EXPECT_FALSE(checkout().state().obtainingFolios);
}

TEST_F(ChargingTest, AfterTheSaleTheCashierSeesOneOfFourOutcomes) {
  struct Case {
    const char* name;
    SubmitResult result;
    std::optional<QString> message;
    std::optional<PosMessageTone> tone;
    std::optional<QString> action;
    std::optional<bool> sheetNotes;      // the sheet was shown, with or without print notes
    std::optional<bool> previewPending;  // the preview was opened, with the pending flag
  };
  // The results are made up and given to afterSale() directly, so printing, change and document
  // states can be combined without completing a sale for each.
  auto result = [](PrintOutcome outcome, int64_t change, bool dteExpected, bool dteIssued, bool withId = true) {
    SubmitResult r;
    r.ok = true;
    // Without a sale id there is no ticket to preview, so a printing problem is told in a message
    // with an action instead.
    if (withId) r.saleId = QStringLiteral("s1");
    r.printOutcome = outcome;
    r.changeCents = change;
    r.dteExpected = dteExpected;
    r.dteIssued = dteIssued;
    return r;
  };
  auto withCause = [](SubmitResult r) {
    // The cause does not replace the sentence about the pending document; it is added after it.
    r.dtePendingReason = keychainUnreachableMessage();
    return r;
  };
  // The sale's document could not be read back: its state is not known.
  const QString unread = QStringLiteral("No se pudo leer si su documento tributario se emitió: revisa la última venta "
                                        "antes de volver a emitirlo.");
  auto unknown = [&unread](SubmitResult r) {
    // This text is shown as it stands after "Venta registrada. ", and it turns an otherwise plain
    // success into a warning.
    r.message = unread;
    return r;
  };
  // Change brings up the sheet, and a missing printer or a failed print opens the preview if there
  // is a sale id. Change of 50000 with a failed print gives both: the sheet without notes and the
  // preview with an empty pending text, although the document is not issued. With "nothing to
  // print" no detail applies, so the message is the opening words and their trailing blank.
  const Case cases[] = {
      {"exact, printed, documented", result(PrintOutcome::printed, 0, true, true),
       QStringLiteral("Venta registrada correctamente."), PosMessageTone::success, std::nullopt, std::nullopt,
       std::nullopt},
      {"exact, no printer", result(PrintOutcome::noPrinter, 0, true, false), std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, true},
      {"change, print failed", result(PrintOutcome::failed, 50000, true, false), std::nullopt, std::nullopt,
       std::nullopt, false, false},
      {"change, printed", result(PrintOutcome::printed, 50000, false, false), std::nullopt, std::nullopt,
       std::nullopt, true, std::nullopt},
      {"nothing to print", result(PrintOutcome::nothingToPrint, 0, false, false), QStringLiteral("Venta registrada. "),
       PosMessageTone::warning, std::nullopt, std::nullopt, std::nullopt},
      {"document pending", result(PrintOutcome::printed, 0, true, false),
       QStringLiteral("Venta registrada. El documento tributario quedó pendiente de emisión."),
       PosMessageTone::warning, std::nullopt, std::nullopt, std::nullopt},
      {"document pending, with its cause", withCause(result(PrintOutcome::printed, 0, true, false)),
       QStringLiteral("Venta registrada. El documento tributario quedó pendiente de emisión. ") +
           keychainUnreachableMessage(),
       PosMessageTone::warning, std::nullopt, std::nullopt, std::nullopt},
      {"document unknown", unknown(result(PrintOutcome::printed, 0, false, false)),
       QStringLiteral("Venta registrada. ") + unread, PosMessageTone::warning, std::nullopt, std::nullopt,
       std::nullopt},
      {"change, document unknown", unknown(result(PrintOutcome::printed, 50000, false, false)),
       QStringLiteral("Venta registrada. ") + unread, PosMessageTone::warning, std::nullopt, true, std::nullopt},
      {"no printer, no sale id", result(PrintOutcome::noPrinter, 0, true, false, false),
       QStringLiteral("Venta registrada. No se imprimió: el terminal no tiene impresora configurada. El documento "
                      "tributario quedó pendiente de emisión."),
       PosMessageTone::warning, QStringLiteral("Configurar"), std::nullopt, std::nullopt},
      {"failed, no sale id", result(PrintOutcome::failed, 0, false, false, false),
       QStringLiteral("Venta registrada. No se pudo imprimir el documento."), PosMessageTone::warning,
       QStringLiteral("Reimprimir"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    host.messages.clear();
    host.completedSheets.clear();
    host.previews.clear();
    host.focusCalls = 0;
    // Set to something other than the default before each case, so that boleta afecta afterwards
    // proves the reset.
    checkout().setDocType(SaleDocType::factura);
    charging->afterSale(c.result);
    // Every branch ends by giving the code field the keyboard.
    ASSERT_TRUE(test::waitUntil([&] { return host.focusCalls >= 1; })) << c.name;
    EXPECT_EQ(checkout().state().docType, SaleDocType::boletaAfecta) << c.name << ": checkout is reset";
    if (c.message) {
      ASSERT_EQ(host.messages.size(), 1) << c.name;
      EXPECT_EQ(host.messages[0].text, *c.message) << c.name;
      EXPECT_EQ(host.messages[0].tone, *c.tone) << c.name;
      // Warnings stay two seconds longer than the plain success: 6000 ms against 4000.
      EXPECT_EQ(host.messages[0].durationMs, *c.tone == PosMessageTone::success ? 4000 : 6000) << c.name;
      EXPECT_EQ(host.messages[0].action ? std::optional<QString>(host.messages[0].action->label) : std::nullopt,
                c.action)
          << c.name;
    } else {
      EXPECT_TRUE(host.messages.isEmpty()) << c.name;
    }
    // Three outcomes are told apart: no value means no sheet, false a sheet without print notes
    // and true a sheet with them.
    EXPECT_EQ(host.completedSheets.isEmpty() ? std::nullopt : std::optional<bool>(host.completedSheets[0].second),
              c.sheetNotes)
        << c.name;
    // The preview has no flag of its own; a pending document shows as a text that is not empty.
    EXPECT_EQ(host.previews.isEmpty() ? std::nullopt : std::optional<bool>(!host.previews[0].dtePending.isEmpty()),
              c.previewPending)
        << c.name;
    if (c.previewPending && !host.previews.isEmpty()) {
      EXPECT_EQ(host.previews[0].title, "Venta cobrada") << c.name;
    }
  }

  // A signer's refusal names its reason and offers the cashier's retry.
  host.messages.clear();
  SubmitResult refused = result(PrintOutcome::printed, 0, true, false);
  // A refusal takes the place of the general sentence about a pending document, although this
  // result also expects a document and has none.
  refused.dteRefusal = QStringLiteral("El CAF es del RUT 1-9 y no del emisor 76543210-3");
  charging->afterSale(refused);
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_EQ(host.messages[0].text,
            QStringLiteral("Venta registrada. Documento no emitido: El CAF es del RUT 1-9 y no del emisor 76543210-3"));
  ASSERT_TRUE(host.messages[0].action);
  EXPECT_EQ(host.messages[0].action->label, QStringLiteral("Reintentar"));
  // Runs the message's button by hand. The emission is refused again, and this second message
  // leaves out "Venta registrada." because it is about the document alone.
  host.messages[0].action->run();
  ASSERT_TRUE(test::waitUntil([&] { return host.messages.size() == 2; }));
  EXPECT_EQ(host.messages[1].text, QStringLiteral("Documento no emitido: sin firma en pruebas"));
  // The list counts attempts at issuing, not documents that came out: this one was refused and is
  // still in it.
  EXPECT_EQ(boletas->issued.size(), 1) << "the retry ran the emission";

  // "Configurar" goes to the printer settings; a code scanned in the preview starts
  // the next sale.
  host.messages.clear();
  charging->afterSale(result(PrintOutcome::noPrinter, 0, false, false, false));
  ASSERT_EQ(host.messages.size(), 1);
  host.messages.back().action->run();
  ASSERT_FALSE(host.went.isEmpty());
  EXPECT_EQ(host.went.back(), "/settings/peripherals");
  // Queued before the sale, because the preview takes its answer as soon as it opens. The result
  // below has a sale id, so there is a preview, and the scanned code then puts one Kuchen in the
  // emptied cart.
  host.previewAnswers.push_back(TicketPreviewAnswer{TicketPreviewAnswer::Kind::scanned, QStringLiteral("KUCHEN")});
  charging->afterSale(result(PrintOutcome::noPrinter, 0, false, false));
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 1; }));
  EXPECT_EQ(pos().state().items[0].product->id, "p-kuchen");
}

TEST_F(ChargingTest, ASaleCompletedButNeverShownIsToldOnceWithItsTicket) {
  // The program stopped between the sale's closing commit and the screen that says so.
  add("CAFE");
  payCash();
  // charge() ends when submitSale() is done and does not call afterSale(), so this sale is stored
  // as completed without having been shown.
  ASSERT_TRUE(charge().result);
  ASSERT_FALSE(test::posFailureOf(charging->announceUnshownSale()));
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_EQ(host.messages[0].text, QStringLiteral("La última venta se registró: $2.500, boleta pendiente de emisión"));
  ASSERT_EQ(host.previews.size(), 1);
  EXPECT_EQ(host.previews[0].title, QStringLiteral("Última venta"));
  EXPECT_FALSE(host.previews[0].dtePending.isEmpty());
  // The ticket is previewed even though it was printed, unlike after a normal sale, where a
  // successful print opens no preview.
  EXPECT_EQ(host.previews[0].outcome, PrintOutcome::printed);

  // Once: the mark is in the sale's row, so a restarted screen says nothing either.
  ASSERT_FALSE(test::posFailureOf(charging->announceUnshownSale()));
  // A new object remembers nothing of the first announcement, so its silence has to come from the
  // database.
  charging = std::make_unique<PosCharging>(posChargingDeps(scope), host, *entry);
  ASSERT_FALSE(test::posFailureOf(charging->announceUnshownSale()));
  EXPECT_EQ(host.messages.size(), 1);
  EXPECT_EQ(host.previews.size(), 1);

  // A sale shown as completed is not told again; an unshown one with its boleta issued
  // names the folio.
  clock->setNow(clock->now().addSecs(60));
  add("KUCHEN");
  payCash();
  const auto shown = charge().result;
  ASSERT_TRUE(shown);
  // Showing the outcome is what marks the sale as told; the call to announceUnshownSale() below
  // must then find nothing.
  charging->afterSale(*shown);
  test::flushEvents();
  host.messages.clear();
  host.previews.clear();
  ASSERT_FALSE(test::posFailureOf(charging->announceUnshownSale()));
  EXPECT_TRUE(host.messages.isEmpty());
  clock->setNow(clock->now().addSecs(60));
  add("CAFE", 2);
  payCash();
  const auto unshown = charge().result;
  ASSERT_TRUE(unshown);
  // The document is marked as issued directly in its table, since the sale itself left it pending.
  // The notice must read the status and folio from there: two Café make 500000, shown as $5.000,
  // with boleta 1234.
  exec(QStringLiteral("UPDATE sii_dte_local SET status = 'issued', folio = 1234 WHERE sale_local_id = '%1'")
           .arg(*unshown->saleId));
  ASSERT_FALSE(test::posFailureOf(charging->announceUnshownSale()));
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_EQ(host.messages[0].text, QStringLiteral("La última venta se registró: $5.000, boleta 1234"));
  EXPECT_TRUE(host.previews.back().dtePending.isEmpty());
}

TEST(UnshownSaleNotice, NamesTheDocumentOfEachKind) {
  // The amount is divided by 100 and grouped with a dot: 759600 becomes 7596 and is written
  // $7.596.
  EXPECT_EQ(PosCharging::unshownSaleNotice({"s", 759600, SaleDocType::boletaAfecta, 1234}),
            QStringLiteral("La última venta se registró: $7.596, boleta 1234"));
  EXPECT_EQ(PosCharging::unshownSaleNotice({"s", 100000, SaleDocType::factura, 88}),
            QStringLiteral("La última venta se registró: $1.000, factura 88"));
  // A missing folio reads as pending for a factura. The manual boleta below has none either, but
  // nothing is pending there, so the notice just names its kind.
  EXPECT_EQ(PosCharging::unshownSaleNotice({"s", 100000, SaleDocType::factura, std::nullopt}),
            QStringLiteral("La última venta se registró: $1.000, factura pendiente de emisión"));
  EXPECT_EQ(PosCharging::unshownSaleNotice({"s", 100000, SaleDocType::boletaManual, std::nullopt}),
            QStringLiteral("La última venta se registró: $1.000, boleta manual"));
}

TEST_F(ChargingTest, ReprintingTheLastBoletaReportsEachOutcome) {
  // The preview must open for this sale, which the printer reports as the last one; the cart plays
  // no part in it.
  printer->lastSale = QStringLiteral("s9");
  struct Case {
    PrintOutcome outcome;
    std::optional<QString> message;
    std::optional<PosMessageTone> tone;
    bool preview;
  };
  const Case cases[] = {
      {PrintOutcome::printed, QStringLiteral("Reimprimiendo última boleta…"), PosMessageTone::neutral, false},
      {PrintOutcome::noPrinter, std::nullopt, std::nullopt, true},
      {PrintOutcome::nothingToPrint, QStringLiteral("No hay ninguna boleta reciente para reimprimir."),
       PosMessageTone::error, false},
      {PrintOutcome::failed, QStringLiteral("No se pudo imprimir el documento."), PosMessageTone::error, false},
  };
  // A missing printer is the one outcome that opens the preview and says nothing. The other three
  // give a message and no preview.
  for (const auto& c : cases) {
    host.messages.clear();
    host.previews.clear();
    printer->reprintAnswer = c.outcome;
    ASSERT_FALSE(test::posFailureOf(charging->reprintLastBoleta()));
    test::flushEvents();
    EXPECT_EQ(host.messages.isEmpty() ? std::nullopt : std::optional<QString>(host.lastMessage()), c.message);
    if (c.tone) {
      EXPECT_EQ(host.messages[0].tone, *c.tone);
    }
    ASSERT_EQ(host.previews.size(), c.preview ? 1 : 0);
    if (c.preview) {
      EXPECT_EQ(host.previews[0].saleId, "s9");
      EXPECT_EQ(host.previews[0].title, "Última venta");
      EXPECT_EQ(host.previews[0].outcome, PrintOutcome::noPrinter);
    }
  }
  // One call to the printer for each case, whatever its outcome: a failed print is not repeated on
  // its own.
  EXPECT_EQ(printer->reprints, 4);
}

TEST_F(ChargingTest, ATotalBelowTheAppliedPaymentsDropsThemWithAMessage) {
  host.embedded = true;  // the market layout: no modal checkout hides the message
  add("CAFE", 2);
  add("KUCHEN");
  // Pays 800000: two Café at 250000 and one Kuchen at 300000.
  payCash();
  host.messages.clear();
  host.focused = false;
  // The total rises to 1100000, so the 800000 already applied still fit and are kept as a part
  // payment.
  add("KUCHEN");  // a higher total keeps the payments
  EXPECT_FALSE(checkout().state().committed.isEmpty());
  EXPECT_TRUE(host.messages.isEmpty());
  EXPECT_TRUE(host.focused);

  host.focused = false;
  // Units of one product share a line, so the cart has two lines, worth 500000 and 600000.
  // Removing either leaves a total below the 800000 paid, and the payments are dropped as a whole,
  // not cut down to fit.
  ASSERT_FALSE(test::posFailureOf(pos().removeItemAt(1)));
  test::flushEvents();
  EXPECT_TRUE(checkout().state().committed.isEmpty());
  EXPECT_EQ(host.lastMessage(), "Se quitaron los pagos aplicados: el total de la venta cambió.");
  EXPECT_EQ(host.messages.back().tone, PosMessageTone::error);
  EXPECT_TRUE(host.focused);
}

TEST_F(ChargingTest, VoidingAsksWithTheItemCount) {
  add("CAFE", 3);
  // The number passed is units, not lines: three Café are a single line but the question speaks of
  // 3 products. With no answer queued the host says no, and the sale stays.
  ASSERT_FALSE(test::posFailureOf(charging->confirmVoid(pos().state().itemCount())));
  EXPECT_EQ(host.questions.back().title, "¿Anular la venta?");
  EXPECT_EQ(host.questions.back().text, "Se quitarán los 3 productos del carrito y la venta quedará vacía.");
  EXPECT_EQ(host.questions.back().noLabel, "Volver");
  EXPECT_EQ(host.questions.back().yesLabel, "Anular venta");
  EXPECT_TRUE(host.questions.back().destructive);
  EXPECT_EQ(pos().state().items.size(), 1) << "\"Volver\" keeps the sale";

  // Down to one unit, the question changes to the singular and leaves the number out.
  ASSERT_FALSE(test::posFailureOf(pos().updateQuantity("p-cafe", 1)));
  host.answers.push_back(true);
  ASSERT_FALSE(test::posFailureOf(charging->confirmVoid(pos().state().itemCount())));
  EXPECT_EQ(host.questions.back().text, "Se quitará el producto del carrito y la venta quedará vacía.");
  EXPECT_TRUE(pos().state().items.isEmpty());
}

}  // namespace
}  // namespace morvia
