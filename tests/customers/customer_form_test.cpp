// The customer form as a real widget offscreen: its validators run on the save button,
// what it sends to the gRPC test server, and how a failed save keeps the input.
#include "core/router/route_table.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/record_route_page.h"
#include "core/widgets/snack_bar.h"
#include "core/utils/rut.h"
#include "customers_fixture.h"
#include "rut_cases.h"
#include "database/daos/reference_daos.h"
#include "features/customers/presentation/pages/customer_form_page.h"
#include "features/customers/presentation/providers/customer_form_notifier.h"
#include "features/customers/customers_registration.h"
#include "core/widgets/form_row.h"
#include "screens/test_windows.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <grpcpp/support/status.h>

namespace morvia::test {
namespace {

// Opens the form in a hosted window and drives it with clicks and keys. What a save sent is read
// back from the server's recorded calls, and closed counts how often the form asked to close.
class CustomerFormTest : public CustomersFixture {
 protected:
  void SetUp() override {
    CustomersFixture::SetUp();
    signIn();
    // Saves succeed by default; a test that needs a refusal sets it after this.
    echoSaves();
  }
  void TearDown() override {
    // The forms go first, while the scope their dependencies came from and the counter their
    // signal writes to still exist.
    windows.clear();
    CustomersFixture::TearDown();
  }
  // Without a customer the form creates, with one it edits. The counter restarts with each form,
  // so a test can wait for closed == 1 whatever happened before.
  CustomerFormPage* openForm(std::optional<CustomerEntity> customer = std::nullopt, bool standalone = true) {
    auto deps = CustomerFormDeps::from(scope);
    auto* form = new CustomerFormPage(deps, deps.newNotifier(), std::move(customer), standalone);
    windows.host(form, 720, 900);
    closed = 0;
    // The lambda holds the fixture, so a form must not outlive it; TearDown clears the windows for
    // that reason.
    QObject::connect(form, &CustomerFormPage::closeRequested, [this] { ++closed; });
    return form;
  }
  // Typed key by key; QTest has no keys for accented letters, which are pasted in.
  static void type(FormTextField* field, const QString& text) {
    // Key clicks add to what is there, so the field is emptied first. An empty text then simply
    // leaves it empty.
    field->setText(QString());
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii)
      QTest::keyClicks(field->input(), text);
    else
      field->setText(text);
  }
  // Pill 0 is the person and pill 1 the company.
  static void choose(CustomerFormPage* form, int pill) {
    QTest::mouseClick(form->typeControl()->pills().at(pill), Qt::LeftButton);
  }
  void save(CustomerFormPage* form) { QTest::mouseClick(form->submitButton(), Qt::LeftButton); }
  // Waits only until some create has been recorded and then takes the latest. A test that has
  // already sent one must first wait for the count to grow, or it may read the older request.
  customer::CreateCustomerRequest lastCreate() {
    EXPECT_TRUE(waitUntil([&] { return !server.callsTo(kCreateCustomer).empty(); }));
    return server.callsTo(kCreateCustomer).back().request<customer::CreateCustomerRequest>();
  }

  TestWindows windows;
  int closed = 0;
};

TEST_F(CustomerFormTest, RequiredFieldsAndTheCompanyGiro) {
  auto* form = openForm();
  EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("Nuevo cliente"));
  EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Crear cliente"));
  // The accessor returns null when the form was built without the widget, so these checks are
  // about existence and not visibility.
  EXPECT_EQ(form->activeSwitch(), nullptr) << "a new customer has no active switch";
  EXPECT_EQ(form->deleteButton(), nullptr);
  EXPECT_FALSE(form->giroField()->isVisible());

  // Spaces alone count as empty. The name is not touched at all, and one save must mark both
  // fields.
  type(form->rutField(), QStringLiteral("   "));
  save(form);
  EXPECT_EQ(form->rutField()->errorText(), QStringLiteral("El RUT es obligatorio"));
  EXPECT_EQ(form->nameField()->errorText(), QStringLiteral("Este campo es obligatorio"));

  choose(form, 1);
  EXPECT_EQ(form->clientType(), QStringLiteral("company"));
  EXPECT_TRUE(form->giroField()->isVisible()) << "changing the type redraws at once";
  EXPECT_EQ(form->nameField()->label()->text(), QStringLiteral("Razón social *"));
  // The check digit fits: the digits from the right times 2, 3, 4, 5, 6, 7, 2, 3 add up to 118,
  // the remainder by 11 is 8, and 11 - 8 = 3. With the name filled too, the giro is the only field
  // left to fail.
  type(form->rutField(), QStringLiteral("76.543.210-3"));
  type(form->nameField(), QStringLiteral("Comercial Andes"));
  save(form);
  EXPECT_EQ(form->giroField()->errorText(), QStringLiteral("El giro es obligatorio para empresas"));
  // Lets pending events run first, so that a request still on its way would show up in the check.
  flushEvents();
  EXPECT_TRUE(server.callsTo(kCreateCustomer).empty()) << "nothing is sent while a field fails";

  // A giro typed and then hidden by switching to a person is not sent.
  type(form->giroField(), QStringLiteral("Ferretería"));
  // The giro's text is still in the hidden field. Going back to a person must both lift its
  // requirement, or the save would stop here, and leave the text out of the request.
  choose(form, 0);
  EXPECT_EQ(form->nameField()->label()->text(), QStringLiteral("Nombre *"));
  save(form);
  const auto sent = lastCreate();
  EXPECT_EQ(sent.client_type(), "person");
  EXPECT_EQ(sent.giro(), "");
}

TEST_F(CustomerFormTest, EmailPatternAndWhatTheTextsBecome) {
  // The valid rows show that surrounding spaces are ignored and that the email is optional. The
  // others each break the pattern once: no dot in the domain, two @ signs, nothing before the @,
  // nothing between @ and dot, nothing after the dot.
  const struct {
    const char* email;
    bool valid;
  } emails[] = {{"ana@correo.cl", true}, {"  ana@correo.cl ", true}, {"", true},         {"ana@correo", false},
                {"a@b@c.cl", false},     {"@correo.cl", false},      {"ana@.cl", false}, {"ana@correo.", false}};
  auto* form = openForm();
  // The RUT and name stay empty during these rounds, so even a valid email sends nothing and the
  // first create recorded is the one saved further down.
  for (const auto& e : emails) {
    SCOPED_TRACE(e.email);
    type(form->emailField(), QString::fromUtf8(e.email));
    save(form);
    // A valid row expects an empty error, which also shows that the error of an earlier round is
    // cleared.
    EXPECT_EQ(form->emailField()->errorText(), e.valid ? QString() : QStringLiteral("Email inválido"));
  }

  // Spaces, dots and a lower-case k all have to go. The K is right for this body: the weighted sum
  // is 3*2 + 1*3 + 1*3 = 12, the remainder by 11 is 1, and 11 - 1 = 10 is written as K.
  type(form->rutField(), QStringLiteral(" 10.000.013-k "));
  type(form->nameField(), QStringLiteral("  Ana Pérez "));
  // Only spaces: it passes as an empty email and is sent as "".
  type(form->emailField(), QStringLiteral("   "));
  type(form->phoneField(), QStringLiteral(" +56 9 1234 5678 "));
  // The commas give five segments: " VIP ", " ", "Mayorista", "vip" and "". The second and last
  // are empty once trimmed, which leaves three. "vip" stays twice, since the form does not remove
  // duplicates.
  type(form->tagsField(), QStringLiteral(" VIP , ,Mayorista,vip,"));
  type(form->communeField(), QStringLiteral("  "));
  save(form);
  const auto sent = lastCreate();
  EXPECT_EQ(sent.rut(), "10000013-K") << "normalised";
  EXPECT_EQ(sent.name(), "Ana Pérez");
  EXPECT_EQ(sent.email(), "");
  EXPECT_EQ(sent.phone(), "+56 9 1234 5678");
  EXPECT_EQ(sent.commune(), "");
  EXPECT_EQ(std::vector<std::string>(sent.tags().begin(), sent.tags().end()),
            (std::vector<std::string>{"vip", "mayorista", "vip"}))
      << "segments are trimmed and lower-cased, in order, empty ones dropped";
  ASSERT_TRUE(waitUntil([&] { return closed == 1; })) << "a standalone form closes after a save";
}

// A RUT whose check character does not fit its body is refused under the field with the
// keyboard in it, and nothing is sent; a valid one is sent normalised.
TEST_F(CustomerFormTest, TheRutCheckDigitIsCheckedBeforeAnythingIsSent) {
  for (const RutCase& c : kRutCases) {
    SCOPED_TRACE(c.typed);
    // Recorded calls pile up over the rounds, so each round compares with the count it started
    // from.
    const size_t sentBefore = server.callsTo(kCreateCustomer).size();
    auto* form = openForm();
    EXPECT_EQ(form->rutField()->lineEdit()->placeholderText(), QStringLiteral("Ej: 76.543.210-3"));
    type(form->rutField(), rutCaseText(c));
    type(form->nameField(), QStringLiteral("Ana"));
    save(form);
    if (c.valid) {
      // Waiting for exactly one more request matters here, because lastCreate would return at once
      // with the request of an earlier valid case.
      ASSERT_TRUE(waitUntil([&] { return server.callsTo(kCreateCustomer).size() == sentBefore + 1; }));
      EXPECT_EQ(QString::fromStdString(lastCreate().rut()), normalizeRut(rutCaseText(c)));
      EXPECT_TRUE(form->rutField()->errorText().isEmpty());
    } else {
      EXPECT_EQ(form->rutField()->errorText(), kWrongRutDigitMessage);
      EXPECT_EQ(QApplication::focusWidget(), form->rutField()->lineEdit()) << "the keyboard goes to the RUT";
      // Gives a wrongly sent request the chance to arrive before the count is compared.
      flushEvents();
      EXPECT_EQ(server.callsTo(kCreateCustomer).size(), sentBefore);
    }
    // Closes this round's form so that the focus check of the next round cannot meet a field of an
    // old one.
    windows.clear();
  }
}

TEST_F(CustomerFormTest, EditingStartsFromTheCustomerAndSendsTheActiveSwitch) {
  // The cities are stored before the form opens, since its picker is filled from this terminal's
  // copy. The customer's city is the second one, so a picker that simply chose the first would
  // fail.
  storeCities({{"13101", "Santiago"}, {"5101", "Valparaíso"}});
  CustomerEntity ana{.id = QStringLiteral("c-1"),
                     .orgId = QStringLiteral("org-1"),
                     .clientType = QStringLiteral("company"),
                     .rut = QStringLiteral("76543210-3"),
                     .name = QStringLiteral("Andes SpA"),
                     .giro = QStringLiteral("Ferretería"),
                     .cityCode = QStringLiteral("5101"),
                     .tags = {QStringLiteral("vip"), QStringLiteral("mayorista")}};
  auto* form = openForm(ana);
  EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("Editar cliente"));
  EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Guardar cambios"));
  ASSERT_NE(form->deleteButton(), nullptr);
  // Tags are shown joined with ", ", a text that the form's own splitting and trimming turns back
  // into the same tags.
  EXPECT_EQ(form->tagsField()->text(), QStringLiteral("vip, mayorista"));
  EXPECT_EQ(form->giroField()->text(), QStringLiteral("Ferretería"));
  // The list arrives after the form is shown, so the selection can only be checked once both
  // cities are in.
  ASSERT_TRUE(waitUntil([&] { return form->cityPicker()->count() == 2; }));
  EXPECT_EQ(form->cityPicker()->currentText(), QStringLiteral("Valparaíso"));
  ASSERT_NE(form->activeSwitch(), nullptr);
  EXPECT_TRUE(form->activeSwitch()->isChecked());

  // The switch starts checked, so one click makes it false, the value expected in the request.
  form->activeSwitch()->click();
  save(form);
  ASSERT_TRUE(waitUntil([&] { return !server.callsTo(kUpdateCustomer).empty(); }));
  const auto sent = server.callsTo(kUpdateCustomer).back().request<customer::UpdateCustomerRequest>();
  EXPECT_EQ(sent.id(), "c-1");
  EXPECT_FALSE(sent.active());
  EXPECT_EQ(sent.city_code(), "5101");
  EXPECT_EQ(sent.giro(), "Ferretería");
}

TEST_F(CustomerFormTest, ACityMissingFromThisTerminalIsKept) {
  storeCities({{"13101", "Santiago"}});
  auto* form = openForm(CustomerEntity{.id = QStringLiteral("c-1"),
                                       .clientType = QStringLiteral("person"),
                                       .rut = QStringLiteral("1-9"),
                                       .name = QStringLiteral("Ana"),
                                       .cityCode = QStringLiteral("9999")});
  // Two entries although one city is stored: the customer's own code is added, and as no name is
  // known for it the code itself is shown.
  ASSERT_TRUE(waitUntil([&] { return form->cityPicker()->count() == 2; }));
  EXPECT_EQ(form->cityPicker()->currentText(), QStringLiteral("9999"));
  // Saved without touching anything. If the picker dropped the unknown code, this save would erase
  // the customer's city.
  save(form);
  ASSERT_TRUE(waitUntil([&] { return !server.callsTo(kUpdateCustomer).empty(); }));
  EXPECT_EQ(server.callsTo(kUpdateCustomer).back().request<customer::UpdateCustomerRequest>().city_code(), "9999");
}

// Scrolling the form with the wheel passes over the city picker (the kit's rule, installed
// once on the application as the program does): no city is picked on the way and none is sent.
TEST_F(CustomerFormTest, TheWheelOverTheCityPickerScrollsTheFormAndPicksNoCity) {
  // A QComboBox changes its selection on the wheel by default, so the rule has to be installed
  // before the events are sent.
  ButtonKeys::install();
  storeCities({{"13101", "Santiago"}, {"5101", "Valparaíso"}});
  auto* form = openForm();
  ASSERT_TRUE(waitUntil([&] { return form->cityPicker()->count() == 2; }));
  QComboBox* city = form->cityPicker();
  // Nothing is selected at first, which is what makes any pick by the wheel visible below.
  ASSERT_EQ(city->currentIndex(), -1);
  const QPoint at = city->rect().center();
  for (int notch = 0; notch < 3; ++notch) {
    // Qt counts wheel angles in eighths of a degree, so -120 is one usual notch of 15 degrees
    // towards the user. The event is sent straight to the picker, as if the pointer were over its
    // centre.
    QWheelEvent wheel(at, city->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(city, &wheel);
  }
  EXPECT_EQ(city->currentIndex(), -1) << "the wheel picked " << city->currentText().toStdString();
  type(form->rutField(), QStringLiteral("11.111.111-1"));
  type(form->nameField(), QStringLiteral("Ana"));
  save(form);
  // The second check, on the request itself: an unselected picker sends an empty code.
  EXPECT_EQ(lastCreate().city_code(), "");
}

TEST_F(CustomerFormTest, AFailedSaveKeepsTheFormAndItsInput) {
  // Replaces the successful answer from SetUp. The server's text is empty, so the message expected
  // below is the client's own for a conflict.
  server.fail(kCreateCustomer, grpc::ALREADY_EXISTS, "");
  auto* form = openForm();
  type(form->rutField(), QStringLiteral("12.345.678-5"));
  type(form->nameField(), QStringLiteral("Ana"));
  type(form->noteField(), QStringLiteral("Paga a fin de mes"));
  save(form);
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(form) != nullptr; }));
  EXPECT_EQ(SnackBar::current(form)->text(), QStringLiteral("Conflicto al guardar."));
  EXPECT_EQ(SnackBar::current(form)->kind(), SnackBarKind::error);
  // Back to idle after the failure, which goes with the button being enabled again for another
  // try.
  EXPECT_EQ(form->notifier()->state().kind, CustomerFormState::Kind::idle);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(form->noteField()->text(), QStringLiteral("Paga a fin de mes"));
  EXPECT_TRUE(form->submitButton()->isEnabled());
  // From here saves succeed again. The second save uses the input still in the form, with nothing
  // typed anew.
  echoSaves();
  save(form);
  ASSERT_TRUE(waitUntil([&] { return closed == 1; })) << "the button works again";
}

TEST_F(CustomerFormTest, DeleteAsksFirstAndDeactivatesOnYes) {
  // The answer is ready beforehand, so the deletion can complete as soon as the question is
  // confirmed.
  server.reply(kDeleteCustomer, customer::DeleteCustomerResponse());
  auto* form = openForm(CustomerEntity{.id = QStringLiteral("c-1"),
                                       .clientType = QStringLiteral("person"),
                                       .rut = QStringLiteral("1-9"),
                                       .name = QStringLiteral("Ana")});
  QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
  QWidget* confirm = nullptr;
  // The question opens in a window of its own, so its button is looked for by object name in all
  // top-level widgets. It must also be visible, as a dialog may exist before it is shown.
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = w->findChild<QPushButton*>(QStringLiteral("CustomerDeleteConfirmButton")); b && b->isVisible())
        confirm = b;
    return confirm != nullptr;
  }));
  bool asked = false;
  // Only labels in the button's own window count, so a text in the form behind cannot satisfy the
  // check.
  for (QLabel* label : confirm->window()->findChildren<QLabel*>())
    asked =
        asked || label->text() == QStringLiteral("¿Seguro que deseas eliminar \"Ana\"?\nEl cliente quedará inactivo.");
  EXPECT_TRUE(asked);
  // Checked between the question and the answer: opening the dialog alone must send nothing.
  EXPECT_TRUE(server.callsTo(kDeleteCustomer).empty());
  QTest::mouseClick(confirm, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  EXPECT_EQ(server.callsTo(kDeleteCustomer).at(0).request<customer::DeleteCustomerRequest>().id(), "c-1");
}

// "/sales/customers/:id" opens the form of that customer: the one the navigation
// carries, else this terminal's copy of the register; an id it does not hold says so and
// goes back.
TEST_F(CustomerFormTest, TheCustomersAddressOpensItsForm) {
  // The inputs describe a signed-in, enrolled terminal, so the redirects have no reason to lead
  // away from the customer addresses.
  auto signedIn = std::make_shared<AppRouter>(
      [] {
        RedirectInputs in;
        in.signedIn = true;
        in.enrolled = true;
        return in;
      },
      appRoutes(), QStringLiteral("/sales/customers"));
  // Put in the scope before the feature is registered and the pages are built, so that the pages'
  // way back goes through this router, whose location is checked at the end.
  scope.overrideValue(routerProvider, signedIn);
  PageRegistry pages;
  registerCustomersFeature(scope, pages);
  // Only c-1 is in the local register. The other two ids below are missing from it, each for its
  // own case.
  storeLocally({db::CustomersCompanion{.id = QStringLiteral("c-1"),
                                       .orgId = QStringLiteral("org-1"),
                                       .rut = QStringLiteral("1000005-K"),
                                       .name = QStringLiteral("Ana Pérez"),
                                       .active = true,
                                       .updatedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0))}});
  // Matches the address against the real route table and builds the page from the match, without
  // moving the router. The extra stands for the record a navigation carries.
  auto open = [&](const QString& location, const QVariant& extra = {}) {
    const auto match = matchLocation(appRoutes(), location, extra);
    EXPECT_TRUE(match);
    auto* page = qobject_cast<RecordRoutePage*>(pages.buildPage(scope, *match));
    EXPECT_NE(page, nullptr) << location.toStdString();
    if (page) windows.host(page, 720, 900);
    return page;
  };
  // Collects the texts of the line edits, so a customer is recognised by the name in the form and
  // not by an accessor of the page.
  auto textsOf = [](QWidget* w) {
    QStringList texts;
    for (auto* e : w->findChildren<QLineEdit*>()) texts << e->text();
    return texts;
  };

  auto* ana = open("/sales/customers/c-1");
  ASSERT_NE(ana, nullptr);
  // The record is read from the local database and appears later, so the page is polled until it
  // has one.
  ASSERT_TRUE(waitUntil([&] { return ana->record() != nullptr; }));
  ASSERT_NE(qobject_cast<CustomerFormPage*>(ana->record()), nullptr);
  EXPECT_TRUE(textsOf(ana->record()).contains("Ana Pérez"));

  // c-7 is not stored, so the name can reach the form only through the record carried along.
  CustomerEntity carried;
  carried.id = QStringLiteral("c-7");
  carried.orgId = QStringLiteral("org-1");
  carried.clientType = QStringLiteral("person");
  carried.name = QStringLiteral("Rosa Vidal");
  auto* rosa = open("/sales/customers/c-7", QVariant::fromValue(carried));
  ASSERT_TRUE(waitUntil([&] { return rosa->record() != nullptr; }));
  EXPECT_TRUE(textsOf(rosa->record()).contains("Rosa Vidal"));

  // open does not navigate, so the address is pushed here as well. That puts it above the list,
  // and the page's button has somewhere to return to.
  signedIn->push("/sales/customers/c-9");
  auto* nobody = open("/sales/customers/c-9");
  ASSERT_TRUE(waitUntil([&] { return nobody->message() != nullptr; }));
  EXPECT_EQ(nobody->message()->text(), "Cliente no encontrado.");
  QTest::mouseClick(nobody->button(), Qt::LeftButton);
  EXPECT_EQ(signedIn->location(), "/sales/customers");
  EXPECT_TRUE(server.callsTo(kListCustomers).empty()) << "the register is read on this terminal";
}

}  // namespace
}  // namespace morvia::test
