// The price-list screens as real widgets under the offscreen platform: the row's
// derived figures and commits, own-mode filtering, the save confirmation, the discard
// guard, and screenshots of the overview and the editor.
#include "core/permissions/module_catalog.h"
#include "core/providers/core_providers.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/price_notes.h"
#include "core/utils/money.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tick_list.h"
#include "features/price_lists/presentation/pages/price_list_editor_page.h"
#include "features/price_lists/presentation/pages/price_lists_page.h"
#include "features/price_lists/presentation/widgets/item_prices_tab.h"
#include "features/price_lists/presentation/widgets/price_list_dialogs.h"
#include "features/price_lists/presentation/widgets/price_list_item_panel.h"
#include "features/price_lists/presentation/widgets/price_list_row.h"
#include "recording_price_list_api.h"
#include "screens/screen_capture.h"
#include "test_helpers.h"
#include "test_preferences.h"
#include "price_items.h"
#include "screens/test_windows.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace morvia::test {
namespace {

using namespace price_items;

// Fixture that runs the real pages over in-memory fakes. SetUp swaps the providers for a fake
// clock, a recording API, a map-backed catalogue and a fixed store list, and tests then host pages
// in windows and drive them through widgets or the page's notifier. The router isn't connected to
// the hosted pages' widgets: tests push a location by hand and read it back to see whether a page
// left. Amounts in entities and catalogue items are cents, while prices typed or held in the draft
// are whole pesos.
class PricePagesTest : public ::testing::Test {
 protected:
  // The overrides go in before the first read from the scope, which is the session read further
  // down, so no provider is built from its real factory first.
  void SetUp() override {
    applyAppTheme(AppTheme::light());
    // Search debounces run on this clock, so a test moves time with advance() and never sleeps for
    // it.
    clock = std::make_shared<FakeClock>();
    scope.overrideValue<Clock>(clockProvider, clock);
    // The lambda holds its own shared pointer to the preferences rather than the fixture, so the
    // datasource can outlive a test's use of the member.
    auto prefs = preferences;
    scope.overrideFactory(sessionLocalDatasourceProvider, Provider<SessionLocalDatasource>::Factory([prefs](Scope&) {
                            return std::make_shared<SessionLocalDatasource>([prefs] { return prefs.get(); });
                          }));
    api = std::make_shared<RecordingPriceListApi>();
    catalog = std::make_shared<MapCatalog>();
    // Fields used by the tests: general price and cost in cents, then the tax percent. Coffee is
    // $2.000 with a cost of $800 at 19%. Bread has no own price in list L1, which makes it the
    // item to type a first price on, and Lavado carries a zero cost.
    catalog->items = {{kCoffee, "Café de grano", "Bebidas / Café", 200000, 80000, 19, ""},
                      {kBread, "Pan amasado", "PA-001", 150000, 60000, 19, "/kg"},
                      {kWash, "Lavado de auto", "Servicio", 500000, 0, 19, ""}};
    PriceListEntity list;
    list.id = "L1";
    list.name = "Aeropuerto";
    list.storeIds = {"st1"};
    // Each entry holds the price with tax and then without: 239000 / 1.19 = 200840 cents, so
    // coffee costs $2.390 in this list against $2.000 in general.
    list.entries = {{kCoffee, 239000, 200840}, {kWash, 450000, 378150}};
    list.entryCount = 2;
    api->lists.insert("L1", list);
    PriceListEntity other;
    other.id = "L2";
    other.name = "Mayorista";
    other.includeTax = false;
    // "gone" matches no store in the list below. It stands for a store that was deleted while a
    // price list still named it, and the overview test expects a card to say so.
    other.storeIds = {"st3", "gone"};
    other.entryCount = 1;
    api->lists.insert("L2", other);
    // The last field is the id of the list a store uses and has to agree with the storeIds above:
    // st1 with L1, st3 with L2. st2 uses none and so pays the general price.
    stores = {StoreEntity{"st1", "Aeropuerto T1", "", "", "", "L1"}, StoreEntity{"st2", "Centro", "", "", "", ""},
              StoreEntity{"st3", "Bodega Sur", "", "", "", "L2"}};
    // The factory hands out the fixture's own object, so what a test sets on api (lists, failures)
    // is what the pages meet, and the calls they make can be read from it.
    scope.overrideFactory(priceListApiProvider, Provider<PriceListApi>::Factory([this](Scope&) -> std::shared_ptr<PriceListApi> { return api; }));
    scope.overrideFactory(priceListCatalogSourceProvider,
                          Provider<PriceListCatalog>::Factory([this](Scope&) -> std::shared_ptr<PriceListCatalog> { return catalog; }));
    // The stores are read from the member when the notifier asks for them, through the fixture
    // pointer, and come back as a future that is already complete.
    scope.overrideFactory(orgStoresProvider, Provider<OrgStoresNotifier>::Factory([this](Scope& s) {
                            return std::make_shared<OrgStoresNotifier>(s.read(sessionProvider),
                                                                       [this] { return readyFuture(stores); });
                          }));
    AuthSession session;
    session.orgId = "org-1";
    session.sessionToken = "token-1";
    session.userId = "user-1";
    session.name = "Ana";
    // Saved before a page is built, since the stores notifier is created with the session
    // provider's object.
    scope.read(sessionProvider)->save(session);
    // Signed in, enrolled and with a permission check that redirects nowhere, so a location a test
    // pushes is the location it reads back.
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/catalog/prices"));
  }

  // Order matters: overlays close first, then the windows go while the scope and router their
  // pages refer to still exist, and the scope is disposed last. Events are flushed between the
  // steps so that deferred deletions run before the next thing is taken away.
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
    scope.dispose();
    flushEvents();
    // The theme belongs to the whole application, not to the fixture, so a test that switched to
    // dark must not leave it to the next one.
    applyAppTheme(AppTheme::light());
  }

  // Puts the content in a window kept by the fixture until windows.clear() or TearDown. The
  // default height leaves room for the editor's rows.
  QWidget* host(QWidget* content, int width, int height = 760) {
    return windows.host(content, width, height);
  }

  // Hosts an editor for the given list and waits until its notifier has finished loading, so
  // callers may use state().value() at once. The location isn't changed here: a test that checks
  // leaving pushes the editor's route itself.
  PriceListEditorPage* openEditor(const QString& id, int width = 1280) {
    auto* page = new PriceListEditorPage(scope, *router, id);
    host(page, width);
    // A non-fatal check, because gtest's ASSERT macros return void and can't be used in a function
    // that returns a value. After a timeout the page is still returned, with the failure recorded.
    EXPECT_TRUE(waitUntil([&] { return !page->notifier().state().isLoading(); }));
    flushEvents();
    return page;
  }

  // Finds an open overlay by object name, or null when there is none, so it serves both to wait
  // for a dialog and to prove it is closed. The cast is unchecked: T has to be the real type of
  // the overlay with that name.
  template <class T>
  T* overlay(const char* name) {
    for (auto* o : ModalOverlay::openOverlays())
      if (o->objectName() == QLatin1String(name)) return static_cast<T*>(o);
    return nullptr;
  }

  QPushButton* button(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QPushButton*>())
      if (b->text() == text && b->isVisibleTo(in->window())) return b;
    return nullptr;
  }

  // Types a price into a row's field and moves the focus away, which commits it.
  void typePrice(PriceListRow* row, const QString& text) {
    auto* edit = row->priceField()->lineEdit();
    edit->setFocus();
    // The focus change is handled before the text is selected, so whatever the field does on
    // gaining focus can't undo the selection. With the old text selected, the typed keys replace
    // it instead of adding to it.
    flushEvents();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    edit->clearFocus();
    flushEvents();
  }

  std::shared_ptr<TestPreferences> preferences = std::make_shared<TestPreferences>();
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<RecordingPriceListApi> api;
  std::shared_ptr<MapCatalog> catalog;
  QList<StoreEntity> stores;
  // Members are destroyed in reverse order, so windows, declared last, goes before the router and
  // the scope its pages were built with. Keep that order when adding members.
  Scope scope;
  std::unique_ptr<AppRouter> router;
  TestWindows windows;
};

TEST_F(PricePagesTest, RowShowsTheDerivedFiguresAndCommitsOnFocusLoss) {
  PriceListRowData data;
  data.item = {kCoffee, "Café", "Bebidas", 100000, 50000, 19, ""};
  data.ownPesos = 1000;
  data.includeTax = false;
  auto* row = new PriceListRow(data);
  host(row, 1100, 120);
  // The own price of 1000 is without tax here, so the other side is 1000 × 1.19 = 1190. The
  // difference compares that taxed figure with the general $1.000, hence +19%, and the margin is
  // (1190 − 500) / 1190 = 57.98%, shown as 58,0%.
  EXPECT_EQ(row->otherSideText(), "$1.190");
  EXPECT_EQ(row->diffText(), "+19%");
  EXPECT_EQ(row->marginText(), "Margen 58,0%");

  QList<std::optional<int64_t>> commits;
  // Nothing answers the commit with setData, so the row's own price stays 1000 throughout. That is
  // why "0" brings back 1.000 and why typing 1000 afterwards counts as no change.
  QObject::connect(row, &PriceListRow::priceCommitted, [&](std::optional<int64_t> p) { commits << p; });
  typePrice(row, "1990");
  EXPECT_EQ(row->priceField()->lineEdit()->text(), "1.990");
  typePrice(row, "0");  // no price: the field shows the own price again
  EXPECT_EQ(row->priceField()->lineEdit()->text(), "1.000");
  typePrice(row, "1000");  // the same price: nothing
  // Three prices typed, two commits: 1990, then an empty value for "0", which tells the listener
  // to drop the own price.
  EXPECT_EQ(commits, (QList<std::optional<int64_t>>{1990, std::nullopt}));

  // Without an own price: dashes and the general price; narrow layout shows notes.
  data.ownPesos = std::nullopt;
  // Back to prices with tax, so the 500 set below is a taxed price and its net is 500 / 1.19 =
  // 420. Against the general $1.000 it is 50% lower.
  data.includeTax = true;
  row->setData(data);
  EXPECT_EQ(row->otherSideText(), "—");
  EXPECT_EQ(row->diffText(), "—");
  EXPECT_EQ(row->marginText(), "Cobra el general");
  data.ownPesos = 500;
  data.wide = false;
  data.unsaved = true;
  row->setData(data);
  // The minus is the typographic U+2212, not a hyphen, so the expected text is built from the
  // character code. Price and cost are both $500 here, and the note already reads "Bajo el costo"
  // at equality.
  EXPECT_EQ(row->notesText(), "Neto $420 · " + QString(QChar(0x2212)) + "50% vs general\nBajo el costo · sin guardar");
  // In the narrow layout the general price moves into the subtitle, and the unsaved mark appears
  // in both texts.
  EXPECT_EQ(row->subtitleText(), "Bebidas · General $1.000 · sin guardar");
}

// A general price and a cost with cents ($890 shown for 89049 cents, a cost of $600 for
// 60090): a price typed equal to the general price shown reads "=", and the row states
// the margin the product form's note states for the same price and cost.
TEST_F(PricePagesTest, ARowStatesTheProductFormsMarginForThePricesItShows) {
  PriceListRowData data;
  data.item = {kCoffee, "Café", "Bebidas", 89049, 60090, 19, ""};
  data.includeTax = true;
  auto* row = new PriceListRow(data);
  host(row, 1100, 120);
  QList<std::optional<int64_t>> commits;
  // Plays the page's part: each committed price goes back into the row as its new own price. The
  // exact cents are cleared with it, since they would belong to the price before the edit.
  QObject::connect(row, &PriceListRow::priceCommitted, [&](std::optional<int64_t> p) {
    commits << p;
    PriceListRowData next = row->data();
    next.ownPesos = p;
    next.ownCents.reset();
    row->setData(next);
  });
  typePrice(row, "890");
  ASSERT_EQ(commits, (QList<std::optional<int64_t>>{890}));
  EXPECT_EQ(row->diffText(), "=");
  // Worked out in the whole pesos shown: (890 − 600) / 890 = 32.58%, so 32,6%. With the cost's
  // cents left in, (890 − 600.90) / 890 = 32.48% would read 32,5% and differ from the product
  // form.
  EXPECT_EQ(row->marginText(), "Margen 32,6%");

  // The product form's note over its cost and price fields, seeded as the form seeds them.
  QLineEdit cost(ClpPriceField::display(centsToPesos(60090)));
  QLineEdit price(QStringLiteral("890"));
  MarginNote note(&cost, &price);
  // Only the start is compared, up to the separator, because the product form's note goes on with
  // more text after the margin.
  EXPECT_TRUE(note.text().startsWith(row->marginText() + QStringLiteral("  ·")))
      << note.text().toStdString() << " / " << row->marginText().toStdString();
}

TEST_F(PricePagesTest, OwnModeFiltersAfterTheDebounceAndModesKeepTheSearch) {
  auto* page = openEditor("L1");
  auto* panel = page->itemPanel();
  // Own mode is the one the editor opens in: it lists the two priced items, and bread is left out.
  ASSERT_EQ(panel->visibleRows().size(), 2);
  QTest::keyClicks(panel->searchField(), "servicio LAV");
  flushEvents();
  EXPECT_EQ(panel->visibleRows().size(), 2);  // not before 300 ms
  // Stepping 299 ms and then 1 ms pins the debounce to exactly 300 ms. A shorter delay would fail
  // the check in between, a longer one the check after it.
  clock->advance(299);
  EXPECT_EQ(panel->visibleRows().size(), 2);
  clock->advance(1);
  flushEvents();
  ASSERT_EQ(panel->visibleRows().size(), 1);  // one word in the subtitle, one in the name
  EXPECT_EQ(panel->visibleRows()[0].ref, kWash);

  panel->selectAll(true);
  // Changing mode drops the selection, because the rows it referred to give way to others, but
  // keeps the search text. The text also has to reach the catalogue as its query, as typed, since
  // in this mode the catalogue does the finding.
  panel->setMode(PriceListItemPanel::Mode::all);
  EXPECT_TRUE(panel->selection().isEmpty());
  EXPECT_EQ(panel->searchField()->text(), "servicio LAV");
  EXPECT_EQ(catalog->queries.last(), "servicio LAV");

  // An item priced from the catalogue is listed among the own prices at once.
  panel->searchField()->clearSearch();
  clock->advance(300);
  // The catalogue answers asynchronously, so the three rows are waited for, unlike the own-mode
  // filter, which is done after a flush.
  ASSERT_TRUE(waitUntil([&] { return panel->visibleRows().size() == 3; }));
  typePrice(panel->rowFor(kBread), "1400");
  panel->setMode(PriceListItemPanel::Mode::own);
  // Own mode follows the draft, not what was last saved: bread's 1400 hasn't been sent yet but is
  // listed, and the count in the mode switch rises from 2 to 3 with it.
  EXPECT_EQ(panel->visibleRows().size(), 3);
  EXPECT_EQ(panel->modeSwitch()->items().first().label, "Con precio propio (3)");
}

TEST_F(PricePagesTest, RevertReachesHiddenSelectionWhileTheCounterCountsVisibleRows) {
  auto* page = openEditor("L1");
  auto* panel = page->itemPanel();
  panel->selectAll(true);
  // "grano" occurs only in coffee's name, so Lavado stays selected but is no longer on screen.
  QTest::keyClicks(panel->searchField(), "grano");
  clock->advance(300);
  flushEvents();
  EXPECT_EQ(panel->selectionLabel()->text(), "1 seleccionado");
  // Acts on the whole selection, the hidden Lavado included: both own prices go, and the save
  // button counts two unsaved changes although the label said one was selected.
  panel->removeSelected();
  EXPECT_TRUE(page->notifier().state().value().draft.ownRefs().isEmpty());
  EXPECT_EQ(page->saveButton()->text(), "Guardar (2)");
}

TEST_F(PricePagesTest, SaveConfirmationListsWhatChanges) {
  auto* page = openEditor("L1");
  typePrice(page->itemPanel()->rowFor(kCoffee), "2500");
  // Replaces the set of stores rather than adding to it. L1 gains st3, which was using Mayorista,
  // and loses st1, so the confirmation must report a store taken from another list and one falling
  // back to the general price.
  page->notifier().setStores({"st3"});
  page->save();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("ConfirmSavePriceList") != nullptr; }));
  auto* dialog = overlay<ModalOverlay>("ConfirmSavePriceList");
  QStringList lines;
  for (auto* l : dialog->findChildren<QLabel*>(QStringLiteral("ConfirmLineText"))) lines << l->text();
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("DialogTitle"))->text(), "Guardar \"Aeropuerto\"");
  // The whole list is compared, so an extra line, a missing one or another order fails. One price
  // is counted because only coffee was edited.
  EXPECT_EQ(lines, (QStringList{"Cambia 1 precio", "Se aplica en Bodega Sur", "Bodega Sur deja de usar \"Mayorista\"",
                                "Aeropuerto T1 vuelve al precio general",
                                "Las cajas de esas sucursales cobran el precio nuevo al sincronizar"}));
  // Clears the requests made while the page was loading, so the positions checked below count from
  // the save.
  api->calls.clear();
  button(dialog->content(), "Guardar")->click();
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(page) && SnackBar::current(page)->text() == "Lista guardada."; }));
  // The list's own data goes first, then its prices, then the list is fetched again. Later calls
  // aren't checked, so a refresh of other data may follow.
  EXPECT_EQ(api->calls.mid(0, 3), (QStringList{"update L1 Aeropuerto", "setItems L1", "get L1"}));
  // The counter is gone and the button disabled because the reloaded list is the new starting
  // point and the draft holds no change against it.
  EXPECT_EQ(page->saveButton()->text(), "Guardar");
  EXPECT_FALSE(page->saveButton()->isEnabled());
  EXPECT_TRUE(page->taxBox()->isEnabled());
}

TEST_F(PricePagesTest, ABlankNameBlocksTheSaveAndAFailureKeepsTheEdits) {
  auto* page = openEditor("");
  EXPECT_EQ(page->titleLabel()->text(), "Nueva lista de precios");
  // There is no saved list behind this editor, so there is nothing to delete.
  EXPECT_FALSE(page->deleteButton()->isVisible());
  // A name made of spaces counts as blank. The store is set so that the draft has something to
  // save and the name is the one thing in the way.
  page->notifier().setName("   ");
  page->notifier().setStores({"st2"});
  page->save();
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(page) != nullptr; }));
  EXPECT_EQ(SnackBar::current(page)->text(), "Ponle un nombre a la lista.");
  // The name is checked before the question, so the user isn't asked to confirm a save that can't
  // go ahead.
  EXPECT_EQ(overlay<ModalOverlay>("ConfirmSavePriceList"), nullptr);

  page->notifier().setName("Mayorista 2");
  // The next create call fails, once. The dialog still appears, since the failure comes from the
  // request made after confirming.
  api->failing = "create";
  api->failuresLeft = 1;
  page->save();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("ConfirmSavePriceList") != nullptr; }));
  button(overlay<ModalOverlay>("ConfirmSavePriceList")->content(), "Guardar")->click();
  ASSERT_TRUE(waitUntil([&] {
    return SnackBar::current(page) && SnackBar::current(page)->text() == "No se pudo conectar con el servidor.";
  }));
  // The draft is left dirty and the button enabled, so the user can press save again without
  // typing anything a second time.
  EXPECT_TRUE(page->notifier().state().value().draft.isDirty());
  EXPECT_TRUE(page->saveButton()->isEnabled());
}

TEST_F(PricePagesTest, DiscardGuardAsksOnlyWithUnsavedChanges) {
  // Gives the router an entry to go back from. Leaving then shows as the location returning to
  // /catalog/prices.
  router->push("/catalog/prices/L1");
  auto* page = openEditor("L1");
  page->requestLeave();  // nothing changed: leaves at once
  EXPECT_EQ(router->location(), "/catalog/prices");

  // The hosted page is still alive after the first leave, because the window and not the router
  // keeps it, so the same page can be tried again with a change made.
  router->push("/catalog/prices/L1");
  page->notifier().setName("Otro nombre");
  page->requestLeave();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("DiscardChangesConfirm") != nullptr; }));
  // The kit's one question: "Cancelar" keeps the page, "Descartar" in the error colour, as everywhere.
  auto* keeps = qobject_cast<QPushButton*>(overlay<ModalOverlay>("DiscardChangesConfirm")->focusWidget());
  ASSERT_NE(keeps, nullptr);
  EXPECT_EQ(keeps->text(), "Cancelar");
  button(overlay<ModalOverlay>("DiscardChangesConfirm")->content(), "Cancelar")->click();
  flushEvents();
  flushEvents();
  // Cancelling must change nothing: the location stays, and asking to leave again brings the same
  // question, because the draft still holds the new name.
  EXPECT_EQ(router->location(), "/catalog/prices/L1");
  page->requestLeave();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("DiscardChangesConfirm") != nullptr; }));
  button(overlay<ModalOverlay>("DiscardChangesConfirm")->content(), "Descartar")->click();
  ASSERT_TRUE(waitUntil([&] { return router->location() == "/catalog/prices"; }));
}

// Leaves while the typed text exists only in the line edit, with no focus loss to commit it. If
// the page asked the draft before taking in the pending price, it would see no change and leave
// without a question.
TEST_F(PricePagesTest, APriceStillInItsFieldIsNotLostByEscapeOrBack) {
  // One way of leaving per case, each given the page and the field so it can act on either.
  struct Case {
    const char* name;
    std::function<void(PriceListEditorPage*, QLineEdit*)> leave;
  };
  const Case cases[] = {
      {"Escape in the price field", [](PriceListEditorPage*, QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Escape); }},
      {"a click on ←", [](PriceListEditorPage* page, QLineEdit*) {
         // A tool button by default takes no focus from a click, so the price field may keep the
         // keyboard and can't be relied on to commit by losing it.
         QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("BackButton")), Qt::LeftButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the route for each case, so that the push below is the one entry on top of the
    // overview.
    router->go("/catalog/prices");
    router->push("/catalog/prices/L1");
    auto* page = openEditor("L1");
    auto* panel = page->itemPanel();
    // Bread has no own price and is therefore missing in own mode. The catalogue has to be shown
    // to get a row to type in.
    panel->setMode(PriceListItemPanel::Mode::all);
    ASSERT_TRUE(waitUntil([&] { return panel->rowFor(kBread) != nullptr; }));
    auto* edit = panel->rowFor(kBread)->priceField()->lineEdit();
    edit->setFocus();
    flushEvents();
    edit->selectAll();
    // typePrice isn't used here, since it ends by clearing the focus and would commit the price
    // too early.
    QTest::keyClicks(edit, "1400");  // typed, the keyboard still in the field
    c.leave(page, edit);
    ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("DiscardChangesConfirm") != nullptr; }));
    EXPECT_EQ(router->location(), "/catalog/prices/L1");
    // Beyond asking, the page must have moved the price into the draft, or cancelling would return
    // to an editor that could still lose it.
    EXPECT_TRUE(page->notifier().state().value().draft.isDirty()) << "the typed price reached the draft";
    button(overlay<ModalOverlay>("DiscardChangesConfirm")->content(), "Cancelar")->click();
    ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("DiscardChangesConfirm") == nullptr; }));
    flushEvents();
    EXPECT_EQ(router->location(), "/catalog/prices/L1");
    // Closes this round's editor before the next one opens, so focus and overlays belong to a
    // single page.
    windows.clear();
    flushEvents();
  }
}

// A price the field refuses ("1,5" where whole pesos are asked, a sign, a misplaced dot)
// stays as typed when Tab leaves it, its refusal under the field; the stored $2.390 does
// not come back in its place without a word (the old row put it back and dropped the
// typing). While it stands the save says where and puts the keyboard there, leaving asks,
// and once mended the save goes on.
TEST_F(PricePagesTest, ARefusedPriceStaysAsTypedAndHoldsTheSave) {
  for (const QString& typed : {QString("1,5"), QString("-1"), QString("890,50")}) {
    SCOPED_TRACE(typed.toStdString());
    // The message is taken from the parser itself, so the test demands that the field and the save
    // repeat its words without fixing what they are. The check below makes sure the sample really
    // is refused, or the rest would prove nothing.
    const QString words = readPesos(typed).problem;
    ASSERT_FALSE(words.isEmpty());
    // Every refused text is tried in two ways on a fresh editor: discarding the page, and then
    // saving, mending and saving again.
    for (const bool leaving : {true, false}) {
      router->go("/catalog/prices");
      router->push("/catalog/prices/L1");
      auto* page = openEditor("L1");
      auto* panel = page->itemPanel();
      panel->setMode(PriceListItemPanel::Mode::all);
      ASSERT_TRUE(waitUntil([&] { return panel->rowFor(kCoffee) && panel->rowFor(kBread); }));
      auto* edit = panel->rowFor(kCoffee)->priceField()->lineEdit();
      EXPECT_EQ(edit->text(), "2.390");
      edit->setFocus();
      flushEvents();
      ASSERT_TRUE(edit->hasFocus());
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      // A real Tab key, so the focus moves by the same path as for a user instead of through
      // clearFocus().
      QTest::keyClick(edit, Qt::Key_Tab);
      flushEvents();
      EXPECT_FALSE(edit->hasFocus());
      EXPECT_EQ(edit->text(), typed) << "kept as typed";
      EXPECT_EQ(panel->rowFor(kCoffee)->priceField()->errorText(), words);
      // The draft keeps the list's 2390, which means the draft alone can't tell that work is
      // pending. The guard and the save both have to ask the panel as well.
      EXPECT_EQ(page->notifier().state().value().draft.currentPesos(kCoffee), 2390) << "nothing reached the draft";
      if (leaving) {
        // The typed text is work: leaving asks even though the draft holds no change.
        page->requestLeave();
        ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("DiscardChangesConfirm") != nullptr; }));
        button(overlay<ModalOverlay>("DiscardChangesConfirm")->content(), "Descartar")->click();
        ASSERT_TRUE(waitUntil([&] { return router->location() == "/catalog/prices"; }));
        windows.clear();
        flushEvents();
        continue;
      }

      // Another mode builds the rows again: the refused text is still there.
      panel->setMode(PriceListItemPanel::Mode::own);
      panel->setMode(PriceListItemPanel::Mode::all);
      ASSERT_TRUE(waitUntil([&] { return panel->rowFor(kCoffee) && panel->rowFor(kBread); }));
      EXPECT_EQ(panel->rowFor(kCoffee)->priceField()->lineEdit()->text(), typed);
      EXPECT_EQ(panel->rowFor(kCoffee)->priceField()->errorText(), words);

      // A valid price on another row makes the draft dirty and so the save button usable. The save
      // must then be stopped by coffee's refused text, not by having nothing to save.
      typePrice(panel->rowFor(kBread), "1400");
      ASSERT_TRUE(page->saveButton()->isEnabled());
      QTest::mouseClick(page->saveButton(), Qt::LeftButton);
      ASSERT_TRUE(waitUntil([&] { return SnackBar::current(page) != nullptr; }));
      // The item is named because its row could be out of sight, and the keyboard goes to its
      // field so the mistake can be mended straight away.
      EXPECT_EQ(SnackBar::current(page)->text(), "Revisa el precio de Café de grano: " + words);
      EXPECT_EQ(overlay<ModalOverlay>("ConfirmSavePriceList"), nullptr);
      EXPECT_EQ(QApplication::focusWidget(), panel->rowFor(kCoffee)->priceField()->lineEdit());

      // Replaces the refused text with a good price: the error clears, the panel reports no
      // refused price and the draft takes the 2500, so the second click reaches the confirmation.
      typePrice(panel->rowFor(kCoffee), "2500");
      EXPECT_EQ(panel->rowFor(kCoffee)->priceField()->errorText(), "");
      EXPECT_FALSE(panel->firstRefusedPrice().has_value());
      EXPECT_EQ(page->notifier().state().value().draft.currentPesos(kCoffee), 2500);
      QTest::mouseClick(page->saveButton(), Qt::LeftButton);
      ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("ConfirmSavePriceList") != nullptr; }));
      // Closed without an answer: getting the question is the proof, and the save itself is
      // covered elsewhere.
      overlay<ModalOverlay>("ConfirmSavePriceList")->dismiss();
      flushEvents();
      windows.clear();
      flushEvents();
    }
  }
}

TEST_F(PricePagesTest, DeletingTheListIsNamedWithATrashIconNeverTheClose) {
  router->push("/catalog/prices/L1");
  auto* page = openEditor("L1");
  QPushButton* remove = page->deleteButton();
  EXPECT_EQ(remove->text(), "Eliminar lista");
  EXPECT_FALSE(remove->icon().isNull());
  // The delete button must carry the destructive style in addition to its words and icon.
  EXPECT_TRUE(isDestructiveButton(remove));
  // A refused save (no name) puts the keyboard in the name, never on the delete button.
  page->nameField()->clear();
  page->notifier().setName("");
  // A disabled widget can't take the focus. Enabling the button by hand makes sure the keyboard
  // starts on it, as after a real press, before the refusal moves it.
  page->saveButton()->setEnabled(true);
  page->saveButton()->setFocus(Qt::TabFocusReason);
  page->save();
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(page) != nullptr; }));
  flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), page->nameField());
}

TEST_F(PricePagesTest, DeletingAsksFirstAndOnlyTheConfirmButtonDeletes) {
  router->push("/catalog/prices/L1");
  auto* page = openEditor("L1");
  // Drops the requests from loading, so an empty list below means that nothing was sent since the
  // delete button was pressed.
  api->calls.clear();
  page->deleteButton()->click();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("ConfirmDeletePriceList") != nullptr; }));
  auto* dialog = overlay<ModalOverlay>("ConfirmDeletePriceList");
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("DialogTitle"))->text(), "Eliminar \"Aeropuerto\"");
  auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("ConfirmDeletePriceListYes"));
  ASSERT_NE(yes, nullptr);
  // Sent straight to the confirm button, so a stray Enter is tried in its worst case, with the key
  // arriving at the button that deletes.
  QTest::keyClick(yes, Qt::Key_Return);
  flushEvents();
  EXPECT_TRUE(api->calls.isEmpty()) << "Enter must not delete";
  button(dialog->content(), "Cancelar")->click();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("ConfirmDeletePriceList") == nullptr; }));
  EXPECT_TRUE(api->calls.isEmpty());

  page->deleteButton()->click();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("ConfirmDeletePriceList") != nullptr; }));
  // Space is how a focused button is pressed from the keyboard, so it does delete: Enter is
  // refused without leaving keyboard users with no way to confirm.
  QTest::keyClick(overlay<ModalOverlay>("ConfirmDeletePriceList")->findChild<QPushButton*>("ConfirmDeletePriceListYes"),
                  Qt::Key_Space);
  // The editor leaves for the overview once its list is gone, and the request is checked after
  // that.
  ASSERT_TRUE(waitUntil([&] { return router->location() == "/catalog/prices"; }));
  EXPECT_TRUE(api->calls.contains("delete L1"));
}

TEST_F(PricePagesTest, OverviewCardsAndReloadAfterTheEditor) {
  auto* page = new PriceListsPage(scope, *router);
  host(page, 1280);
  ASSERT_TRUE(waitUntil([&] {
    // Three rows: the general price card and one card per list.
    return page->body()->shown() == ListStateView::Shown::loaded && page->content()->builtRows() == 3;
  }));
  QStringList titles;
  QStringList storesLines;
  for (auto* l : page->content()->findChildren<QLabel*>(QStringLiteral("CardTitle"))) titles << l->text();
  for (auto* l : page->content()->findChildren<QLabel*>(QStringLiteral("CardStores"))) storesLines << l->text();
  EXPECT_EQ(titles, (QStringList{"Precio general", "Aeropuerto", "Mayorista"}));
  // The general card names the stores that use no list, here just Centro. The id "gone" in
  // Mayorista has no store behind it and is shown as "Sucursal eliminada" instead of being dropped
  // or shown raw.
  EXPECT_EQ(storesLines, (QStringList{"Centro", "Aeropuerto T1", "Bodega Sur, Sucursal eliminada"}));
  // Counted before opening the editor, so the check after pop() asks for exactly one more fetch,
  // whatever the page needed to load at first.
  const int lists = static_cast<int>(api->calls.count("list"));
  page->open("L1");
  EXPECT_EQ(router->location(), "/catalog/prices/L1");
  router->pop();
  ASSERT_TRUE(waitUntil([&] { return api->calls.count("list") == lists + 1; }));
}

// An organisation with thousands of lists: the general card and a page of list cards,
// "Cargar más" for the next page, and the lists fetched again after the editor keep the
// cards shown.
TEST_F(PricePagesTest, ThousandsOfListsShowAPageOfCardsAndAReloadKeepsThePagesShown) {
  // Copies of L1 under new ids, zero-padded to four digits (M0000 to M2999) so that text order and
  // number order agree.
  for (int i = 0; i < 3000; ++i) {
    PriceListEntity list = api->lists.value("L1");
    list.id = QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
    list.name = QStringLiteral("Lista %1").arg(i);
    api->lists.insert(list.id, list);
  }
  auto* page = new PriceListsPage(scope, *router);
  host(page, 1280);
  const auto cards = [&] { return page->content()->findChildren<QFrame*>(QStringLiteral("PriceListCard")).size(); };
  ASSERT_TRUE(waitUntil([&] { return page->content()->builtRows() == PagedRowList::kPageSize; }));
  EXPECT_EQ(cards(), PagedRowList::kPageSize - 1) << "the general card is the page's first row";
  // 3000 added lists, the two from SetUp and the general card make 3003 rows, known in full
  // although just one page of them is built.
  EXPECT_EQ(page->content()->rowCount(), 3003);
  ASSERT_TRUE(waitUntil([&] { return page->content()->moreButton()->isVisible(); }));
  page->content()->moreButton()->click();
  ASSERT_TRUE(waitUntil([&] { return page->content()->builtRows() == 2 * PagedRowList::kPageSize; }));

  const auto shownCards = page->content()->findChildren<QFrame*>(QStringLiteral("PriceListCard"));
  // A QPointer turns null when its widget is deleted, so these two show when the old cards are
  // really gone. Counting cards wouldn't do, since the number is the same before and after the
  // reload.
  const QPointer<QFrame> first = shownCards.front(), last = shownCards.back();
  page->open("M0000");
  router->pop();
  // The cards are built again in place, from the top, as many as were shown.
  ASSERT_TRUE(waitUntil([&] { return !first && !last; }));
  flushEvents();
  // Two pages of rows less the general card, which has another object name. A reload that fell
  // back to the first page would give half as many.
  EXPECT_EQ(cards(), 2 * PagedRowList::kPageSize - 1);
}

TEST_F(PricePagesTest, ItemViewsShowListPrices) {
  // The second list has no stores, so it charges nobody, yet it is still listed in the note and
  // gets its own tile.
  api->itemPrices = {{"L1", "Aeropuerto", {"st1"}, 239000}, {"L2", "Mayorista", {}, 200000}};
  auto* note = new ListPricesNote(scope, kCoffee);
  auto* tab = new ItemPricesTab(scope, *router, kCoffee, 200000, QString());
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->addWidget(note);
  column->addWidget(tab, 1);
  host(box, 900);
  ASSERT_TRUE(waitUntil([&] { return tab->body()->currentIndex() == 2; }));
  EXPECT_EQ(note->text(),
            "Precio general. Con precio propio: Aeropuerto $2.390 · Mayorista $2.000. Esas listas no cambian con este "
            "precio.");
  ASSERT_EQ(tab->listTiles().size(), 2);
  // 239000 against the general 200000 is +19.5%, shown rounded as +20%.
  EXPECT_EQ(tab->listTiles()[0]->findChild<QLabel*>("TileDiff")->text(), "+20%");
  EXPECT_EQ(tab->listTiles()[1]->findChild<QLabel*>("TileSubtitle")->text(), "Sin sucursales: no se aplica");
}

// A list's name keeps whatever lines the server sent it with: its tile shows it on one
// line, as plain text, cut with an ellipsis to the tile's width.
TEST_F(PricePagesTest, AListNameWithLineBreaksIsOneLineOfItsTile) {
  // 220 lines with tags in them, to catch two mistakes in one name: line breaks that stretch the
  // tile and markup that gets rendered.
  QStringList lines;
  for (int i = 0; i < 220; ++i) lines << QStringLiteral("<b>Mayorista %1</b>").arg(i);
  api->itemPrices = {{"L2", lines.join('\n'), {"st3"}, 200000}};
  auto* tab = new ItemPricesTab(scope, *router, kCoffee, 200000, QString());
  host(tab, 900);
  ASSERT_TRUE(waitUntil([&] { return tab->body()->currentIndex() == 2 && tab->listTiles().size() == 1; }));
  flushEvents();
  auto* title = tab->listTiles()[0]->findChild<QLabel*>("TileTitle");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_FALSE(title->text().contains('\n')) << "one line";
  // The line breaks became spaces and the tags are shown as characters, so the name reads as sent
  // but on one line.
  EXPECT_TRUE(title->text().startsWith("<b>Mayorista 0</b> <b>Mayorista 1</b>")) << title->text().toStdString();
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << "cut to the tile's width";
  // One text line plus a few pixels of slack, so a second line would fail whatever font the
  // platform uses.
  EXPECT_LE(title->height(), title->fontMetrics().lineSpacing() + 8);
  EXPECT_LE(tab->listTiles()[0]->width(), 900);
  // Kept for a look by eye, in MORVIA_TEST_TMP when that is set and in the system's temp folder
  // otherwise.
  EXPECT_TRUE(tab->window()->grab().save(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) +
                                         QStringLiteral("/morvia_item_prices_long_name.png")));
}

// A list of 5,000 prices: the editor builds the rows of the pages shown, not one per
// price. A price typed on the first page, one typed on the third and one still in its
// field when the rows change all stay in the draft across pages and searches, the discard
// guard sees them, and the save sends every one.
TEST_F(PricePagesTest, ALongListShowsPagesOfRowsAndKeepsThePricesTypedOnAnyPage) {
  // Four-digit padding keeps refs in number order as text, which the sorted comparison at the end
  // relies on, and lets a search for one number match a single item.
  const auto refOf = [](int i) { return PriceItemRef::product(QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0'))); };
  PriceListEntity big;
  big.id = "L9";
  big.name = "Grande";
  big.storeIds = {"st2"};
  for (int i = 0; i < 5000; ++i) {
    catalog->items.append({refOf(i), QStringLiteral("Producto %1").arg(i, 4, 10, QLatin1Char('0')), "Abarrotes",
                           100000, 50000, 19, ""});
    // 110000 cents with tax is 110000 / 1.19 = 92437 without, against a general price of 100000.
    big.entries.append({refOf(i), 110000, 92437});
  }
  big.entryCount = 5000;
  api->lists.insert("L9", big);
  auto* page = openEditor("L9");
  auto* panel = page->itemPanel();
  auto* list = panel->rowList();
  // Flushes before counting, so rows already given up but waiting for deletion aren't counted as
  // built.
  const auto rowsBuilt = [&] {
    flushEvents();
    return page->findChildren<PriceListRow*>().size();
  };
  // visibleRows is what the mode and search let through, all 5000 of them, and not the number of
  // widgets. The checks below count those.
  ASSERT_EQ(panel->visibleRows().size(), 5000);
  // Rows may be built in steps. This finishes the current page at once, so the exact counts don't
  // depend on timing.
  list->finishBuilding();
  EXPECT_EQ(list->shownRows(), PagedRowList::kPageSize);
  EXPECT_EQ(rowsBuilt(), PagedRowList::kPageSize);
  // Counted apart from the rows, so price fields made ahead for rows not yet shown would be
  // noticed.
  EXPECT_EQ(page->findChildren<ClpPriceField*>().size(), PagedRowList::kPageSize);

  // Page 1, then "Cargar más" twice (the button takes the keyboard, so a typed price
  // commits as it goes), page 3.
  typePrice(panel->rowFor(refOf(3)), "1500");
  for (int pages = 2; pages <= 3; ++pages) {
    ASSERT_TRUE(waitUntil([&] { return list->moreButton()->isVisible(); }));
    QTest::mouseClick(list->moreButton(), Qt::LeftButton);
    list->finishBuilding();
    EXPECT_EQ(list->builtRows(), pages * PagedRowList::kPageSize);
  }
  // More pages add to those shown instead of replacing them, so the row edited on the first page
  // is still there to be read below.
  EXPECT_EQ(rowsBuilt(), 3 * PagedRowList::kPageSize) << "the pages shown, never the whole list";
  ASSERT_NE(panel->rowFor(refOf(120)), nullptr);
  typePrice(panel->rowFor(refOf(120)), "2500");
  EXPECT_TRUE(page->window()->grab().save(
      qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/morvia_price_list_editor_pages.png")));
  EXPECT_EQ(panel->rowFor(refOf(3))->priceField()->lineEdit()->text(), "1.500");

  // A search finds an item beyond the pages shown, and one with its typed price.
  QTest::keyClicks(panel->searchField(), "producto 4999");
  clock->advance(PriceListItemPanel::kSearchDebounceMs);
  flushEvents();
  ASSERT_EQ(panel->visibleRows().size(), 1);
  ASSERT_NE(panel->rowFor(refOf(4999)), nullptr);
  panel->searchField()->clearSearch();
  QTest::keyClicks(panel->searchField(), "0120");
  clock->advance(PriceListItemPanel::kSearchDebounceMs);
  flushEvents();
  ASSERT_EQ(panel->visibleRows().size(), 1);
  // This row was built again for the search, so its 2.500 can come only from the draft, as does
  // the unsaved mark in its subtitle.
  EXPECT_EQ(panel->rowFor(refOf(120))->priceField()->lineEdit()->text(), "2.500");
  EXPECT_TRUE(panel->rowFor(refOf(120))->subtitleText().endsWith(" · sin guardar"));

  // Back to the whole list, at its first page: the price typed there is still shown.
  panel->searchField()->clearSearch();
  clock->advance(PriceListItemPanel::kSearchDebounceMs);
  flushEvents();
  ASSERT_EQ(panel->visibleRows().size(), 5000);
  // Clearing the search starts again at one page instead of building the three shown before.
  EXPECT_EQ(list->shownRows(), PagedRowList::kPageSize);
  EXPECT_EQ(panel->rowFor(refOf(3))->priceField()->lineEdit()->text(), "1.500");
  // At most a page, not exactly one, since finishBuilding() isn't called here and rows may still
  // be on their way.
  EXPECT_LE(rowsBuilt(), PagedRowList::kPageSize);

  // A price still in its field when its row goes (the catalogue chosen by the mode's
  // pill, which leaves the keyboard where it is) joins the draft first.
  auto* edit = panel->rowFor(refOf(7))->priceField()->lineEdit();
  edit->setFocus();
  flushEvents();
  edit->selectAll();
  QTest::keyClicks(edit, "1990");
  EXPECT_TRUE(pageHasUnsavedChanges(page));
  // Called directly so that no click or Tab takes the focus first. The panel has to collect the
  // pending 1990 before it replaces its rows. The edit pointer belongs to one of those rows, so it
  // isn't used after this.
  panel->setMode(PriceListItemPanel::Mode::all);
  EXPECT_EQ(page->notifier().state().value().draft.editOf(refOf(7)), 1990);
  panel->setMode(PriceListItemPanel::Mode::own);
  flushEvents();

  page->save();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("ConfirmSavePriceList") != nullptr; }));
  button(overlay<ModalOverlay>("ConfirmSavePriceList")->content(), "Guardar")->click();
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(page) && SnackBar::current(page)->text() == "Lista guardada."; }));
  QList<std::pair<PriceItemRef, int64_t>> sent = api->lastPrices;
  // The order of the prices sent is no promise, so they are sorted before comparing.
  std::sort(sent.begin(), sent.end());
  // Just the three edited prices go out, not the 5000 of the list, and in cents: 1500 pesos
  // becomes 150000.
  EXPECT_EQ(sent, (QList<std::pair<PriceItemRef, int64_t>>{{refOf(3), 150000}, {refOf(7), 199000}, {refOf(120), 250000}}));
}

TEST_F(PricePagesTest, BulkAdjustmentOfTheVisibleSelection) {
  auto* page = openEditor("L1");
  auto* panel = page->itemPanel();
  panel->setMode(PriceListItemPanel::Mode::all);
  ASSERT_TRUE(waitUntil([&] { return panel->visibleRows().size() == 3; }));
  panel->selectAll(true);
  panel->bulkAdjust();
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("BulkAdjustDialog") != nullptr; }));
  auto* dialog = overlay<ModalOverlay>("BulkAdjustDialog");
  EXPECT_EQ(dialog->findChild<QLabel*>("DialogTitle")->text(), "Ajustar 3 precios");
  auto* apply = dialog->findChild<QPushButton*>("ApplyButton");
  auto* percent = dialog->findChild<QLineEdit*>("PercentField");
  // An empty percentage and 0 both keep the button disabled, as neither would change a price.
  EXPECT_FALSE(apply->isEnabled());
  percent->setText("0");
  EXPECT_FALSE(apply->isEnabled());
  percent->setText("10");
  EXPECT_TRUE(apply->isEnabled());
  // The example is rounded to tens like the real result: 1990 × 1.10 = 2189 gives 2190, and 1990 ×
  // 0.90 = 1791 gives 1790.
  EXPECT_EQ(dialog->findChild<QLabel*>("AdjustExample")->text(), "Ejemplo: $1.990 → $2.190");
  dialog->findChild<QPushButton*>("DirectionDown")->click();
  EXPECT_EQ(dialog->findChild<QLabel*>("AdjustExample")->text(), "Ejemplo: $1.990 → $1.790");
  // Works from the list's own prices instead of the general ones. Coffee tells the two apart: 2390
  // × 0.90 = 2151, rounded to 2150, where the general 2000 would give 1800.
  dialog->findChild<QRadioButton*>("BaseCurrent")->setChecked(true);
  apply->click();
  // The panel clears the selection when the adjustment is done, which makes it the sign to wait
  // for before reading the draft.
  ASSERT_TRUE(waitUntil([&] { return panel->selection().isEmpty(); }));
  const auto& draft = page->notifier().state().value().draft;
  EXPECT_EQ(draft.currentPesos(kCoffee), 2150);  // from its own 2.390, rounded to tens
  EXPECT_EQ(draft.currentPesos(kBread), 1350);   // no own price: from the general 1.500
  // 4500 × 0.90 = 4050, from its own price. The general 5000 would give 4500.
  EXPECT_EQ(draft.currentPesos(kWash), 4050);
}

TEST_F(PricePagesTest, StorePickerMarksStoresOfOtherLists) {
  // Arguments after the parent: the list being edited, the names of the other lists by id, the
  // stores already chosen and the stores on offer. The result is a future that finishes when the
  // dialog closes.
  auto picked = showStorePicker(host(new QWidget, 900), QString("L1"), {{"L2", "Mayorista"}}, {"st1", "gone"}, stores);
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("StorePickerDialog") != nullptr; }));
  auto* dialog = overlay<ModalOverlay>("StorePickerDialog");
  // Builds the remaining ticks now, so the searches for children below see them.
  dialog->findChild<TickList*>()->list()->finishBuilding();
  QStringList subtitles;
  for (auto* l : dialog->findChildren<QLabel*>("StoreOptionSubtitle")) subtitles << l->text();
  EXPECT_EQ(subtitles, QStringList{"Usa \"Mayorista\""});  // the store of this list has none
  for (auto* box : dialog->findChildren<QCheckBox*>("StoreOption"))
    if (box->property("tickId") == "st3") box->setChecked(true);
  // The subtitle changes with the tick, from saying which list the store uses to warning that it
  // will stop using it.
  EXPECT_EQ(dialog->findChild<QLabel*>("StoreOptionSubtitle")->text(), "Deja de usar \"Mayorista\"");
  button(dialog->content(), "Listo")->click();
  ASSERT_TRUE(waitUntil([&] { return picked.isFinished(); }));
  // Ids chosen before come first and in their order, with new ones after them. "gone" has no tick
  // in the dialog and still comes back, so opening the picker can't silently drop it.
  EXPECT_EQ(picked.result(), (QStringList{"st1", "gone", "st3"}));
}

// "+ Sucursal" over 100,000 stores builds a page of ticks (a check box per store froze
// the program past 2.5 GB) and finds a store far down the list by its name; ticks are
// kept by store whatever the search shows; a store name of a megabyte is one cut line
// beside its box (each box was 4,110 px tall, its tick out of sight).
TEST_F(PricePagesTest, TheStorePickerOverAHundredThousandStoresSearchesAndKeepsTicks) {
  QList<StoreEntity> many;
  many.reserve(100000);
  for (int i = 0; i < 100000; ++i)
    many.append(StoreEntity{QStringLiteral("s%1").arg(i), QStringLiteral("Sucursal %1").arg(i), "", "", "", ""});
  QString huge;
  while (huge.size() < 1024 * 1024) huge += QStringLiteral("<b>Sucursal</b> del\nPuerto ");
  // Put on the first store so that its row is on the first page and gets built and measured.
  many[0].name = huge;
  auto picked = showStorePicker(host(new QWidget, 900), QString("L1"), {}, {"s5"}, many);
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("StorePickerDialog") != nullptr; }));
  auto* dialog = overlay<ModalOverlay>("StorePickerDialog");
  auto* ticks = dialog->findChild<TickList*>();
  ASSERT_NE(ticks, nullptr);
  ticks->list()->finishBuilding();
  flushEvents();
  // Looked up afresh on each call, because a search replaces the check boxes and an older list
  // could point at deleted ones.
  const auto boxes = [&] { return dialog->findChildren<QCheckBox*>("StoreOption"); };
  EXPECT_LE(boxes().size(), PagedRowList::kPageSize);
  ASSERT_FALSE(boxes().isEmpty());
  EXPECT_LE(boxes().first()->parentWidget()->height(), 80) << "the megabyte name's row";
  // The dialog must still fit the 900 px window: a name that set its label's minimum width would
  // push the content far past it.
  EXPECT_LE(dialog->content()->minimumSizeHint().width(), 900);

  QTest::keyClicks(ticks->searchField(), "99999");
  flushEvents();
  ticks->list()->finishBuilding();
  // Among the numbers 0 to 99999 only one name contains "99999". No clock is advanced here: this
  // search takes effect once events are flushed.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes().first()->property("tickId").toString(), "s99999");
  boxes().first()->setChecked(true);
  ticks->searchField()->clearSearch();
  flushEvents();
  ticks->list()->finishBuilding();
  // On the first page just s5 is ticked. s99999 isn't built there, so its tick has to be
  // remembered apart from the boxes, which the final result confirms.
  for (QCheckBox* box : boxes())
    EXPECT_EQ(box->isChecked(), box->property("tickId").toString() == "s5") << box->property("tickId").toString().toStdString();
  button(dialog->content(), "Listo")->click();
  ASSERT_TRUE(waitUntil([&] { return picked.isFinished(); }));
  EXPECT_EQ(picked.result(), (QStringList{"s5", "s99999"}));
}

// The save question names the list on the kit's one cut line: a name with a line break
// in every few words made the title 4,536 px tall and put "Guardar" out of reach.
TEST_F(PricePagesTest, TheSaveQuestionNamesALongListOnOneLine) {
  QString name;
  while (name.size() < 200000) name += QStringLiteral("Lista <b>mayorista</b>\n");
  // The name and the lines are passed in directly, so the dialog is tested without an editor. 1024
  // × 700 is the small window it has to fit.
  auto asked = confirmSavePriceList(host(new QWidget, 1024, 700), name, {{QStringLiteral("Cambia 1 precio")}});
  ASSERT_TRUE(waitUntil([&] { return overlay<ModalOverlay>("ConfirmSavePriceList") != nullptr; }));
  auto* dialog = overlay<ModalOverlay>("ConfirmSavePriceList");
  flushEvents();
  auto* title = dialog->findChild<QLabel*>(QStringLiteral("DialogTitle"));
  EXPECT_FALSE(title->text().contains(QLatin1Char('\n')));
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  // Twice the line spacing leaves room for margins yet stays far below what a wrapped title would
  // need.
  EXPECT_LE(title->height(), 2 * title->fontMetrics().lineSpacing());
  // The content's minimum height is what would push the buttons below the window's edge, so it is
  // held to the window's 700 px.
  EXPECT_LE(dialog->content()->minimumSizeHint().height(), 700);
  button(dialog->content(), "Guardar")->click();
  ASSERT_TRUE(waitUntil([&] { return asked.isFinished(); }));
  // "Guardar" finishes the future with true, the answer on which a caller goes ahead with the
  // save.
  EXPECT_TRUE(asked.result());
}

// Pictures of the overview in the module frame and of the editor, for a look by eye.
TEST_F(PricePagesTest, Screenshots) {
  // Pictures aren't compared with anything: the test fails only if one can't be written. Two
  // themes, two sizes and four views give 16 files, named by view, size and theme.
  const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/price-list-screens");
  QDir().mkpath(folder);
  for (const bool dark : {false, true}) {
    // Applied before the pages are created, so they are built with the theme they are pictured in.
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      const QString suffix = QStringLiteral("-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      auto* overview = new ModuleShell(scope, *router, QStringLiteral("Productos"), moduleSections(QStringLiteral("catalog")),
                                       QStringLiteral("/catalog/prices"), new PriceListsPage(scope, *router));
      QWidget* window = host(overview, size.width(), size.height());
      // The result of the wait is ignored here and below, so a slow load yields a picture of an
      // unfinished page, not a failure.
      waitUntil([&] { return overview->findChild<PriceListsPage*>()->body()->shown() == ListStateView::Shown::loaded; });
      flushEvents();
      EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/prices") + suffix));

      auto* editor = new PriceListEditorPage(scope, *router, QStringLiteral("L1"));
      QWidget* editorWindow = host(editor, size.width(), size.height());
      waitUntil([&] { return !editor->notifier().state().isLoading(); });
      // An unsaved price and a selection put the editor in its busiest state, with the save
      // counter and the selection tools showing.
      typePrice(editor->itemPanel()->rowFor(kCoffee), "2500");
      editor->itemPanel()->selectAll(true);
      flushEvents();
      EXPECT_TRUE(editorWindow->grab().save(folder + QStringLiteral("/editor") + suffix));
      // Cleared so that the catalogue picture shows the rows without a selection.
      editor->itemPanel()->selectAll(false);
      editor->itemPanel()->setMode(PriceListItemPanel::Mode::all);
      waitUntil([&] { return editor->itemPanel()->visibleRows().size() == 3; });
      flushEvents();
      EXPECT_TRUE(editorWindow->grab().save(folder + QStringLiteral("/editor-catalogue") + suffix));
      editor->deleteButton()->click();
      waitUntil([&] { return overlay<ModalOverlay>("ConfirmDeletePriceList") != nullptr; });
      flushEvents();
      // The other pictures use a plain grab(). This one goes through grabWithOverlays because the
      // open dialog has to be in it.
      EXPECT_TRUE(grabWithOverlays(editorWindow).save(folder + QStringLiteral("/editor-delete") + suffix));
      // The dialog is dismissed before its window is cleared, in the same order as TearDown, so
      // the next size starts with no overlay open.
      for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
      flushEvents();
      windows.clear();
      flushEvents();
    }
  }
}

}  // namespace
}  // namespace morvia::test
