// The customer field of the sale with a fake lookup service and create sheet.
#include "core/widgets/customer_sale_field.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_sheet_base.h"
#include "core/widgets/search_text_field.h"
#include "ui_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia {
namespace {

using test::customer;

// Runs the field against two fakes that record each call and answer only when the test resolves
// it. A test can therefore look at the field while a lookup is pending, then resolve it and call
// settle() so that the result arrives before the next checks.
class CustomerFieldTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scope.overrideValue<CustomerLookupService>(customerLookupServiceProvider, lookup);
    scope.overrideValue<CustomerCreateSheet>(customerCreateSheetProvider, createSheet);
  }
  // A field wired the way the checkout does: it keeps the choice and passes it back.
  CustomerSaleField* makeField(bool required) {
    // The window owns the field through Qt's parent link, so tests don't delete it unless the
    // deletion is what they test.
    auto* field = new CustomerSaleField(scope, QStringLiteral("org-1"), window.get());
    field->setRequiredMessage(QStringLiteral("Selecciona un cliente para emitir la factura"));
    field->setRequired(required);
    // The field is also the context object, so the connection ends with it and the captured
    // pointer is never used after deletion. Each report is recorded before it is passed back, and
    // an empty one clears the customer in the same way.
    QObject::connect(field, &CustomerSaleField::customerChanged, field, [this, field](const std::optional<CustomerEntity>& c) {
      changes.append(c);
      field->setCustomer(c);
    });
    field->resize(420, 200);
    field->show();
    test::flushEvents();
    return field;
  }
  // setText replaces whatever an earlier attempt left in the input, so a test can call this
  // several times on one field. Return starts the lookup.
  void enterRut(CustomerSaleField* field, const QString& text) {
    field->rutInput()->setText(text);
    QTest::keyClick(field->rutInput(), Qt::Key_Return);
  }

  // Shared with the scope: the field calls the same object that the test reads its recorded calls
  // from and resolves.
  std::shared_ptr<test::FakeCustomerLookup> lookup = std::make_shared<test::FakeCustomerLookup>();
  std::shared_ptr<test::FakeCreateSheet> createSheet = std::make_shared<test::FakeCreateSheet>();
  // Every field made by makeField appends here, so a test with two fields sees both in one list. A
  // removal is an entry holding nullopt, which differs from an empty list, where nothing was
  // reported.
  QList<std::optional<CustomerEntity>> changes;
};

TEST_F(CustomerFieldTest, ARequiredFieldOpensWithTheRutInputAndItsMessage) {
  CustomerSaleField* field = makeField(true);
  EXPECT_TRUE(field->rutInput()->isVisible());
  EXPECT_FALSE(field->noCustomerButton()->isVisible());
  EXPECT_FALSE(field->addButton()->isVisible());
  EXPECT_EQ(field->messages(), QStringList{QStringLiteral("Selecciona un cliente para emitir la factura")});

  CustomerSaleField* optional = makeField(false);
  EXPECT_FALSE(optional->rutInput()->isVisible());
  EXPECT_TRUE(optional->addButton()->isVisible());
  EXPECT_TRUE(optional->messages().isEmpty());
  QTest::mouseClick(optional->addButton(), Qt::LeftButton);
  EXPECT_TRUE(optional->rutInput()->isVisible());
  EXPECT_TRUE(optional->noCustomerButton()->isVisible());
  QTest::mouseClick(optional->noCustomerButton(), Qt::LeftButton);
  EXPECT_FALSE(optional->rutInput()->isVisible());
}

TEST_F(CustomerFieldTest, AFoundRutIsChosenAndTheInputEmptied) {
  CustomerSaleField* field = makeField(true);
  // Only the outer spaces go before the lookup: the service gets "10.000.013-k", with its dots and
  // small k.
  enterRut(field, QStringLiteral("  10.000.013-k "));
  ASSERT_EQ(lookup->byRut.count(), 1);
  EXPECT_EQ(lookup->byRut.last().args, (QStringList{QStringLiteral("org-1"), QStringLiteral("10.000.013-k")}));
  EXPECT_TRUE(field->isLoading());
  EXPECT_FALSE(field->rutInput()->isEnabled());
  EXPECT_FALSE(field->nameSearchButton()->isEnabled());
  QTest::keyClick(field->rutInput(), Qt::Key_Return);
  EXPECT_EQ(lookup->byRut.count(), 1);  // one lookup at a time

  const CustomerEntity ana = customer(QStringLiteral("Ana Pérez"), QStringLiteral("10000013-K"));
  // Resolving alone is not enough; settle() lets the answer reach the field. By then the fixture
  // has also handed the customer back through setCustomer, so the checks below see the field with
  // its choice.
  lookup->byRut.last().resolve(CustomerLookup::found(ana));
  settle();
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes.first(), ana);
  EXPECT_FALSE(field->isLoading());
  EXPECT_EQ(field->rutInput()->text(), QString());
  EXPECT_FALSE(field->rutInput()->isVisible());
  EXPECT_TRUE(field->removeButton()->isVisible());
  EXPECT_TRUE(field->messages().isEmpty());
}

TEST_F(CustomerFieldTest, AnUnknownRutOpensTheCreateSheetWithTheNormalisedRut) {
  CustomerSaleField* field = makeField(true);
  enterRut(field, QStringLiteral("12.345.678-k"));
  lookup->byRut.last().resolve(CustomerLookup::notFound());
  settle();
  ASSERT_EQ(createSheet->opened.count(), 1);
  // Unlike the lookup, the sheet gets the RUT without dots and with a capital check letter:
  // "12.345.678-k" becomes "12345678-K".
  EXPECT_EQ(createSheet->opened.last().args.first(), QStringLiteral("12345678-K"));
  EXPECT_FALSE(field->isLoading());

  const CustomerEntity created = customer(QStringLiteral("Nuevo Cliente"), QStringLiteral("12345678-K"));
  createSheet->opened.last().resolve(created);
  settle();
  // The new customer is handed to the lookup service to cache as well as being reported as the
  // choice.
  EXPECT_EQ(lookup->cached, QList<CustomerEntity>{created});
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes.first(), created);
  EXPECT_EQ(field->rutInput()->text(), QString());
}

TEST_F(CustomerFieldTest, ADismissedCreateSheetChangesNothing) {
  CustomerSaleField* field = makeField(false);
  // An optional field starts with its input hidden, so it has to be opened before a RUT can be
  // entered.
  QTest::mouseClick(field->addButton(), Qt::LeftButton);
  enterRut(field, QStringLiteral("1-9"));
  lookup->byRut.last().resolve(CustomerLookup::notFound());
  settle();
  // nullopt is the sheet's answer when it closes without a customer. The typed RUT stays, ready to
  // be corrected or tried again.
  createSheet->opened.last().resolve(std::nullopt);
  settle();
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_TRUE(lookup->cached.isEmpty());
  EXPECT_TRUE(field->messages().isEmpty());
  EXPECT_EQ(field->rutInput()->text(), QStringLiteral("1-9"));
}

TEST_F(CustomerFieldTest, OfflineEmptyAndFailedLookupsLeaveTheFieldUsable) {
  CustomerSaleField* field = makeField(true);
  // Blank text is stopped in the field itself: no call reaches the service and the error shows at
  // once.
  enterRut(field, QStringLiteral("   "));
  EXPECT_EQ(lookup->byRut.count(), 0);
  EXPECT_EQ(field->errorText(), QStringLiteral("Ingresa el RUT del cliente."));
  EXPECT_EQ(field->messages().size(), 2);  // the error first, then the required message

  enterRut(field, QStringLiteral("11.111.111-1"));
  EXPECT_EQ(field->errorText(), QString());  // cleared while the lookup runs
  // Being offline is an ordinary lookup result with its own message, while a failed call, further
  // down, shows the failure's text after a fixed prefix. Both must unlock the input.
  lookup->byRut.last().resolve(CustomerLookup::offline());
  settle();
  EXPECT_EQ(field->errorText(), QString::fromUtf8(CustomerSaleField::kOfflineMessage));
  EXPECT_FALSE(field->isLoading());
  EXPECT_TRUE(field->rutInput()->isEnabled());

  enterRut(field, QStringLiteral("11.111.111-1"));
  lookup->byRut.last().fail(Failure(QStringLiteral("Error inesperado")));
  settle();
  EXPECT_FALSE(field->isLoading());
  EXPECT_EQ(field->errorText(), QStringLiteral("No se pudo buscar el cliente: Error inesperado"));
  EXPECT_TRUE(changes.isEmpty());
}

// Until the customer register binds its services, each way to find or create a
// customer says plainly that customers are not available on this terminal yet.
TEST_F(CustomerFieldTest, WithoutTheCustomerRegisterEachWaySaysItIsNotAvailableYet) {
  // A separate scope with just the clock bound, so the customer providers give their defaults
  // instead of the fixture's fakes.
  Scope unbound;
  unbound.overrideValue<Clock>(clockProvider, clock);
  auto* field = new CustomerSaleField(unbound, QStringLiteral("org-1"), window.get());
  field->setRequired(true);
  field->show();
  test::flushEvents();

  enterRut(field, QStringLiteral("1-9"));
  settle();
  EXPECT_FALSE(field->isLoading());
  EXPECT_EQ(field->errorText(),
            QStringLiteral("No se pudo buscar el cliente: La búsqueda de clientes aún no está disponible en este "
                           "terminal."));
  EXPECT_TRUE(field->rutInput()->isEnabled());

  QTest::mouseClick(field->nameSearchButton(), Qt::LeftButton);
  settle();
  const auto open = ModalOverlay::openOverlays();
  ASSERT_EQ(open.size(), 1);
  // The message belongs to the search sheet, which is the content of the bottom sheet that forms
  // the overlay.
  EXPECT_EQ(qobject_cast<SearchSheetBase*>(qobject_cast<BottomSheet*>(open.first())->content())->message(),
            QStringLiteral("Error al buscar clientes: La búsqueda de clientes aún no está disponible en este "
                           "terminal."));
  open.first()->dismiss();
  settle();

  // Quick creation of a RUT the lookup does not know: its sheet is not there either.
  unbound.overrideValue<CustomerLookupService>(customerLookupServiceProvider, lookup);
  // A second field, made after the lookup is bound, gets past the search and reaches the sheet
  // that is still unbound.
  auto* creating = new CustomerSaleField(unbound, QStringLiteral("org-1"), window.get());
  creating->setRequired(true);
  creating->show();
  enterRut(creating, QStringLiteral("1-9"));
  lookup->byRut.last().resolve(CustomerLookup::notFound());
  settle();
  EXPECT_EQ(creating->errorText(), QStringLiteral("La creación de clientes aún no está disponible en este terminal."));
}

TEST_F(CustomerFieldTest, RemovingTheChoiceShowsWhatTheRequiredFlagAsks) {
  const CustomerEntity ana = customer(QStringLiteral("Ana"), QStringLiteral("1-9"));
  CustomerSaleField* required = makeField(true);
  required->setCustomer(ana);
  QTest::mouseClick(required->removeButton(), Qt::LeftButton);
  // Removal is reported as an empty optional, and the fixture passes it back before the visibility
  // checks.
  EXPECT_EQ(changes.last(), std::nullopt);
  EXPECT_TRUE(required->rutInput()->isVisible());

  CustomerSaleField* optional = makeField(false);
  optional->setCustomer(ana);
  QTest::mouseClick(optional->removeButton(), Qt::LeftButton);
  EXPECT_FALSE(optional->rutInput()->isVisible());
  EXPECT_TRUE(optional->addButton()->isVisible());

  // Turning required on with nothing chosen shows the input.
  optional->setRequired(true);
  EXPECT_TRUE(optional->rutInput()->isVisible());
}

TEST_F(CustomerFieldTest, OpenAndFocusMovesTheFocusIntoTheRutInput) {
  CustomerSaleField* field = makeField(false);
  // A widget gets keyboard focus only in the active window, and activation can come late, hence
  // the wait below.
  window->activateWindow();
  field->openAndFocus();
  EXPECT_TRUE(field->rutInput()->isVisible());
  ASSERT_TRUE(test::waitUntil([&] { return field->isEditing(); }));

  CustomerSaleField* chosen = makeField(false);
  chosen->setCustomer(customer(QStringLiteral("Ana"), QStringLiteral("1-9")));
  // With a customer already chosen the call has no visible effect: the input stays hidden and
  // editing does not start.
  chosen->openAndFocus();
  test::flushEvents();
  EXPECT_FALSE(chosen->rutInput()->isVisible());
  EXPECT_FALSE(chosen->isEditing());
}

TEST_F(CustomerFieldTest, AResultAfterTheFieldIsGoneIsDropped) {
  CustomerSaleField* field = makeField(true);
  enterRut(field, QStringLiteral("1-9"));
  // The lookup is still pending here. Its late answer must not touch the deleted field, so getting
  // through settle() without a crash is part of the check.
  delete field;
  lookup->byRut.last().resolve(CustomerLookup::found(customer(QStringLiteral("Ana"), QStringLiteral("1-9"))));
  settle();
  EXPECT_TRUE(changes.isEmpty());
}

TEST_F(CustomerFieldTest, NameSearchDebouncesAndChoosesFromTheLocalTable) {
  CustomerSaleField* field = makeField(true);
  QTest::mouseClick(field->nameSearchButton(), Qt::LeftButton);
  test::flushEvents();
  ASSERT_FALSE(ModalOverlay::openOverlays().isEmpty());
  // The cast gives null for any other kind of content, which the assert catches before the sheet
  // is used.
  auto* sheet = qobject_cast<CustomerNameSearchSheet*>(ModalOverlay::openOverlays().last()->content());
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(lookup->searches.count(), 1);  // the empty search on opening
  lookup->searches.last().resolve({});
  settle();
  EXPECT_EQ(sheet->message(), QStringLiteral("Sin resultados en este terminal"));

  // Letters land at 0, 120 and 240 ms of the fake clock, and the loop ends at 360. No search has
  // run by then, although 360 ms have passed since the first letter, because each letter restarts
  // the wait.
  for (QChar c : QStringLiteral("ana")) {
    QTest::keyClicks(sheet->searchField(), QString(c));
    clock->advance(120);
  }
  EXPECT_EQ(lookup->searches.count(), 1);
  // Now 300 ms have passed since the last letter, so one search runs, for the whole word and not
  // for "a" or "an".
  clock->advance(180);
  ASSERT_EQ(lookup->searches.count(), 2);
  EXPECT_EQ(lookup->searches.last().args.at(1), QStringLiteral("ana"));
  const CustomerEntity ana = customer(QStringLiteral("ana torres"), QStringLiteral("12345678-5"));
  lookup->searches.last().resolve({ana});
  settle();
  // The row keeps a capital initial under this role, even though the name is in small letters.
  EXPECT_EQ(sheet->list()->item(0)->data(Qt::UserRole + 2).toString(), QStringLiteral("A"));
  sheet->chooseRow(0);
  // The choice may arrive some events after the row is chosen, so the test waits for it before
  // reading the list.
  ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }));
  EXPECT_EQ(changes.first(), ana);
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
}

}  // namespace
}  // namespace morvia
