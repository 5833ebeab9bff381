// The company and preferences tabs as real widgets against the gRPC test server: what a
// save sends, the typed values a failed save keeps, the required fields, the message
// of a successful save, and a folios-per-block size outside the offered four.
#include "administration_fixture.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/picker_fields.h"
#include "features/administration/presentation/pages/my_company_page.h"
#include "features/administration/presentation/pages/preferences_page.h"
#include "features/administration/presentation/widgets/pos_layout_picker.h"
#include "features/administration/presentation/providers/preferences_notifier.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "proto/parameters.pb.h"
#include "rut_cases.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using namespace test_routes;

// Drives two settings pages with clicks and typed text, then checks both ends: the requests the
// gRPC test server recorded and the rows of the local database. A test first sets the server's
// answers, then opens its page through openPage(), which waits for the first load to end, and acts
// after that. Answers set on the server stay until they are set again, so a later stage undoes a
// failure by serving anew. Recorded calls also last through the test, refused ones included, so
// call counts cover the earlier stages.
const std::string kGetParameters = "/parameters.ParametersService/GetParameters";
const std::string kUpdateParameters = "/parameters.ParametersService/UpdateParameters";

class CompanyPageTest : public AdministrationFixture {
 protected:
  // The organisation has to be served before this call: nothing here asks for the load, the page
  // starts it by itself, and the wait ends when loaded() stops being null. EXPECT_TRUE is used
  // because gtest's ASSERT macros cannot stand in a function that returns a value.
  MyCompanyPage* openPage() {
    auto* page = new MyCompanyPage(scope, *router);
    host(page, 1024, 900);
    EXPECT_TRUE(waitUntil([&] { return page->notifier()->loaded() != nullptr; }));
    flushEvents();
    return page;
  }
  // Returning means that no save is running, not that one succeeded. It also works when the form
  // refuses the values and sends nothing, which the RUT test relies on for its wrong check digits.
  void pressSave(MyCompanyPage* page) {
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !page->notifier()->loaded()->isSaving; }));
    flushEvents();
  }
};

// One set of typed values goes through two saves, the first refused by the server and the second
// accepted. Nothing is typed again in between, so what the second save sends can come only from
// what the form kept.
TEST_F(CompanyPageTest, AFailedSaveKeepsWhatWasTypedAndTheNextSaveSendsItTrimmedAndSaysSoOnce) {
  serveOrganisation();
  MyCompanyPage* page = openPage();
  EXPECT_EQ(page->field(MyCompanyPage::name).edit->text(), "Almacén Sur");
  EXPECT_EQ(page->field(MyCompanyPage::email).edit->text(), "caja@almacensur.cl");
  EXPECT_EQ(page->actecoField()->valueText(), "Venta al por menor");

  // The outer spaces are deliberate. The field must still show them after the failed save, while
  // the request of the later save must hold "Almacén Norte" without them.
  type(page->field(MyCompanyPage::name).edit, QStringLiteral("  Almacén Norte "));
  type(page->field(MyCompanyPage::city).edit, QStringLiteral("Temuco "));
  QTest::mouseClick(page->actecoField()->clearButton(), Qt::LeftButton);
  server.fail(kUpdateOrganization, grpc::StatusCode::UNAVAILABLE, "");
  pressSave(page);
  EXPECT_EQ(snackText(), "No se pudo conectar con el servidor.");
  EXPECT_TRUE(snackIsError());
  EXPECT_EQ(page->field(MyCompanyPage::name).edit->text(), "  Almacén Norte ") << "typed values survive the failure";
  EXPECT_EQ(page->field(MyCompanyPage::city).edit->text(), "Temuco ");
  EXPECT_TRUE(page->actecoField()->valueText().isEmpty());
  EXPECT_TRUE(page->saveButton()->isEnabled());

  serveOrganisation();
  pressSave(page);
  const auto org = server.callsTo(kUpdateOrganization).back().request<organization::UpdateOrganizationRequest>();
  EXPECT_EQ(org.name(), "Almacén Norte");
  // The RUT was not edited here and goes out with its dots and small k. The local row keeps
  // another form, without dots, as the query in the refused-save test shows.
  EXPECT_EQ(org.tax_id(), "76.354.771-k");
  const organization::OrgSettingsData sent = settingsSent().back();
  EXPECT_EQ(sent.ciudad_origen(), "Temuco");
  EXPECT_EQ(sent.acteco_code(), "") << "a cleared activity is sent empty";
  EXPECT_EQ(sent.acteco_desc(), "");
  EXPECT_EQ(sent.nro_resol(), 80) << "the settings the page does not edit go back unchanged";
  EXPECT_EQ(snackText(), "Configuración guardada");
  EXPECT_FALSE(snackIsError());
  // After a successful save the field shows the stored name, so the spaces typed around it are
  // gone from the screen too.
  EXPECT_EQ(page->field(MyCompanyPage::name).edit->text(), "Almacén Norte");
  EXPECT_EQ(queryOne("SELECT giro_emis FROM sii_emisor_config WHERE org_id = 'org-1'"), "");

  // The bar is closed by hand first, since a second showing of the same text could not be told
  // from the first. Handling the pending events then gives a repeated message its chance to
  // appear.
  for (auto& window : windows)
    if (auto* bar = SnackBar::current(window.get())) bar->dismiss();
  flushEvents();
  EXPECT_TRUE(snackText().isEmpty()) << "the message is shown once, for its save";
}

// The form saves in place: what was typed counts as changes to ask about before leaving
// until a save succeeds; a failed save keeps them, and what the server stored is the new
// starting point, so leaving after a save asks nothing.
TEST_F(CompanyPageTest, TypedValuesAreChangesToAskAboutUntilASaveSucceeds) {
  serveOrganisation();
  MyCompanyPage* page = openPage();
  EXPECT_FALSE(pageHasUnsavedChanges(page)) << "the loaded values are the starting point";
  QLineEdit* city = page->field(MyCompanyPage::city).edit;
  city->setFocus();
  city->selectAll();
  // Real key clicks work here because the word is ASCII. The selectAll() before them makes the
  // first key replace the loaded city instead of adding to it.
  QTest::keyClicks(city, QStringLiteral("Temuco"));
  EXPECT_TRUE(pageHasUnsavedChanges(page));

  // This time the second of the two calls fails. The organisation is accepted, but the city
  // travels with the settings (ciudad_origen), so the edit still has to count as unsaved.
  server.fail(kUpdateOrgSettings, grpc::StatusCode::UNAVAILABLE, "");
  pressSave(page);
  ASSERT_TRUE(snackIsError());
  EXPECT_TRUE(pageHasUnsavedChanges(page)) << "a failed save stored nothing";

  serveOrganisation();
  pressSave(page);
  ASSERT_EQ(snackText(), "Configuración guardada");
  EXPECT_FALSE(pageHasUnsavedChanges(page)) << "what was saved is no change";

  QTest::keyClicks(page->field(MyCompanyPage::phone).edit, QStringLiteral("2"));
  EXPECT_TRUE(pageHasUnsavedChanges(page)) << "typing after the save counts again";
}

// The save button is clicked without pressSave(), as no call should start and there is nothing to
// wait for. Three spaces stand for a blank name, so a check for an empty string alone would let
// them through; the razón social is emptied as the contrast, a field that may stay blank.
TEST_F(CompanyPageTest, ABlankNameOrRutIsRequiredAndNothingIsSent) {
  serveOrganisation();
  MyCompanyPage* page = openPage();
  type(page->field(MyCompanyPage::name).edit, QStringLiteral("   "));
  type(page->field(MyCompanyPage::rut).edit, QString());
  type(page->field(MyCompanyPage::razonSocial).edit, QString());
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(page->field(MyCompanyPage::name).error->text(), "Campo requerido");
  EXPECT_EQ(page->field(MyCompanyPage::rut).error->text(), "Campo requerido");
  EXPECT_TRUE(page->field(MyCompanyPage::razonSocial).error->text().isEmpty()) << "the others may stay empty";
  EXPECT_TRUE(server.callsTo(kUpdateOrganization).empty());
  EXPECT_TRUE(server.callsTo(kUpdateOrgSettings).empty());
}

// The RUT's check digit is checked with the required fields, before the first call: a
// wrong one is refused under the field, with the keyboard in it, and nothing is sent.
TEST_F(CompanyPageTest, TheRutCheckDigitIsCheckedBeforeTheFirstCall) {
  serveOrganisation();
  MyCompanyPage* page = openPage();
  EXPECT_EQ(page->field(MyCompanyPage::rut).edit->placeholderText(), "76.543.210-3");
  // One page serves all the cases, so the call counts are taken anew before each save and compared
  // as differences. A total would mix in the calls of the valid cases that came before.
  for (const RutCase& c : kRutCases) {
    SCOPED_TRACE(c.typed);
    const size_t orgCalls = server.callsTo(kUpdateOrganization).size();
    const size_t settingsCalls = server.callsTo(kUpdateOrgSettings).size();
    type(page->field(MyCompanyPage::rut).edit, rutCaseText(c));
    // type() leaves the keyboard in the RUT field. Moving it to the button first is what gives the
    // focus check below its meaning: the refusal itself must bring the keyboard back.
    page->saveButton()->setFocus();
    pressSave(page);
    // A valid RUT adds exactly one organisation call and reaches the server as typed, with no
    // rewriting. A wrong one must leave both counters where they were, the settings call included.
    if (c.valid) {
      ASSERT_EQ(server.callsTo(kUpdateOrganization).size(), orgCalls + 1);
      EXPECT_EQ(server.callsTo(kUpdateOrganization).back().request<organization::UpdateOrganizationRequest>().tax_id(),
                c.typed);
      EXPECT_TRUE(page->field(MyCompanyPage::rut).error->isHidden());
    } else {
      EXPECT_EQ(page->field(MyCompanyPage::rut).error->text(), kWrongRutDigitMessage);
      EXPECT_EQ(QApplication::focusWidget(), page->field(MyCompanyPage::rut).edit);
      EXPECT_EQ(server.callsTo(kUpdateOrganization).size(), orgCalls);
      EXPECT_EQ(server.callsTo(kUpdateOrgSettings).size(), settingsCalls);
    }
  }
}

// The organisation goes first; when the server refuses it, nothing is stored, the RUT
// it names is marked and takes the keyboard. When it takes the organisation and refuses
// the settings, the message says what was stored and what was not, the field named takes
// the keyboard, and the home is told of the new name.
TEST_F(CompanyPageTest, ASaveRefusedAtEitherCallSaysWhatWasStoredAndMarksTheFieldToMend) {
  // The program's focus rules: while "Guardar" works the keyboard waits in the page's
  // first field, and comes back to the button when it is enabled again.
  ButtonKeys::install();
  serveOrganisation();
  MyCompanyPage* page = openPage();
  type(page->field(MyCompanyPage::name).edit, QStringLiteral("Almacén Norte"));
  // The check digit of this RUT is right, so the form lets it pass and the refusal comes from the
  // server. With the weights 2 to 7 repeating from the right the digits of 76543210 add up to 118;
  // 118 mod 11 is 8, and 11 - 8 gives the 3.
  type(page->field(MyCompanyPage::rut).edit, QStringLiteral("76.543.210-3"));
  type(page->field(MyCompanyPage::email).edit, QStringLiteral("caja@norte.cl"));

  server.fail(kUpdateOrganization, grpc::StatusCode::INVALID_ARGUMENT, "RUT inválido");
  page->saveButton()->setFocus();
  pressSave(page);
  // A refusal that carries a text is shown with that text, unlike the UNAVAILABLE failures with an
  // empty text, for which the page has its own connection message.
  EXPECT_EQ(snackText(), "RUT inválido");
  EXPECT_TRUE(snackIsError());
  EXPECT_EQ(page->field(MyCompanyPage::rut).error->text(), "RUT inválido");
  EXPECT_EQ(QApplication::focusWidget(), page->field(MyCompanyPage::rut).edit) << "not on Guardar";
  EXPECT_TRUE(server.callsTo(kUpdateOrgSettings).empty()) << "nothing is half saved";

  serveOrganisation();
  server.fail(kUpdateOrgSettings, grpc::StatusCode::INVALID_ARGUMENT, "Email no permitido");
  page->saveButton()->setFocus();
  pressSave(page);
  // This is the first settings call of the whole test, as the save before it stopped at the
  // organisation.
  ASSERT_EQ(server.callsTo(kUpdateOrgSettings).size(), 1u);
  EXPECT_EQ(snackText(),
            "Se guardaron el nombre, el RUT y el logo de la empresa; no se guardaron los demás datos: Email no permitido");
  EXPECT_TRUE(snackIsError());
  EXPECT_TRUE(page->field(MyCompanyPage::rut).error->isHidden()) << "the RUT was stored";
  EXPECT_EQ(page->field(MyCompanyPage::email).error->text(), "Email no permitido");
  EXPECT_EQ(QApplication::focusWidget(), page->field(MyCompanyPage::email).edit);
  EXPECT_EQ(page->field(MyCompanyPage::email).edit->text(), "caja@norte.cl") << "what was typed stays";
  // The save as a whole failed, yet the organisation half was accepted, so the loaded state must
  // already carry the new name.
  EXPECT_EQ(page->notifier()->loaded()->org.name, "Almacén Norte");
  // The row is a mix on purpose: the new RUT, accepted with the organisation, beside the old
  // email, whose settings call was refused. Writing both or neither would make the local row
  // differ from the server.
  EXPECT_EQ(queryOne("SELECT rut_emisor || '|' || email FROM sii_emisor_config WHERE org_id = 'org-1'"),
            "76543210-3|caja@almacensur.cl")
      << "the local row holds what the server holds";

  // Saved again, only the settings go, and the page says it is saved.
  serveOrganisation();
  pressSave(page);
  // Two organisation calls in all, one refused and one accepted. The third press adds none because
  // that half is already stored; the settings count reaches two through one refusal and this
  // success.
  EXPECT_EQ(server.callsTo(kUpdateOrganization).size(), 2u);
  ASSERT_EQ(server.callsTo(kUpdateOrgSettings).size(), 2u);
  EXPECT_EQ(settingsSent().back().email(), "caja@norte.cl");
  EXPECT_EQ(snackText(), "Configuración guardada");
  EXPECT_TRUE(page->field(MyCompanyPage::email).error->isHidden());
}

class PreferencesPageTest : public AdministrationFixture {
 protected:
  // The update handler echoes what it was sent, so the values stored after a save are those of the
  // request. The answer to GetParameters stays fixed at what was set here and does not follow the
  // updates. Calling this again also clears a failure set on either path.
  void serveParameters(qint64 leaseSize) {
    parameters::GetParametersResponse stored;
    stored.set_default_lease_size(leaseSize);
    stored.set_blind_cash_count(true);
    stored.set_commitment_notify_days_before(3);
    server.reply(kGetParameters, stored);
    server.onUnary<parameters::UpdateParametersRequest, parameters::GetParametersResponse>(
        kUpdateParameters, [](const parameters::UpdateParametersRequest& request, const ReceivedCall&) {
          parameters::GetParametersResponse answer;
          answer.set_default_lease_size(request.default_lease_size());
          answer.set_blind_cash_count(request.blind_cash_count());
          answer.set_require_open_shift(request.require_open_shift());
          answer.set_commitment_notify_days_before(request.commitment_notify_days_before());
          return answer;
        });
  }
  PreferencesPage* openPage() {
    auto* page = new PreferencesPage(scope, *router);
    host(page, 1024, 900);
    // Loading also ends when the load fails, which lets the error test open its page the same way.
    // A test that needs the values must not take this wait as proof of them.
    EXPECT_TRUE(waitUntil([&] { return !page->notifier()->state().loading; }));
    flushEvents();
    return page;
  }
};

// The box can show only an offered size, so for 250 it falls back to 100 while the page keeps the
// real number. Saving the shown text instead would turn 250 into 100 for a user who never touched
// the box.
TEST_F(PreferencesPageTest, ALeaseSizeOutsideTheChoicesShowsOneHundredAndGoesBackUnchanged) {
  serveOrganisation();
  serveParameters(250);
  PreferencesPage* page = openPage();
  EXPECT_EQ(page->leaseSizeBox()->currentText(), "100");
  EXPECT_EQ(page->sellsBox()->currentText(), "Productos y servicios");
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(snackText(), "Preferencias guardadas.");
  ASSERT_EQ(server.callsTo(kUpdateParameters).size(), 1u);
  EXPECT_EQ(server.callsTo(kUpdateParameters).back().request<parameters::UpdateParametersRequest>().default_lease_size(), 250);
  EXPECT_TRUE(server.callsTo(kUpdateOrgSettings).empty()) << "nothing else changed";
  EXPECT_EQ(queryOne("SELECT default_lease_size FROM parameters WHERE id = 1"), "250");

  // Picking a size stores that size; the layout chosen goes after the parameters.
  page->leaseSizeBox()->setCurrentIndex(page->leaseSizeBox()->findText("500"));
  // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
  // signal is sent by hand to stand for the pick.
  Q_EMIT page->leaseSizeBox()->activated(page->leaseSizeBox()->currentIndex());
  QTest::mouseClick(page->layoutPicker()->option(PosLayout::cafe), Qt::LeftButton);
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  // The layout is sent after the parameters, so the second parameters call alone does not end the
  // save. Without the check on saving, the settings could be read before the layout call arrived.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kUpdateParameters).size() == 2 && !page->notifier()->state().saving; }));
  EXPECT_EQ(server.callsTo(kUpdateParameters).back().request<parameters::UpdateParametersRequest>().default_lease_size(), 500);
  ASSERT_FALSE(settingsSent().empty());
  EXPECT_EQ(settingsSent().back().pos_layout(), "cafe");
}

TEST_F(PreferencesPageTest, AnUnreachableServerShowsTheLoadErrorWithARetry) {
  server.fail(kGetParameters, grpc::StatusCode::UNAVAILABLE, "");
  serveOrganisation();
  PreferencesPage* page = openPage();
  ASSERT_NE(page->errorView(), nullptr);
  EXPECT_TRUE(page->errorView()->isVisible());
  EXPECT_EQ(page->errorView()->messageLabel()->text(), "No se pudieron cargar las preferencias.");
  serveParameters(100);
  QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
  // Both conditions are needed: loading is already false while the old error is on screen, so that
  // half alone could end the wait before the retry had begun.
  ASSERT_TRUE(waitUntil([&] { return !page->notifier()->state().loading && !page->notifier()->state().loadError; }));
  flushEvents();
  EXPECT_FALSE(page->errorView()->isVisible());
}

}  // namespace
}  // namespace morvia::test
