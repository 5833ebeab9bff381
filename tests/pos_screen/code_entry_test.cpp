// The code field's lookup chain in its order, over the real catalogue file and the
// project's gRPC test server, with the screen reduced to a recording host.
#include "core/providers/core_providers.h"
#include "features/pos/presentation/providers/pos_code_entry.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "core/session/session_provider.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"
#include "pos_screen_fixture.h"
#include "proto/product.pb.h"

namespace morvia {
namespace {

using test::SeedProduct;

const std::string kCodeListProducts = "/product.ProductService/ListProducts";

product::ListProductsResponse codeEntryRemote(std::initializer_list<std::pair<const char*, const char*>> skuBarcodes) {
  product::ListProductsResponse r;
  int n = 0;
  for (const auto& [sku, barcode] : skuBarcodes) {
    auto* p = r.add_products();
    p->set_id("r" + std::to_string(++n));
    p->set_name("Remoto " + std::to_string(n));
    p->set_sku(sku);
    p->set_barcode(barcode);
    p->set_unit_price_cents(150000);
    p->set_active(true);
  }
  return r;
}

class CodeEntryTest : public test::PosScreenFixture {
 protected:
  void SetUp() override {
    PosScreenFixture::SetUp();
    signIn();
    enrol();
    seed({{.id = "p-leche", .name = "Leche", .priceCents = 109000, .sku = "LECHE1", .barcode = "7801234567890"},
          {.id = "p-pan", .name = "Pan", .priceCents = 20000, .sku = "7801234567890"},
          {.id = "p-queso", .name = "Queso", .priceCents = 990000, .sku = "QUESO", .saleType = "weight",
           .priceUnit = "kg", .scalePlu = "123"},
          {.id = "p-jugo", .name = "Jugo", .priceCents = 150000, .sku = "JUGO", .scalePlu = "77"}});
    ASSERT_FALSE(test::posFailureOf(pos().init("d1", "st1")));
  }
  void makeEntry() {
    entry = std::make_unique<PosCodeEntry>(posCodeEntryDeps(scope), host);
    entry->setOpenCheckout([this] { ++checkoutsOpened; });
  }
  PosNotifier& pos() { return *scope.read(posNotifierProvider); }
  QStringList cartIds() {
    QStringList out;
    for (const auto& line : pos().state().items) out << (line.product ? line.product->id : line.service->id);
    return out;
  }
  void submit(const QString& code) {
    host.text = code;
    ASSERT_FALSE(test::posFailureOf(entry->onSubmitted(code)));
    test::flushEvents();
  }

  test::RecordingScreenHost host;
  std::unique_ptr<PosCodeEntry> entry;
  int checkoutsOpened = 0;
};

TEST_F(CodeEntryTest, TypingOpensTheSearchWindowOnlyForWordsAfterAPause) {
  makeEntry();
  struct Case {
    const char* typed;
    qint64 waitMs;
    const char* expectedSearch;  // nullptr: no window
  };
  const Case cases[] = {
      {"7801234567890", 1000, nullptr},  // a bare number waits for Enter
      {"lech", 399, nullptr},
      {"lech", 400, "lech"},
      {"l", 1000, nullptr},               // one letter never searches
      {" 780", 400, "780"},               // a leading blank makes it no bare number
      {"  queso  ", 400, "queso"},        // the window gets the trimmed text
  };
  for (const auto& c : cases) {
    host.searches.clear();
    host.text = QString::fromUtf8(c.typed);
    entry->onChanged(host.text);
    clock->advance(c.waitMs);
    if (c.expectedSearch)
      EXPECT_EQ(host.searches, QStringList{QString::fromUtf8(c.expectedSearch)}) << c.typed;
    else
      EXPECT_TRUE(host.searches.isEmpty()) << c.typed;
    entry->resetInput();
  }

  // Each keystroke restarts the wait, and Enter before it ends cancels the window.
  host.searches.clear();
  host.searchAnswers.push_back(std::nullopt);
  host.text = "pa";
  entry->onChanged(host.text);
  clock->advance(300);
  host.text = "pan";
  entry->onChanged(host.text);
  clock->advance(300);
  EXPECT_TRUE(host.searches.isEmpty());
  submit("pan");
  clock->advance(1000);
  EXPECT_EQ(host.searches, QStringList{"pan"}) << "only the submission's own window, no second one";
}

TEST_F(CodeEntryTest, EmptySubmissionOpensCheckoutAndNeverSearches) {
  makeEntry();
  submit("");
  submit("   ");
  EXPECT_EQ(checkoutsOpened, 2);
  EXPECT_TRUE(host.searches.isEmpty());
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(CodeEntryTest, LocalBarcodeComesBeforeSkuAndTheFieldIsReset) {
  makeEntry();
  submit("7801234567890");  // Leche's barcode and Pan's SKU
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 1; }));
  EXPECT_EQ(cartIds(), QStringList{"p-leche"});
  EXPECT_EQ(host.text, "");
  EXPECT_TRUE(host.focused);

  submit("  QUESO ");  // by SKU; a weighed product asks its weight first
  EXPECT_EQ(host.weightsAsked, QStringList{"p-queso"});
  EXPECT_EQ(cartIds(), QStringList{"p-leche"}) << "the weight dialog was closed without a value";
  host.quantityAnswers.push_back(0.5);
  submit("QUESO");
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 2; }));
  EXPECT_EQ(pos().state().items[1].weightQty, 0.5);
  EXPECT_TRUE(server.calls().empty()) << "local hits never reach the server";
}

// A price list that cannot be read is said on the selling screen; the product is not
// sold at its catalogue price instead, nor looked for on the server.
TEST_F(CodeEntryTest, APriceListThatCannotBeReadIsSaidAndNothingIsSold) {
  makeEntry();
  exec("DROP TABLE price_list_items");
  for (const QString& code : {QStringLiteral("7801234567890"), QStringLiteral("2000123007502")}) {
    host.messages.clear();
    host.text = code;
    entry->runReported(entry->onSubmitted(code), QStringLiteral("[Prueba] código ingresado"));
    ASSERT_TRUE(test::waitUntil([&] { return !host.messages.isEmpty(); })) << code.toStdString();
    EXPECT_EQ(host.lastMessage(), "No se pudo leer la lista de precios de este terminal.") << code.toStdString();
  }
  EXPECT_TRUE(pos().state().items.isEmpty());
  EXPECT_TRUE(server.calls().empty());
}

// A product the server found whose list price cannot be read is said on the counter:
// no search window opens in silence, and nothing is sold at the catalogue's price.
TEST_F(CodeEntryTest, AServerHitWhosePriceListCannotBeReadIsSaid) {
  makeEntry();
  server.reply(kCodeListProducts, codeEntryRemote({{"ABC-9", ""}}));
  exec("DROP TABLE price_list_items");
  host.text = "ABC-9";
  entry->runReported(entry->onSubmitted("ABC-9"), QStringLiteral("[Prueba] código ingresado"));
  ASSERT_TRUE(test::waitUntil([&] { return !host.messages.isEmpty() || !host.searches.isEmpty(); }));
  EXPECT_TRUE(host.searches.isEmpty());
  EXPECT_EQ(host.lastMessage(), "No se pudo leer la lista de precios de este terminal.");
  EXPECT_EQ(server.callsTo(kCodeListProducts).size(), 1u);
  EXPECT_TRUE(pos().state().items.isEmpty());
}

// A catalogue that cannot be read is said as such, for a barcode as for a scale label:
// never "ningún producto con el PLU", never a trip to the server or the search window as
// for a code it lacks. The code stays in the field for another Enter.
TEST_F(CodeEntryTest, AnUnreadableCatalogueIsSaidNotTakenForAnUnknownCode) {
  sellingSettings("products", QString(), QStringLiteral("76.123.456-7"));
  exec("UPDATE sii_emisor_config SET scale_encoding = 'weight'");
  makeEntry();
  ASSERT_TRUE(test::waitUntil([&] { return scope.read(orgSellingSettingsProvider)->state().scaleEncoding == ScaleEncoding::weight; }));
  exec("ALTER TABLE products RENAME TO products_away");
  for (const QString& code : {QStringLiteral("2000123007502"), QStringLiteral("7801234567890")}) {
    host.messages.clear();
    host.text = code;
    entry->runReported(entry->onSubmitted(code), QStringLiteral("[Prueba] código ingresado"));
    ASSERT_TRUE(test::waitUntil([&] { return !host.messages.isEmpty() || !host.searches.isEmpty(); })) << code.toStdString();
    EXPECT_EQ(host.lastMessage(), "No se pudo leer el catálogo de este terminal: el código no se buscó. Vuelve a "
                                  "intentarlo; si se repite, reinicia el programa.")
        << code.toStdString();
    EXPECT_EQ(host.messages.back().tone, PosMessageTone::error);
    EXPECT_EQ(host.text, code) << "kept for another try";
  }
  EXPECT_TRUE(host.searches.isEmpty());
  EXPECT_TRUE(server.calls().empty());

  // Readable again, the same code sells.
  exec("ALTER TABLE products_away RENAME TO products");
  submit("2000123007502");
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 1; }));
  EXPECT_EQ(cartIds(), QStringList{"p-queso"});
}

TEST_F(CodeEntryTest, ScaleLabelsAddTheWeighedProductOrExplainWhyNot) {
  sellingSettings("products", QString(), QStringLiteral("76.123.456-7"));
  exec("UPDATE sii_emisor_config SET scale_encoding = 'weight'");
  makeEntry();
  ASSERT_TRUE(test::waitUntil([&] { return scope.read(orgSellingSettingsProvider)->state().scaleEncoding == ScaleEncoding::weight; }));

  // "2", a spare digit, PLU 00123, 00750 grams, check digit.
  submit("2000123007502");
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 1; }));
  EXPECT_EQ(cartIds(), QStringList{"p-queso"});
  EXPECT_NEAR(*pos().state().items[0].weightQty, 0.75, 1e-9);
  EXPECT_EQ(host.text, "");

  submit("2000999007507");  // no product with PLU 999
  EXPECT_EQ(host.lastMessage(), "Etiqueta de balanza: ningún producto con el PLU 999");
  submit("2000077007504");  // Jugo is sold by the unit
  EXPECT_EQ(host.lastMessage(), "Etiqueta de balanza: «Jugo» no se vende por peso");
  EXPECT_EQ(pos().state().items.size(), 1);
  EXPECT_EQ(host.text, "");
  EXPECT_TRUE(server.calls().empty()) << "a scale label never falls through to the server";
}

// A price label of a product whose PLU was typed with leading zeros: the label says
// $4.495 for cheese at $8.990/kg, so half a kilo goes into the cart at $4.495.
TEST_F(CodeEntryTest, APriceLabelFindsAPluTypedWithLeadingZeros) {
  seed({{.id = "p-gouda", .name = "Queso gouda", .priceCents = 899000, .sku = "GOUDA", .saleType = "weight",
         .priceUnit = "kg", .scalePlu = "00123"}});
  exec("UPDATE products SET scale_plu = NULL WHERE id = 'p-queso'");
  sellingSettings("products", QString(), QStringLiteral("76.123.456-7"));
  exec("UPDATE sii_emisor_config SET scale_encoding = 'price'");
  makeEntry();
  ASSERT_TRUE(test::waitUntil([&] { return scope.read(orgSellingSettingsProvider)->state().scaleEncoding == ScaleEncoding::price; }));

  submit("2000123044958");  // "2", a spare digit, PLU 00123, $4.495, check digit
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 1; })) << host.lastMessage().toStdString();
  EXPECT_EQ(cartIds(), QStringList{"p-gouda"});
  EXPECT_NEAR(*pos().state().items[0].weightQty, 0.5, 1e-9);
  EXPECT_EQ(pos().state().totalCents(), 449500);
  EXPECT_EQ(host.text, "");
}

TEST_F(CodeEntryTest, TheServerAddsOnlyAnExactSingleMatch) {
  makeEntry();
  struct Case {
    const char* name;
    product::ListProductsResponse answer;
    bool fails;
    bool added;
  };
  const Case cases[] = {
      {"exact SKU", codeEntryRemote({{"ABC-9", ""}}), false, true},
      {"exact barcode", codeEntryRemote({{"X", "ABC-9"}}), false, true},
      {"letter case differs", codeEntryRemote({{"abc-9", ""}}), false, false},
      {"two, one exact", codeEntryRemote({{"ABC-9", ""}, {"ABC-90", ""}}), false, false},
      {"none", codeEntryRemote({}), false, false},
      {"server down", {}, true, false},
  };
  for (const auto& c : cases) {
    if (c.fails)
      server.fail(kCodeListProducts, grpc::StatusCode::UNAVAILABLE, "caído");
    else
      server.reply(kCodeListProducts, c.answer);
    host.searches.clear();
    host.searchAnswers.push_back(std::nullopt);
    const auto before = pos().state().itemCount();
    submit("ABC-9");
    ASSERT_TRUE(test::waitUntil([&] { return c.added ? pos().state().itemCount() == before + 1 : !host.searches.isEmpty(); }))
        << c.name;
    if (!c.added) EXPECT_EQ(host.searches, QStringList{"ABC-9"}) << c.name;
    else EXPECT_TRUE(host.searches.isEmpty()) << c.name;
  }
  const auto request = server.callsTo(kCodeListProducts).back().request<product::ListProductsRequest>();
  EXPECT_EQ(request.search(), "ABC-9");
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.page_size(), 5);
}

TEST_F(CodeEntryTest, WhoSellsWhatAndWhereDecideTheLaterSteps) {
  server.reply(kCodeListProducts, codeEntryRemote({{"SKU-R", ""}}));

  // A terminal without a store skips the local steps: even a local barcode goes remote.
  enrol("d1", "");
  makeEntry();
  host.searchAnswers.push_back(std::nullopt);
  submit("7801234567890");
  ASSERT_TRUE(test::waitUntil([&] { return !host.searches.isEmpty(); }));
  EXPECT_EQ(server.callsTo(kCodeListProducts).size(), 1u);
  EXPECT_EQ(host.searchStores, QStringList{""});

  // Services only: the search window at once, no server call.
  enrol();
  sellingSettings("services");
  ASSERT_TRUE(test::waitUntil([&] { return scope.read(orgSellingSettingsProvider)->state().sells == OrgSells::services; }));
  host.searches.clear();
  host.searchAnswers.push_back(std::nullopt);
  submit("nada");
  EXPECT_EQ(host.searches, QStringList{"nada"});
  EXPECT_EQ(server.callsTo(kCodeListProducts).size(), 1u);

  // No organisation: dropped without a word; the code stays in the field.
  sellingSettings("products");
  scope.read(sessionProvider)->clear();
  host.searches.clear();
  submit("nada");
  EXPECT_TRUE(host.searches.isEmpty());
  EXPECT_TRUE(host.messages.isEmpty());
  EXPECT_EQ(host.text, "nada");
  EXPECT_EQ(server.callsTo(kCodeListProducts).size(), 1u);
}

TEST_F(CodeEntryTest, TheSearchWindowsChoiceIsAddedWithItsQuantityDialog) {
  seedService("s-corte", "Corte", 800000, false);
  seedService("s-lavado", "Lavado por hora", 500000, true);
  makeEntry();
  auto service = [](const char* id, bool hourly) {
    ServiceEntity s;
    s.id = id;
    s.name = id;
    s.unitPriceCents = 500000;
    s.pricingMode = hourly ? "hourly" : "fixed";
    return s;
  };
  host.searchAnswers.push_back(PosSearchHit{ServiceHit{service("s-corte", false)}});
  entry->openSearchModal("cor");
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 1; }));
  EXPECT_TRUE(host.hoursAsked.isEmpty());

  host.text = "lav";
  host.searchAnswers.push_back(PosSearchHit{ServiceHit{service("s-lavado", true)}});
  host.quantityAnswers.push_back(1.5);
  entry->openSearchModal("lav");
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 2; }));
  EXPECT_EQ(host.hoursAsked, QStringList{"s-lavado"});
  EXPECT_EQ(pos().state().items[1].weightQty, 1.5);
  EXPECT_EQ(host.text, "");

  host.text = "zzz";
  host.focused = false;
  host.searchAnswers.push_back(std::nullopt);
  entry->openSearchModal("zzz");
  ASSERT_TRUE(test::waitUntil([&] { return host.text.isEmpty(); })) << "closed with nothing resets the field";
  EXPECT_TRUE(host.focused);
}

TEST_F(CodeEntryTest, ScannerCallbacksMirrorTheBurstAndHandOverIdleText) {
  makeEntry();
  bool checkoutEditing = false;
  entry->setCheckoutEditing([&] { return checkoutEditing; });

  host.focused = false;
  EXPECT_TRUE(entry->scannerCaptureActive());
  checkoutEditing = true;
  EXPECT_FALSE(entry->scannerCaptureActive()) << "the embedded checkout is editing a field";
  checkoutEditing = false;
  host.current = false;
  EXPECT_FALSE(entry->scannerCaptureActive()) << "a dialog or page above the screen";
  host.current = true;
  host.focused = true;
  EXPECT_FALSE(entry->scannerCaptureActive()) << "the code field types the scan itself";

  host.focused = false;
  entry->onScanBuffer("780");
  EXPECT_EQ(host.text, "780");
  EXPECT_FALSE(host.focused);
  ASSERT_FALSE(test::posFailureOf(entry->onScannedCode("7801234567890")));
  ASSERT_TRUE(test::waitUntil([&] { return pos().state().items.size() == 1; }));

  host.focused = false;
  entry->onScanIdle("leche");
  EXPECT_EQ(host.text, "leche");
  EXPECT_TRUE(host.focused);
  EXPECT_TRUE(entry->searchPending());
  host.searchAnswers.push_back(std::nullopt);
  clock->advance(400);
  EXPECT_EQ(host.searches, QStringList{"leche"});
}

}  // namespace
}  // namespace morvia
