// The quick creation sheet and the sale's customer field with this feature's real
// lookup and sheet: a RUT only the server knows, a RUT nobody knows, a mistyped RUT.
#include "core/widgets/customer_sale_field.h"
#include "core/widgets/modal_overlay.h"
#include "core/utils/rut.h"
#include "customers_fixture.h"
#include "rut_cases.h"
#include "database/daos/reference_daos.h"
#include "features/customers/presentation/pages/customer_form_page.h"
#include "features/customers/presentation/widgets/customer_create_sheet.h"
#include "core/widgets/form_row.h"
#include "screens/test_windows.h"

#include <QtTest/QTest>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <grpcpp/support/status.h>

namespace morvia::test {
namespace {

// Opens sheets over a 1024 by 700 host window, signed in and with saves echoed by the server.
// SaleFieldWithRegisterTest builds on it and puts the sale's field into the same host.
class CustomerSheetTest : public CustomersFixture {
 protected:
  void SetUp() override {
    CustomersFixture::SetUp();
    signIn();
    echoSaves();
    host = windows.host(nullptr, 1024, 700);
  }
  void TearDown() override {
    // The windows go first because their widgets work with the scope, which the base TearDown
    // disposes.
    windows.clear();
    CustomersFixture::TearDown();
  }
  // Waits for an overlay whose content is the creation sheet, since it may open some turns of the
  // event loop after the action that asks for it. Returns null when the wait runs out, so callers
  // assert on the result before using it.
  static CustomerCreateSheetView* openSheet() {
    CustomerCreateSheetView* view = nullptr;
    waitUntil([&] {
      for (ModalOverlay* o : ModalOverlay::openOverlays())
        if (auto* v = qobject_cast<CustomerCreateSheetView*>(o->content())) view = v;
      return view != nullptr;
    });
    return view;
  }
  std::optional<db::Customer> localRow(const QString& rut) {
    return await(database()->customersDao().findByRut(QStringLiteral("org-1"), rut));
  }

  TestWindows windows;
  QWidget* host = nullptr;
};

TEST_F(CustomerSheetTest, CreatesWithTheRutFilledInAndReturnsTheCustomer) {
  // The result is held and awaited only after the click on submit. Awaiting it here would wait for
  // a sheet that nobody has filled in yet.
  auto result = scope.read(customerCreateSheetProvider)->open(host, QStringLiteral("12345678-5"));
  CustomerCreateSheetView* view = openSheet();
  ASSERT_NE(view, nullptr);
  CustomerFormPage* form = view->form();
  EXPECT_FALSE(form->isStandalone());
  EXPECT_EQ(form->titleLabel(), nullptr) << "the sheet has its own header";
  EXPECT_EQ(form->rutField()->text(), QStringLiteral("12345678-5"));
  EXPECT_EQ(form->clientType(), QStringLiteral("person"));
  EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Crear cliente"));
  form->nameField()->setText(QStringLiteral("Ana Pérez"));
  QTest::mouseClick(form->submitButton(), Qt::LeftButton);
  const std::optional<CustomerEntity> created = await(result);
  ASSERT_TRUE(created.has_value());
  // new-1 is the id echoSaves gives to a created customer, so the entity returned was built from
  // the server's answer and not from the form.
  EXPECT_EQ(created->id, QStringLiteral("new-1"));
  EXPECT_EQ(created->name, QStringLiteral("Ana Pérez"));
  EXPECT_FALSE(localRow(QStringLiteral("12345678-5")).has_value()) << "the sheet itself writes nothing locally";
}

TEST_F(CustomerSheetTest, ClosingTheSheetReturnsNothing) {
  auto byButton = scope.read(customerCreateSheetProvider)->open(host, QStringLiteral("1-9"));
  CustomerCreateSheetView* view = openSheet();
  ASSERT_NE(view, nullptr);
  QTest::mouseClick(view->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(await(byButton).has_value());

  // The second way of closing needs a sheet of its own, and openSheet() makes sure it is up before
  // the click.
  auto byClickBeside = scope.read(customerCreateSheetProvider)->open(host, QStringLiteral("1-9"));
  ASSERT_NE(openSheet(), nullptr);
  // The point (4, 4) lies in the overlay's corner, outside the sheet, so the overlay itself gets
  // the click.
  QTest::mouseClick(ModalOverlay::openOverlays().at(0), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_FALSE(await(byClickBeside).has_value());
  // Lets a request still on its way go out first; without it the check for no create calls could
  // pass too early.
  flushEvents();
  EXPECT_TRUE(server.callsTo(kCreateCustomer).empty());
}

// Plays the sale around the field: the customer the field reports is set back on it, so the tests
// can follow a choice through field->customer().
class SaleFieldWithRegisterTest : public CustomerSheetTest {
 protected:
  void SetUp() override {
    CustomerSheetTest::SetUp();
    field = new CustomerSaleField(scope, QStringLiteral("org-1"), host);
    host->layout()->addWidget(field);
    field->setRequired(true);
    QObject::connect(field, &CustomerSaleField::customerChanged,
                     [this](const std::optional<CustomerEntity>& c) { field->setCustomer(c); });
    flushEvents();
  }
  // Types key by key and confirms with Return, as a cashier would. The input is cleared first
  // because keyClicks adds to the text already there. The lookup finishes later, so callers wait
  // for the error, the sheet or the customer.
  void lookUp(const QString& rut) {
    field->rutInput()->clear();
    QTest::keyClicks(field->rutInput(), rut);
    QTest::keyClick(field->rutInput(), Qt::Key_Return);
  }

  CustomerSaleField* field = nullptr;
};

TEST_F(SaleFieldWithRegisterTest, AMistypedRutIsToldWithoutAskingTheServer) {
  lookUp(QStringLiteral("12.345.678-4"));
  ASSERT_TRUE(waitUntil([&] { return !field->isLoading(); }));
  EXPECT_EQ(field->errorText(), QString::fromUtf8(CustomerSaleField::kInvalidCheckDigitMessage));
  EXPECT_TRUE(server.calls().empty());
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty()) << "no customer is created with a mistyped RUT";
}

// At the point of sale: a RUT with a wrong digit is told under the field and asks
// nothing; a valid unknown one opens the creation sheet, whose form checks the RUT again
// when the cashier types over it there.
TEST_F(SaleFieldWithRegisterTest, EveryRutIsCheckedForItsDigitBeforeACustomerIsCreated) {
  // With an empty list each valid RUT is unknown to the server, which is what leads to the
  // creation sheet.
  replyList({});
  EXPECT_EQ(field->rutInput()->placeholderText(), QStringLiteral("Ej: 12.345.678-5"));
  for (const RutCase& c : kRutCases) {
    SCOPED_TRACE(c.typed);
    // The server's call log grows through the whole loop, so each round compares with the counts
    // at its own start instead of with zero.
    const size_t callsBefore = server.calls().size();
    const size_t createdBefore = server.callsTo(kCreateCustomer).size();
    lookUp(rutCaseText(c));
    if (!c.valid) {
      ASSERT_TRUE(waitUntil([&] { return !field->isLoading(); }));
      // Gives a sheet opened by mistake the time to appear before the overlays are checked.
      flushEvents();
      EXPECT_EQ(field->errorText(), kWrongRutDigitMessage);
      EXPECT_EQ(server.calls().size(), callsBefore);
      EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty()) << "no customer is created with a mistyped RUT";
      continue;
    }
    CustomerCreateSheetView* view = openSheet();
    ASSERT_NE(view, nullptr);
    CustomerFormPage* form = view->form();
    EXPECT_EQ(form->rutField()->text(), normalizeRut(rutCaseText(c)));
    // A wrong digit: 76123456 weighted by 2 to 7 from the right sums to 110, which 11 divides, so
    // the right digit is 0 and not 1. The name is filled in next, leaving the RUT as the reason to
    // refuse.
    form->rutField()->setText(QStringLiteral("76.123.456-1"));
    QTest::keyClicks(form->nameField()->input(), QStringLiteral("Ana"));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(form->rutField()->errorText(), kWrongRutDigitMessage);
    EXPECT_EQ(server.callsTo(kCreateCustomer).size(), createdBefore) << "the sheet sends nothing";
    // The same open form is corrected and sent again, so a refusal must leave it usable.
    form->rutField()->setText(rutCaseText(c));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return field->customer().has_value(); }));
    // The RUT goes to the server in its normalized form, although the form was given the text as
    // typed.
    EXPECT_EQ(server.callsTo(kCreateCustomer).back().request<customer::CreateCustomerRequest>().rut(),
              normalizeRut(rutCaseText(c)).toStdString());
    // Empties the field for the next round; otherwise the wait for a customer would be met at once
    // by this one.
    field->setCustomer(std::nullopt);
  }
}

TEST_F(SaleFieldWithRegisterTest, AServerOnlyCustomerIsChosenAndAnUnknownOneCreated) {
  replyList({customerItem("c-7", "76543210-3", "Comercial Andes", "company")});
  lookUp(QStringLiteral("76.543.210-3"));
  ASSERT_TRUE(waitUntil([&] { return field->customer().has_value(); }));
  EXPECT_EQ(field->customer()->id, QStringLiteral("c-7"));
  // Choosing a customer found on the server also leaves a row in the local table, written by the
  // lookup.
  EXPECT_TRUE(localRow(QStringLiteral("76543210-3")).has_value());

  // The choice is cleared before the server's answer changes, so the next wait sees only the
  // customer created below.
  field->setCustomer(std::nullopt);
  replyList({});
  lookUp(QStringLiteral("12.345.678-5"));
  CustomerCreateSheetView* view = openSheet();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->form()->rutField()->text(), QStringLiteral("12345678-5"));
  QTest::keyClicks(view->form()->nameField()->input(), QStringLiteral("Ana"));
  QTest::mouseClick(view->form()->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return field->customer().has_value(); }));
  EXPECT_EQ(field->customer()->name, QStringLiteral("Ana"));
  EXPECT_TRUE(localRow(QStringLiteral("12345678-5")).has_value()) << "the field keeps the created customer locally";

  // Offline now: the created customer is found on this terminal.
  field->setCustomer(std::nullopt);
  server.fail(kListCustomers, grpc::UNAVAILABLE, "down");
  lookUp(QStringLiteral("12345678-5"));
  ASSERT_TRUE(waitUntil([&] { return field->customer().has_value(); }));
  // The id new-1 came from the create call, so finding it now shows that the stored row holds the
  // server's id and not just the typed data.
  EXPECT_EQ(field->customer()->id, QStringLiteral("new-1"));
}

}  // namespace
}  // namespace morvia::test
