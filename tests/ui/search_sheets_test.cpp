// The search field, the three search sheets with their debounce, empty texts and
// overlapping searches, and the picker fields that open them.
#include "core/widgets/overlays.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/search_sheets.h"
#include "core/widgets/search_text_field.h"
#include "ui_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>

namespace morvia {
namespace {

using test::customer;
using test::product;

// Drives the search field, the product, customer and acteco sheets, and the picker fields by
// simulated keys and clicks. The fixture puts fake sources into the scope, where the picker
// function and fields find them; sheets built directly get the same fakes through their
// constructor. Time moves only when a test advances the fake clock, and answers arrive only when a
// test resolves or fails a pending call, so debounce and overlapping searches can be replayed
// exactly. The usual order is open, resolve, settle, then check, because results are delivered
// through the event loop.
class SheetsTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scope.overrideValue<ProductPickerSource>(productPickerSourceProvider, products);
    scope.overrideValue<CustomerPickerSource>(customerPickerSourceProvider, customers);
    scope.overrideValue<ActecoCatalog>(actecoCatalogProvider, actecos);
  }
  void type(SearchSheetBase* sheet, const QString& text, int pauseMs) {
    // The clock also advances after the last character, so that pause already counts towards the
    // debounce a test measures afterwards.
    for (QChar c : text) {
      QTest::keyClicks(sheet->searchField(), QString(c));
      clock->advance(pauseMs);
    }
  }
  BottomSheet* openSheet() {
    // Queued work runs first, so that the list of overlays reflects the latest click or key.
    test::flushEvents();
    const auto open = ModalOverlay::openOverlays();
    // The topmost overlay is taken; the cast gives null when it is not a BottomSheet, so callers
    // assert before using the result.
    return open.isEmpty() ? nullptr : qobject_cast<BottomSheet*>(open.last());
  }

  // Shared with the sheets and the scope: the test answers calls on the very object the widgets
  // hold.
  std::shared_ptr<test::FakeProductSource> products = std::make_shared<test::FakeProductSource>();
  std::shared_ptr<test::FakeCustomerSource> customers = std::make_shared<test::FakeCustomerSource>();
  std::shared_ptr<test::FakeActecoCatalog> actecos = std::make_shared<test::FakeActecoCatalog>();
};

TEST_F(SheetsTest, SearchFieldClearButtonFollowsTheTextAndClears) {
  SearchTextField field(QStringLiteral("Buscar"), false, window.get());
  field.show();
  QStringList changes;
  int cleared = 0;
  QObject::connect(&field, &SearchTextField::changed, [&](const QString& t) { changes << t; });
  QObject::connect(&field, &SearchTextField::cleared, [&] { ++cleared; });
  EXPECT_FALSE(field.clearButton()->isVisible());
  QTest::keyClicks(&field, QStringLiteral("ab"));
  EXPECT_TRUE(field.clearButton()->isVisible());
  // One change is reported per key, with the whole text so far and not just the new character.
  EXPECT_EQ(changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
  QTest::mouseClick(field.clearButton(), Qt::LeftButton);
  EXPECT_EQ(field.text(), QString());
  // Clearing is reported twice over: as a change to the empty text and as its own signal.
  EXPECT_EQ(changes.last(), QString());
  EXPECT_EQ(cleared, 1);
  EXPECT_FALSE(field.clearButton()->isVisible());
}

TEST_F(SheetsTest, ProductSheetRunsOneSearchAfterThePauseAndClearsAtOnce) {
  ProductSearchSheet sheet(products, clock, QStringLiteral("org-1"), {}, false, window.get());
  sheet.show();
  // The sheet searches with an empty text as soon as it is built, before any key, which is why
  // later counts start from 1.
  ASSERT_EQ(products->pending.count(), 1);
  EXPECT_EQ(products->pending.last().args, (QStringList{QStringLiteral("org-1"), QString()}));
  EXPECT_TRUE(sheet.isLoading());
  products->pending.last().resolve({product("p1", "Leche entera", "LE-1", 199000), product("p2", "Pan", "PA-1", 150000)});
  settle();
  EXPECT_EQ(sheet.rowTitles(), (QStringList{QStringLiteral("Leche entera"), QStringLiteral("Pan")}));

  type(&sheet, QStringLiteral("lec"), 100);
  EXPECT_EQ(products->pending.count(), 1);
  // type() already let 100 ms pass after the "c", so 249 more make 349, one short of the 350 ms
  // pause; the next millisecond starts the search. The 100 ms gaps between the letters never reach
  // 350, so "lec" gives a single call.
  clock->advance(249);
  EXPECT_EQ(products->pending.count(), 1);
  clock->advance(1);
  ASSERT_EQ(products->pending.count(), 2);
  EXPECT_EQ(products->pending.last().args.at(1), QStringLiteral("lec"));

  QTest::mouseClick(sheet.searchField()->clearButton(), Qt::LeftButton);
  // The clock is not moved here: clearing skips the debounce.
  ASSERT_EQ(products->pending.count(), 3);
  EXPECT_EQ(products->pending.last().args.at(1), QString());
  // A timer left running would repeat the empty search later.
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(SheetsTest, ProductRowsExclusionsAndEmptyTexts) {
  ProductSearchSheet sheet(products, clock, QStringLiteral("org-1"), {QStringLiteral("p1")}, true, window.get());
  // The fake returns everything, so the sheet itself must drop p1, excluded by id, and p2, which
  // is a pack. Only p3 is left.
  products->pending.last().resolve({product("p1", "Leche", "LE-1", 100000), product("p2", "Pack once", "PK", 1, true),
                                    product("p3", "", "X-9", 199000)});
  settle();
  ASSERT_EQ(sheet.list()->count(), 1);
  // The amount is held in hundredths: 199000 becomes $1.990, with a dot for thousands. The next
  // role holds the initials, "?" for a product without a name.
  EXPECT_EQ(sheet.list()->item(0)->data(Qt::UserRole + 1).toString(), QStringLiteral("X-9  ·  $1.990"));
  EXPECT_EQ(sheet.list()->item(0)->data(Qt::UserRole + 2).toString(), QStringLiteral("?"));

  // Blanks count as the empty query: nothing is searched again.
  type(&sheet, QStringLiteral("   "), 0);
  clock->advance(350);
  EXPECT_EQ(products->pending.count(), 1);

  QTest::keyClicks(sheet.searchField(), QStringLiteral("x"));
  clock->advance(350);
  // The source does answer with a product, but it is the excluded one. The text for no results
  // depends on the rows left after filtering, not on what the source returned.
  products->pending.last().resolve({product("p1", "Leche")});
  settle();
  EXPECT_EQ(sheet.message(), QStringLiteral("Sin resultados"));
  QTest::mouseClick(sheet.searchField()->clearButton(), Qt::LeftButton);
  products->pending.last().resolve({product("p2", "Pack", "", 0, true)});
  settle();
  // With an empty query the same lack of rows gets another text, since no search term is to blame.
  EXPECT_EQ(sheet.message(), QStringLiteral("Sin productos"));
}

TEST_F(SheetsTest, AnOlderSearchThatAnswersLateIsDropped) {
  ProductSearchSheet sheet(products, clock, QStringLiteral("org-1"), {}, false, window.get());
  QTest::keyClicks(sheet.searchField(), QStringLiteral("a"));
  clock->advance(350);
  QTest::keyClicks(sheet.searchField(), QStringLiteral("b"));
  clock->advance(350);
  ASSERT_EQ(products->pending.count(), 3);
  // Call 0 is the opening search, 1 is "a" and 2 is "ab". They are answered newest first, so the
  // late rows of "a" must not replace those of "ab", and the late failure must not replace them
  // with an error.
  products->pending.calls[2].resolve({product("p2", "Abarrote")});
  products->pending.calls[1].resolve({product("p1", "Agua")});
  products->pending.calls[0].fail(Failure(QStringLiteral("tarde")));
  settle();
  EXPECT_EQ(sheet.rowTitles(), QStringList{QStringLiteral("Abarrote")});
}

TEST_F(SheetsTest, FailuresShowInsideTheSheetAndANewQueryRetries) {
  ProductSearchSheet sheet(products, clock, QStringLiteral("org-1"), {}, false, window.get());
  products->pending.last().fail(Failure(QStringLiteral("base de datos bloqueada")));
  settle();
  EXPECT_EQ(sheet.message(), QStringLiteral("Error al cargar productos: base de datos bloqueada"));
  // The failed search leaves the field usable, and the next rows take the place of the error text.
  QTest::keyClicks(sheet.searchField(), QStringLiteral("p"));
  clock->advance(350);
  products->pending.last().resolve({product("p1", "Pan")});
  settle();
  EXPECT_EQ(sheet.rowTitles(), QStringList{QStringLiteral("Pan")});
}

TEST_F(SheetsTest, CustomerSheetSubtitlesAndEmptyTexts) {
  const struct {
    CustomerEntity c;
    const char* subtitle;
  } cases[] = {
      {customer("Ferretería Sur", "76.111.222-3", "company", QStringLiteral("Ferretería")), "76.111.222-3  ·  Ferretería"},
      {customer("Comercial Norte", "77.000.111-2", "company"), "77.000.111-2"},
      {customer("Comercial Este", "77.000.222-3", "company", QString()), "77.000.222-3  ·  "},
      {customer("Ana Pérez", "12.345.678-5", "person", QStringLiteral("Venta")), "12.345.678-5"},
  };
  // The fourth argument shows for a company and is ignored for a person. Left out, it adds
  // nothing; present but empty, it still adds the separator, hence the subtitle ending in a dot
  // and blanks.
  for (const auto& c : cases) EXPECT_EQ(CustomerSearchSheet::subtitleFor(c.c), QString::fromUtf8(c.subtitle));

  CustomerSearchSheet sheet(customers, clock, QStringLiteral("org-1"), window.get());
  customers->pending.last().resolve({});
  settle();
  EXPECT_EQ(sheet.message(), QStringLiteral("Sin clientes"));
  QTest::keyClicks(sheet.searchField(), QStringLiteral("zz"));
  // Both keys come without a pause between them, so 349 ms after the last one there is still just
  // the opening call; the 350th millisecond sends "zz".
  clock->advance(349);
  EXPECT_EQ(customers->pending.count(), 1);
  clock->advance(1);
  customers->pending.last().fail(Failure(QStringLiteral("Sin conexión con el servidor")));
  settle();
  EXPECT_EQ(sheet.message(), QStringLiteral("Error al cargar clientes: Sin conexión con el servidor"));
  // The field now holds "zzz", a new query, so the failure gives way to the text for a search
  // without matches.
  QTest::keyClicks(sheet.searchField(), QStringLiteral("z"));
  clock->advance(350);
  customers->pending.last().resolve({});
  settle();
  EXPECT_EQ(sheet.message(), QStringLiteral("Sin resultados"));
}

TEST_F(SheetsTest, ActecoSheetFiltersAtOnceWithoutFoldingAccents) {
  const QList<ActecoEntity> catalog{{QStringLiteral("471000"), QStringLiteral("VENTAS AL POR MENOR EN COMERCIOS")},
                                    {QStringLiteral("479100"), QStringLiteral("Ventas por internet")},
                                    {QStringLiteral("561000"), QStringLiteral("Véntas de comida")},
                                    {QStringLiteral("620100"), QStringLiteral("Programación informática")}};
  // Case is ignored but accents are not: "VENTAS" finds 471000 and 479100, while "Véntas de
  // comida" stays out.
  EXPECT_EQ(ActecoSearchSheet::filter(catalog, QStringLiteral("VENTAS")).size(), 2);
  // The code is searched too: "4710" is in 471000 but not in 479100.
  EXPECT_EQ(ActecoSearchSheet::filter(catalog, QStringLiteral("4710")).size(), 1);
  EXPECT_EQ(ActecoSearchSheet::filter(catalog, QString()).size(), 4);

  ActecoSearchSheet sheet(actecos, window.get());
  EXPECT_TRUE(sheet.isLoading());
  actecos->pending.last().resolve(catalog);
  settle();
  EXPECT_EQ(sheet.rowTitles().size(), 4);
  QTest::keyClicks(sheet.searchField(), QStringLiteral(" ventas "));
  // The typed text is trimmed and put in upper case before it is compared. The rows change without
  // the clock moving, as the filter works on the list already loaded and needs no debounce.
  EXPECT_EQ(sheet.query(), QStringLiteral("VENTAS"));
  EXPECT_EQ(sheet.rowTitles(), (QStringList{QStringLiteral("VENTAS AL POR MENOR EN COMERCIOS"),
                                             QStringLiteral("Ventas por internet")}));
  EXPECT_EQ(actecos->pending.count(), 1);  // the catalogue is read once
  QTest::keyClicks(sheet.searchField(), QStringLiteral("xyz"));
  EXPECT_EQ(sheet.message(), QStringLiteral("Sin resultados"));

  ActecoSearchSheet empty(actecos, window.get());
  // This answers the second sheet's own load. An empty catalogue has its own text, different from
  // the one for a filter that matches nothing.
  actecos->pending.last().resolve({});
  settle();
  EXPECT_EQ(empty.message(), QStringLiteral("Sin catálogo sincronizado"));
}

TEST_F(SheetsTest, OpenProductPickerGivesTheChosenRowOrNothing) {
  QFuture<std::optional<ProductEntity>> chosen =
      openProductPicker(window.get(), scope, QStringLiteral("org-1"), {QStringLiteral("p9")}, true);
  BottomSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_DOUBLE_EQ(sheet->fraction(), 0.7);
  // 560 fits a host 800 high: 0.7 × 800. The width stops at the sheet's maximum.
  EXPECT_EQ(sheet->panel()->height(), 560);
  EXPECT_EQ(sheet->panel()->width(), BottomSheet::kMaxWidth);
  products->pending.last().resolve({product("p1", "Leche"), product("p2", "Pan")});
  settle();
  auto* content = qobject_cast<ProductSearchSheet*>(sheet->content());
  ASSERT_NE(content, nullptr);
  // visualItemRect gives viewport coordinates, so the click must go to the viewport; sent to the
  // list widget it would be the wrong target.
  const QRect second = content->list()->visualItemRect(content->list()->item(1));
  QTest::mouseClick(content->list()->viewport(), Qt::LeftButton, {}, second.center());
  // The choice reaches the future through the event loop. result() blocks on an unfinished future,
  // so the wait has to succeed first.
  ASSERT_TRUE(test::waitUntil([&] { return chosen.isFinished(); }));
  ASSERT_TRUE(chosen.result().has_value());
  EXPECT_EQ(chosen.result()->id, QStringLiteral("p2"));

  QFuture<std::optional<ProductEntity>> dismissed = openProductPicker(window.get(), scope, QStringLiteral("org-1"));
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // The search of this sheet is still unanswered. Escape must finish the future all the same, with
  // an empty optional, or the caller would wait for ever.
  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return dismissed.isFinished(); }));
  EXPECT_FALSE(dismissed.result().has_value());
}

TEST_F(SheetsTest, EnterInTheSearchFieldPicksTheHighlightedRow) {
  // Keys typed into the field: the first row is highlighted when rows arrive, Down and Up
  // move the highlight within the list, Enter picks it.
  const struct {
    // Starting at row 0 of three, three Downs go 1, 2, 2 and pick p3; Down, Up, Up go 1, 0, 0 and
    // pick p1. The highlight stops at both ends and does not wrap.
    QList<Qt::Key> moves;
    const char* picked;
  } cases[] = {{{}, "p1"}, {{Qt::Key_Down}, "p2"}, {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "p3"},
               {{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}, "p1"}};
  for (const auto& c : cases) {
    // Picking ends a sheet, so each case opens a new one, and the newest pending call is that
    // sheet's opening search.
    QFuture<std::optional<ProductEntity>> chosen = openProductPicker(window.get(), scope, QStringLiteral("org-1"));
    BottomSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    products->pending.last().resolve({product("p1", "Leche"), product("p2", "Pan"), product("p3", "Queso")});
    settle();
    auto* content = qobject_cast<ProductSearchSheet*>(sheet->content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->list()->currentRow(), 0);
    for (const Qt::Key move : c.moves) QTest::keyClick(content->searchField(), move);
    QTest::keyClick(content->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return chosen.isFinished(); })) << c.picked;
    ASSERT_TRUE(chosen.result().has_value()) << c.picked;
    EXPECT_EQ(chosen.result()->id, QString::fromLatin1(c.picked));
  }

  // With nothing listed, Enter picks nothing and the sheet stays.
  QFuture<std::optional<ProductEntity>> none = openProductPicker(window.get(), scope, QStringLiteral("org-1"));
  BottomSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  products->pending.last().resolve({});
  settle();
  auto* content = qobject_cast<ProductSearchSheet*>(sheet->content());
  QTest::keyClick(content->searchField(), Qt::Key_Return);
  test::flushEvents();
  // An empty result here would look like a dismissal to the caller, so the future must stay open
  // until Escape.
  EXPECT_FALSE(none.isFinished());
  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return none.isFinished(); }));
}

TEST_F(SheetsTest, EnterBeforeTheTypedTextsRowsPicksFromThemNeverFromTheListBefore) {
  // "pan" typed fast and Enter, while the first list (Leche first) is still shown: the
  // search runs at once and its first row is picked when it answers; the same when the
  // search was already running.
  for (const int pauseBeforeEnterMs : {0, 350}) {
    QFuture<std::optional<ProductEntity>> chosen = openProductPicker(window.get(), scope, QStringLiteral("org-1"));
    BottomSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto* content = qobject_cast<ProductSearchSheet*>(sheet->content());
    ASSERT_NE(content, nullptr);
    // Leche comes first on purpose: picking from the old list would give p1 instead of p2.
    products->pending.last().resolve({product("p1", "Leche"), product("p2", "Pan")});
    settle();
    // Calls pile up in the fake over both rounds, so the check compares with this count and not
    // with a fixed number.
    const int calls = products->pending.count();
    type(content, QStringLiteral("pan"), 20);
    // With 0, just 20 ms have passed since the last key and Enter itself must start the search.
    // With 350, the debounce has already fired and Enter must not start another. Both ways add
    // exactly one call.
    clock->advance(pauseBeforeEnterMs);
    QTest::keyClick(content->searchField(), Qt::Key_Return);
    ASSERT_EQ(products->pending.count(), calls + 1) << pauseBeforeEnterMs;
    EXPECT_EQ(products->pending.last().args.at(1), QStringLiteral("pan"));
    test::flushEvents();
    EXPECT_FALSE(chosen.isFinished()) << "picked from the list shown before";
    products->pending.last().resolve({product("p2", "Pan"), product("p4", "Pan integral")});
    ASSERT_TRUE(test::waitUntil([&] { return chosen.isFinished(); })) << pauseBeforeEnterMs;
    ASSERT_TRUE(chosen.result().has_value());
    EXPECT_EQ(chosen.result()->id, QStringLiteral("p2"));
    // In the round without a pause, Enter must also have cancelled the waiting debounce, or "pan"
    // would be searched twice.
    EXPECT_EQ(clock->pendingTimers(), 0);
  }

  // Typed away and back to the text whose rows are shown: Enter picks at once.
  ProductSearchSheet again(products, clock, QStringLiteral("org-1"), {}, false, window.get());
  QVariant picked;
  QObject::connect(&again, &SearchSheetBase::chosen, [&](const QVariant& v) { picked = v; });
  // A pause of 350 after each letter lets "p", "pa" and "pan" each run a search. Only the last is
  // answered; the other two stay pending.
  type(&again, QStringLiteral("pan"), 350);
  products->pending.last().resolve({product("p2", "Pan")});
  settle();
  const int calls = products->pending.count();
  type(&again, QStringLiteral("x"), 0);
  QTest::keyClick(again.searchField(), Qt::Key_Backspace);
  QTest::keyClick(again.searchField(), Qt::Key_Return);
  // With a pause of 0 the "x" never reached the source, and the text is "pan" again, so its rows
  // are still valid and no call is added.
  EXPECT_EQ(products->pending.count(), calls);
  ASSERT_TRUE(picked.isValid());
  EXPECT_EQ(picked.value<ProductEntity>().id, QStringLiteral("p2"));
}

TEST_F(SheetsTest, PickerFieldsOpenTheirSheetAndReportChoices) {
  ProductPickerField field(scope, QStringLiteral("org-1"), window.get());
  field.resize(400, 80);
  field.show();
  EXPECT_EQ(field.displayedText(), QStringLiteral("Buscar producto…"));
  EXPECT_FALSE(field.clearButton()->isVisible());
  QList<ProductEntity> chosen;
  int clears = 0;
  QObject::connect(&field, &ProductPickerField::productChosen, [&](const ProductEntity& p) { chosen << p; });
  QObject::connect(&field, &PickerField::clearRequested, [&] { ++clears; });

  // Dismissing changes nothing.
  QTest::mouseClick(field.frame(), Qt::LeftButton);
  BottomSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // This sheet's search is never answered, so the checks below also cover closing while it loads.
  sheet->dismiss();
  test::flushEvents();
  EXPECT_TRUE(chosen.isEmpty());

  // Packs are left out by the field.
  QTest::keyClick(field.frame(), Qt::Key_Return);
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // The newest call is that of the second sheet; the dismissed one still has its own pending
  // before it.
  products->pending.last().resolve({product("k1", "Pack", "", 0, true), product("p1", "Leche")});
  settle();
  auto* content = qobject_cast<ProductSearchSheet*>(sheet->content());
  EXPECT_EQ(content->rowTitles(), QStringList{QStringLiteral("Leche")});
  // The index counts the rows shown: with the pack removed, row 0 is Leche.
  content->chooseRow(0);
  ASSERT_TRUE(test::waitUntil([&] { return !chosen.isEmpty(); }));
  EXPECT_EQ(chosen.first().id, QStringLiteral("p1"));

  // The test plays the part of the owner, handing the reported choice back to the field to be
  // displayed.
  field.setProduct(chosen.first());
  EXPECT_EQ(field.displayedText(), QStringLiteral("Leche"));
  EXPECT_TRUE(field.clearButton()->isVisible());
  QTest::mouseClick(field.clearButton(), Qt::LeftButton);
  // The click is a request: the product stays set, which is why the button comes back below once
  // the field is enabled again.
  EXPECT_EQ(clears, 1);

  // A field that cannot be changed offers no "Quitar" and no search.
  field.setEnabled(false);
  EXPECT_FALSE(field.clearButton()->isVisible());
  field.setEnabled(true);
  EXPECT_TRUE(field.clearButton()->isVisible());
}

// Typing on the field opens its search with what was typed: "queso" is not lost.
TEST_F(SheetsTest, TypingOnAPickerFieldSearchesWhatWasTyped) {
  ProductPickerField field(scope, QStringLiteral("org-1"), window.get());
  field.resize(400, 80);
  field.show();
  // The first key needs a focused widget to land on, here the frame of the field.
  field.frame()->setFocus();
  test::flushEvents();
  // Each key goes where the keyboard is, as a person's typing does.
  for (const QChar c : QStringLiteral("queso")) {
    // The focused widget is looked up again for each key: "q" goes to the frame and opens the
    // sheet, and the rest go wherever the focus has moved.
    QTest::keyClicks(QApplication::focusWidget(), QString(c));
    // Without this the sheet might not have taken the focus before the next key is sent.
    test::flushEvents();
  }
  BottomSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  auto* content = qobject_cast<ProductSearchSheet*>(sheet->content());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->searchField()->text(), QStringLiteral("queso"));
  EXPECT_EQ(ModalOverlay::openOverlays().size(), 1) << "one search for every key";
  sheet->dismiss();
  test::flushEvents();
}

// Until the catalogue, the customer register and the settings feature bind their
// sources, each picker still opens and says in its sheet that this part is not
// available on this terminal yet; nothing is chosen.
TEST_F(SheetsTest, PickerFieldsWithoutTheirFeatureSayItIsNotAvailableYet) {
  // A fresh scope without the fixture's fakes, so the default sources answer. The clock is still
  // supplied because the debounced sheets need one.
  Scope unbound;
  unbound.overrideValue<Clock>(clockProvider, clock);
  // These local names hide the product and customer helpers inside this test.
  ProductPickerField product(unbound, QStringLiteral("org-1"), window.get());
  CustomerPickerField customer(unbound, QStringLiteral("org-1"), window.get());
  ActecoPickerField acteco(unbound, window.get());
  const std::pair<PickerField*, QString> cases[] = {
      {&product, QStringLiteral("Error al cargar productos: El catálogo de productos aún no está disponible en este "
                                "terminal.")},
      {&customer, QStringLiteral("Error al cargar clientes: La búsqueda de clientes aún no está disponible en este "
                                 "terminal.")},
      {&acteco, QStringLiteral("Error al cargar el catálogo: El catálogo de giros aún no está disponible en este "
                               "terminal.")},
  };
  for (const auto& [field, message] : cases) {
    field->show();
    QTest::mouseClick(field->frame(), Qt::LeftButton);
    BottomSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr) << field->displayedText().toStdString();
    // Nothing is resolved by hand here: the default sources fail by themselves, and settling
    // delivers the failure to the sheet.
    settle();
    EXPECT_EQ(qobject_cast<SearchSheetBase*>(sheet->content())->message(), message);
    sheet->dismiss();
    settle();
    EXPECT_TRUE(field->valueText().isEmpty());
  }
}

TEST_F(SheetsTest, ActecoFieldPassesCodeThenDescription) {
  ActecoPickerField field(scope, window.get());
  field.show();
  EXPECT_EQ(field.displayedText(), QStringLiteral("Seleccionar giro…"));
  QString code, description;
  // Both arguments are strings, so swapping them would still compile; the checks below are what
  // guards the order.
  QObject::connect(&field, &ActecoPickerField::actecoChosen, [&](const QString& c, const QString& d) {
    code = c;
    description = d;
  });
  QTest::mouseClick(field.frame(), Qt::LeftButton);
  BottomSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  actecos->pending.last().resolve({{QStringLiteral("471000"), QStringLiteral("Ventas al por menor")}});
  settle();
  qobject_cast<SearchSheetBase*>(sheet->content())->chooseRow(0);
  // Waiting for the code is enough, as the description is set in the same call of the lambda.
  ASSERT_TRUE(test::waitUntil([&] { return !code.isEmpty(); }));
  EXPECT_EQ(code, QStringLiteral("471000"));
  EXPECT_EQ(description, QStringLiteral("Ventas al por menor"));
  field.setText(QStringLiteral("471000 Ventas al por menor"));
  // isVisibleTo asks whether the button would show if the field did, so the answer does not depend
  // on the window being on screen.
  EXPECT_TRUE(field.clearButton()->isVisibleTo(&field));
}

}  // namespace
}  // namespace morvia
