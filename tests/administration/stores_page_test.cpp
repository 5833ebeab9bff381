// The stores tab as real widgets against the gRPC test server: the cards with their
// address and locations lines, the form's writes (trimmed, appended, replaced,
// removed), the shared store list fetched again after each write and by the next
// screen after a failed fetch, a refused write, and the terminal's own store that
// cannot be deleted.
#include "administration_fixture.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/overlays.h"
#include "features/administration/presentation/pages/stores_page.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/org_stores_provider.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "features/users/presentation/pages/user_pages.h"
#include "proto/stock.pb.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using namespace test_routes;

const std::string kListLocations = "/stock.StockService/ListLocations";
const std::string kCreateStore = "/store.StoreService/CreateStore";
const std::string kUpdateStore = "/store.StoreService/UpdateStore";
const std::string kDeleteStore = "/store.StoreService/DeleteStore";

class StoresPageTest : public AdministrationFixture {
 protected:
  void SetUp() override {
    AdministrationFixture::SetUp();
    serveOrganisation();
    // "Centro" has one location, the unnamed store none.
    server.onUnary<stock::ListLocationsRequest, stock::ListLocationsResponse>(
        kListLocations, [](const stock::ListLocationsRequest& request, const ReceivedCall&) {
          stock::ListLocationsResponse answer;
          if (request.store_id() == "st-1") {
            auto* l = answer.add_locations();
            l->set_id("loc-1");
            l->set_store_id("st-1");
            l->set_name("Bodega");
            l->set_active(true);
          }
          return answer;
        });
    server.onUnary<store::CreateStoreRequest, store::StoreResponse>(
        kCreateStore, [](const store::CreateStoreRequest& request, const ReceivedCall&) {
          store::StoreResponse answer;
          answer.mutable_store()->set_id("st-3");
          answer.mutable_store()->set_name(request.name());
          answer.mutable_store()->set_city(request.city());
          return answer;
        });
    server.onUnary<store::UpdateStoreRequest, store::StoreResponse>(
        kUpdateStore, [](const store::UpdateStoreRequest& request, const ReceivedCall&) {
          store::StoreResponse answer;
          answer.mutable_store()->set_id(request.id());
          answer.mutable_store()->set_name(request.name());
          answer.mutable_store()->set_address(request.address());
          answer.mutable_store()->set_commune(request.commune());
          answer.mutable_store()->set_city(request.city());
          answer.mutable_store()->set_price_list_id("pl-1");
          return answer;
        });
    server.reply(kDeleteStore, store::DeleteStoreResponse());
  }

  StoresPage* openPage() {
    auto* page = new StoresPage(scope, *router);
    host(page, 1440, 900);
    EXPECT_TRUE(waitUntil([&] { return page->notifier()->loaded() != nullptr; }));
    flushEvents();
    return page;
  }
  static QStringList names(StoresPage* page) {
    QStringList out;
    for (QFrame* card : page->cards()) out << card->findChild<QLabel*>(QStringLiteral("StoreName"))->text();
    return out;
  }
  static StoreFormPage* openForm() {
    flushEvents();
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if (auto* form = overlay->findChild<StoreFormPage*>()) return form;
    return nullptr;
  }
  static bool confirmDelete() {
    flushEvents();
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if (auto* button = overlay->findChild<QPushButton*>(QStringLiteral("DeleteStoreConfirm"))) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
      }
    return false;
  }
  static void settle(StoresPage* page) {
    EXPECT_TRUE(waitUntil([&] { return !page->notifier()->loaded()->isSaving; }));
    flushEvents();
  }
  size_t storeListFetches() const { return server.callsTo(kStores).size(); }
};

TEST_F(StoresPageTest, CardsShowTheAddressAndTheActiveLocationsOfEachStore) {
  StoresPage* page = openPage();
  ASSERT_EQ(page->cards().size(), 2);
  QFrame* centre = page->cards()[0];
  EXPECT_EQ(centre->findChild<QLabel*>(QStringLiteral("StoreAddress"))->text(), "Av. Matta 120 · Santiago, Santiago");
  EXPECT_EQ(page->cards()[1]->findChild<QLabel*>(QStringLiteral("StoreAddress")), nullptr) << "no address, no line";
  auto lineOf = [](QFrame* card) { return card->findChild<QWidget*>(QStringLiteral("StoreLocationsLine")); };
  // Each card reads its own locations: wait until neither says it is still reading.
  auto read = [&](QFrame* card) {
    return !lineOf(card)->findChildren<QLabel*>().last()->text().endsWith(QStringLiteral("…"));
  };
  ASSERT_TRUE(waitUntil([&] { return read(centre) && read(page->cards()[1]); }));
  flushEvents();
  EXPECT_EQ(lineOf(centre)->findChildren<QLabel*>().last()->text(), "1 ubicación · Bodega");
  EXPECT_EQ(lineOf(page->cards()[1])->findChildren<QLabel*>().last()->text(),
            "Sin ubicaciones · no puede recibir mercadería");
  page->grab().save(screenshotFolder() + QStringLiteral("/stores-1440.png"));
}

TEST_F(StoresPageTest, EachWriteUpdatesTheListAndFetchesTheSharedStoreListAgain) {
  StoresPage* page = openPage();
  auto shared = scope.read(orgStoresProvider);
  ASSERT_TRUE(waitUntil([&] { return shared->state().hasValue() && !shared->state().isLoading(); }));
  size_t fetches = storeListFetches();

  // A new store: trimmed texts, appended at the end.
  page->openForm(std::nullopt);
  StoreFormPage* form = openForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->deleteButton(), nullptr);
  type(form->field(StoreFormPage::name).edit, QStringLiteral("  Sucursal Norte "));
  type(form->field(StoreFormPage::city).edit, QStringLiteral(" Temuco"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  settle(page);
  const auto created = server.callsTo(kCreateStore).back().request<store::CreateStoreRequest>();
  EXPECT_EQ(created.name(), "Sucursal Norte");
  EXPECT_EQ(created.city(), "Temuco");
  EXPECT_EQ(created.address(), "");
  EXPECT_EQ(names(page), (QStringList{"Centro", "", "Sucursal Norte"}));
  EXPECT_EQ(openForm(), nullptr) << "the dialog closed";
  ASSERT_TRUE(waitUntil([&] { return storeListFetches() > fetches; })) << "the shared list is fetched again";
  fetches = storeListFetches();

  // A changed store keeps its place and its price list.
  page->openForm(page->notifier()->loaded()->stores[0]);
  form = openForm();
  ASSERT_NE(form, nullptr);
  type(form->field(StoreFormPage::name).edit, QStringLiteral("Centro Histórico"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  settle(page);
  EXPECT_EQ(server.callsTo(kUpdateStore).back().request<store::UpdateStoreRequest>().id(), "st-1");
  EXPECT_EQ(names(page), (QStringList{"Centro Histórico", "", "Sucursal Norte"}));
  ASSERT_TRUE(waitUntil([&] { return storeListFetches() > fetches; }));
  fetches = storeListFetches();

  // A refused delete keeps the card and says why; the next one removes it.
  server.fail(kDeleteStore, grpc::StatusCode::FAILED_PRECONDITION, "La sucursal tiene stock");
  page->openForm(page->notifier()->loaded()->stores[2]);
  form = openForm();
  ASSERT_NE(form, nullptr);
  QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
  ASSERT_TRUE(confirmDelete());
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  settle(page);
  EXPECT_EQ(snackText(), "La sucursal tiene stock");
  EXPECT_EQ(names(page).size(), 3);
  ASSERT_NE(openForm(), nullptr) << "the form stays open after a refusal";
  EXPECT_FALSE(form->isBusy());
  EXPECT_EQ(storeListFetches(), fetches) << "nothing changed, nothing fetched";

  server.reply(kDeleteStore, store::DeleteStoreResponse());
  QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
  ASSERT_TRUE(confirmDelete());
  ASSERT_TRUE(waitUntil([&] { return page->notifier()->loaded()->stores.size() == 2; }));
  settle(page);
  EXPECT_EQ(server.callsTo(kDeleteStore).back().request<store::DeleteStoreRequest>().id(), "st-3");
  EXPECT_EQ(names(page), (QStringList{"Centro Histórico", ""}));
  ASSERT_TRUE(waitUntil([&] { return storeListFetches() > fetches; }));
}

// A store picker (the user form's store choices) that finds the shared list failed
// fetches it again, rather than showing the failure for the rest of the process; a
// picker that finds the list in hand fetches nothing.
TEST_F(StoresPageTest, AFailedStoreListIsFetchedAgainByTheNextPickerThatShowsIt) {
  server.fail(kStores, grpc::StatusCode::UNAVAILABLE, "sin red");
  auto shared = scope.read(orgStoresProvider);
  ASSERT_TRUE(waitUntil([&] { return shared->state().hasError(); }));
  auto choicesOf = [](QWidget* form) { return form->findChildren<QCheckBox*>(QStringLiteral("StoreChoice")).size(); };

  serveOrganisation();
  const size_t fetches = storeListFetches();
  auto* first = new UserFormPage(scope, std::nullopt, [](bool) {});
  host(first, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return choicesOf(first) == 2; })) << "the picker offers the stores";
  EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("StoresError")), nullptr);
  EXPECT_EQ(storeListFetches(), fetches + 1);

  auto* second = new UserFormPage(scope, std::nullopt, [](bool) {});
  host(second, 1024, 700);
  flushEvents();
  EXPECT_EQ(choicesOf(second), 2);
  EXPECT_EQ(storeListFetches(), fetches + 1) << "a list in hand is not fetched again";
}

TEST_F(StoresPageTest, TheTerminalsOwnStoreCannotBeDeletedAndABlankNameIsRequired) {
  exec("INSERT INTO device_info_local (id, store_id, name, cert_fingerprint, created_at) "
       "VALUES ('d-1','st-1','Caja','fp','t')");
  scope.read(deviceInfoProvider)->reload();
  StoresPage* page = openPage();
  ASSERT_TRUE(waitUntil([&] { return scope.read(deviceInfoProvider)->record().has_value(); }));
  page->openForm(page->notifier()->loaded()->stores[0]);
  StoreFormPage* form = openForm();
  ASSERT_NE(form, nullptr);
  QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
  flushEvents();
  ASSERT_NE(SnackBar::current(form), nullptr) << "told inside the form";
  EXPECT_EQ(SnackBar::current(form)->text(), "No se puede eliminar la sucursal de este terminal.");
  EXPECT_TRUE(server.callsTo(kDeleteStore).empty());

  type(form->field(StoreFormPage::name).edit, QStringLiteral("   "));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(form->field(StoreFormPage::name).error->text(), "Campo requerido");
  EXPECT_TRUE(server.callsTo(kUpdateStore).empty());
}

// Configuración → Sucursales → a store → "Agregar ubicación", a name and Return: the
// editor goes with the field that had the keyboard, and the keyboard lands in the store's
// form, never on "Eliminar sucursal" at its top nor on its close button.
TEST_F(StoresPageTest, AfterSavingALocationTheKeyboardIsNotOnADestructiveButton) {
  ButtonKeys::install();  // as the program runs: the focus rules come with it
  stock::LocationResponse created;
  created.mutable_location()->set_id("loc-2");
  created.mutable_location()->set_store_id("st-1");
  created.mutable_location()->set_name("Vitrina");
  created.mutable_location()->set_active(true);
  server.reply("/stock.StockService/CreateLocation", created);
  StoresPage* page = openPage();
  QApplication::setActiveWindow(page->window());
  ASSERT_FALSE(page->cards().isEmpty());
  QFrame* card = page->cards()[0];
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  StoreFormPage* form = openForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->deleteButton()) << "the store's form has its destructive button";
  auto* add = form->findChild<QPushButton*>(QStringLiteral("AddLocationButton"));
  ASSERT_TRUE(add);
  ASSERT_TRUE(waitUntil([&] { return !form->findChildren<QWidget*>(QStringLiteral("LocationRow")).isEmpty(); }));
  QTest::mouseClick(add, Qt::LeftButton);
  QLineEdit* name = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    name = form->findChild<QLineEdit*>(QStringLiteral("LocationNameField"));
    return name && name->hasFocus();
  }));
  QTest::keyClicks(name, QStringLiteral("Vitrina"));
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !server.callsTo("/stock.StockService/CreateLocation").empty(); }));
  ASSERT_TRUE(waitUntil([&] { return form->findChild<QLineEdit*>(QStringLiteral("LocationNameField")) == nullptr; }));
  // Qt passes the keyboard on from the editor that goes, and the focus rules send it
  // home a turn later when Qt put it on the store's delete: what is read is where it
  // settles.
  QWidget* focused = nullptr;
  waitUntil([&] {
    focused = QApplication::focusWidget();
    return focused && !isDestructiveButton(focused) && !isDismissButton(focused);
  });
  ASSERT_TRUE(focused) << "the keyboard went nowhere";
  EXPECT_EQ(focused->window(), form->window()) << "the keyboard left the store's form";
  EXPECT_FALSE(isDestructiveButton(focused)) << focused->objectName().toStdString();
  EXPECT_FALSE(isDismissButton(focused)) << focused->objectName().toStdString();
}

// The location editor's "Agregar" with no name says so under the field and keeps the
// keyboard there (what is typed next goes into the name); its Escape closes the editor
// alone, asking nothing while nothing is typed, and asking once a name is.
TEST_F(StoresPageTest, AnEmptyLocationIsRefusedUnderItsFieldAndEscapeClosesTheEditorAlone) {
  ButtonKeys::install();
  StoresPage* page = openPage();
  QApplication::setActiveWindow(page->window());
  ASSERT_FALSE(page->cards().isEmpty());
  QFrame* card = page->cards()[0];
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  StoreFormPage* form = openForm();
  ASSERT_NE(form, nullptr);
  auto* add = form->findChild<QPushButton*>(QStringLiteral("AddLocationButton"));
  ASSERT_TRUE(add);
  ASSERT_TRUE(waitUntil([&] { return add->isEnabled(); }));
  const auto openEditor = [&] {
    QTest::mouseClick(add, Qt::LeftButton);
    QLineEdit* name = nullptr;
    waitUntil([&] {
      name = form->findChild<QLineEdit*>(QStringLiteral("LocationNameField"));
      return name && name->hasFocus();
    });
    return name;
  };
  QLineEdit* name = openEditor();
  ASSERT_TRUE(name);
  auto* save = form->findChild<QPushButton*>(QStringLiteral("LocationSave"));
  ASSERT_TRUE(save);
  QTest::mouseClick(save, Qt::LeftButton);
  flushEvents();
  auto* refusal = form->findChild<QLabel*>(QStringLiteral("LocationNameError"));
  ASSERT_TRUE(refusal && refusal->isVisible()) << "an empty location is refused in silence";
  EXPECT_FALSE(refusal->text().isEmpty());
  EXPECT_TRUE(server.callsTo("/stock.StockService/CreateLocation").empty());
  QLineEdit* typedInto = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    typedInto = form->findChild<QLineEdit*>(QStringLiteral("LocationNameField"));
    return typedInto && typedInto->hasFocus();
  })) << "after the refusal the keyboard is not in the name";
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Vitrina"));
  EXPECT_EQ(typedInto->text(), QStringLiteral("Vitrina"));
  EXPECT_FALSE(refusal->isVisible()) << "the refusal stays once a name is typed";

  // Escape with a name typed asks; "Cancelar" keeps the editor and the store's form.
  QTest::keyClick(typedInto, Qt::Key_Escape);
  flushEvents();
  ModalOverlay* question = nullptr;
  for (ModalOverlay* o : ModalOverlay::openOverlays())
    if (o->objectName() == QLatin1String("DiscardChangesConfirm")) question = o;
  ASSERT_TRUE(question) << "Escape dropped the typed location without asking";
  question->dismiss();
  flushEvents();
  ASSERT_EQ(form->findChild<QLineEdit*>(QStringLiteral("LocationNameField")), typedInto);
  // Cancel the editor, open it again and leave it at once: no question, and only the
  // editor goes.
  QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("LocationCancel")), Qt::LeftButton);
  flushEvents();
  name = openEditor();
  ASSERT_TRUE(name);
  QTest::keyClick(name, Qt::Key_Escape);
  flushEvents();
  for (ModalOverlay* o : ModalOverlay::openOverlays())
    EXPECT_NE(o->objectName(), QStringLiteral("DiscardChangesConfirm")) << "Escape with nothing typed asked";
  EXPECT_EQ(openForm(), form) << "Escape in the editor closed the store's form";
  EXPECT_TRUE(waitUntil([&] { return form->findChild<QLineEdit*>(QStringLiteral("LocationNameField")) == nullptr; }));
}

// A store's form opens as tall as it needs when the window has room: at 1440x900 the
// store without locations shows "Agregar ubicación" whole, not cut by the form's scroll.
TEST_F(StoresPageTest, TheStoreFormShowsItsLastButtonWholeWhenTheWindowHasRoom) {
  StoresPage* page = openPage();
  ASSERT_EQ(page->notifier()->loaded()->stores.size(), 2u);
  page->openForm(page->notifier()->loaded()->stores[1]);
  StoreFormPage* form = openForm();
  ASSERT_NE(form, nullptr);
  auto* add = form->findChild<QPushButton*>(QStringLiteral("AddLocationButton"));
  ASSERT_TRUE(add);
  ASSERT_TRUE(waitUntil([&] { return add->isVisible(); }));
  flushEvents();
  QScrollArea* scroll = nullptr;
  for (QWidget* w = add->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
  ASSERT_TRUE(scroll);
  const QRect shown(add->mapTo(scroll->viewport(), QPoint(0, 0)), add->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
      << "the button at " << shown.y() << ".." << shown.bottom() << " in a view " << scroll->viewport()->height() << " high";
  // The form shows the dialog's colour, not the window's (a darker box in the dark theme).
  EXPECT_FALSE(scroll->viewport()->autoFillBackground());
  EXPECT_FALSE(scroll->widget()->autoFillBackground());
}

// Two locations with long names: opened for editing, the first one's editor takes more
// room than the dialog had.
void serveTwoLocations(GrpcTestServer& server) {
  server.onUnary<stock::ListLocationsRequest, stock::ListLocationsResponse>(
      kListLocations, [](const stock::ListLocationsRequest& request, const ReceivedCall&) {
        stock::ListLocationsResponse answer;
        for (const char* id : {"loc-1", "loc-2"}) {
          auto* l = answer.add_locations();
          l->set_id(id);
          l->set_store_id(request.store_id());
          l->set_name("Bodega principal del segundo piso");
          l->set_active(true);
        }
        return answer;
      });
}

// At 1440x900 a store's location opened for editing comes into view with its buttons
// while the dialog is still growing to hold it: once grown, to the window's height (no cap
// of the form's own under it), "Cancelar" and "Guardar" of the editor show whole.
TEST_F(StoresPageTest, ALocationOpenedForEditingShowsWithItsButtonsOnceTheDialogHasGrown) {
  serveTwoLocations(server);
  StoresPage* page = openPage();
  QApplication::setActiveWindow(page->window());
  QFrame* card = page->cards()[0];
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  StoreFormPage* form = openForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(waitUntil([&] { return form->findChildren<QWidget*>(QStringLiteral("LocationRow")).size() == 2; }));
  flushEvents();
  ModalOverlay* dialog = ModalOverlay::openOverlays().last();
  QWidget* row = form->findChildren<QWidget*>(QStringLiteral("LocationRow")).first();
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  flushEvents();

  auto* scroll = form->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  ASSERT_TRUE(form->findChild<QWidget*>(QStringLiteral("LocationEditor")));
  EXPECT_GT(dialog->panel()->height(), 760) << "the dialog stays under what the window has room for";
  for (const char* name : {"LocationCancel", "LocationSave"}) {
    auto* button = form->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_TRUE(button) << name;
    const QRect shown(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << name << " at " << shown.y() << ".." << shown.bottom() << " in a view " << scroll->viewport()->height()
        << " high";
  }
}

// "Guardar" sends what the fields hold then: text typed while the save is on its way is
// not taken (the save closes the dialog, and took it along without asking), and Escape
// closes at once, nothing having been typed.
TEST_F(StoresPageTest, WhileAStoreIsSavingItsFieldsTakeNoTypingAndEscapeClosesAtOnce) {
  server.hold(kUpdateStore);
  StoresPage* page = openPage();
  QApplication::setActiveWindow(page->window());
  QFrame* card = page->cards()[0];
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  StoreFormPage* form = openForm();
  ASSERT_NE(form, nullptr);
  QPointer<ModalOverlay> dialog = ModalOverlay::openOverlays().last();
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  QLineEdit* name = form->field(StoreFormPage::name).edit;
  QTest::keyClicks(name, QStringLiteral("7"));
  EXPECT_EQ(name->text(), "Centro") << "typed into a form being saved";
  QTest::keyClick(name, Qt::Key_Escape);
  flushEvents();
  EXPECT_TRUE(!dialog || !ModalOverlay::openOverlays().contains(dialog.data())) << "Escape did not close the form";
  for (ModalOverlay* open : ModalOverlay::openOverlays())
    EXPECT_NE(open->objectName(), QStringLiteral("DiscardChangesConfirm")) << "asked with nothing typed";
  // The save still lands, and the list shows what was sent.
  store::StoreResponse stored;
  stored.mutable_store()->set_id("st-1");
  stored.mutable_store()->set_name("Centro");
  stored.mutable_store()->set_address("Av. Matta 120");
  for (const auto& call : server.openCalls()) {
    call->write(stored);
    call->finish();
  }
  settle(page);
  EXPECT_EQ(names(page).first(), "Centro");
}

}  // namespace
}  // namespace morvia::test
