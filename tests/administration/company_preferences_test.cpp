// The company and preferences tabs as real widgets against the gRPC test server: what a
// save sends, the typed values a failed save keeps, the required fields, the message
// of a successful save, and a folios-per-block size outside the offered four.
#include "administration_fixture.h"
#include "core/widgets/picker_fields.h"
#include "features/administration/presentation/pages/my_company_page.h"
#include "features/administration/presentation/pages/preferences_page.h"
#include "features/administration/presentation/widgets/pos_layout_picker.h"
#include "features/administration/presentation/providers/preferences_notifier.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "proto/parameters.pb.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using namespace test_routes;

const std::string kGetParameters = "/parameters.ParametersService/GetParameters";
const std::string kUpdateParameters = "/parameters.ParametersService/UpdateParameters";

class CompanyPageTest : public AdministrationFixture {
 protected:
  MyCompanyPage* openPage() {
    auto* page = new MyCompanyPage(scope, *router);
    host(page, 1024, 900);
    EXPECT_TRUE(waitUntil([&] { return page->notifier()->loaded() != nullptr; }));
    flushEvents();
    return page;
  }
  void pressSave(MyCompanyPage* page) {
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !page->notifier()->loaded()->isSaving; }));
    flushEvents();
  }
};

TEST_F(CompanyPageTest, AFailedSaveKeepsWhatWasTypedAndTheNextSaveSendsItTrimmedAndSaysSoOnce) {
  serveOrganisation();
  MyCompanyPage* page = openPage();
  EXPECT_EQ(page->field(MyCompanyPage::name).edit->text(), "Almacén Sur");
  EXPECT_EQ(page->field(MyCompanyPage::email).edit->text(), "caja@almacensur.cl");
  EXPECT_EQ(page->actecoField()->valueText(), "Venta al por menor");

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
  EXPECT_EQ(org.tax_id(), "76.123.456-k");
  const organization::OrgSettingsData sent = settingsSent().back();
  EXPECT_EQ(sent.ciudad_origen(), "Temuco");
  EXPECT_EQ(sent.acteco_code(), "") << "a cleared activity is sent empty";
  EXPECT_EQ(sent.acteco_desc(), "");
  EXPECT_EQ(sent.nro_resol(), 80) << "the settings the page does not edit go back unchanged";
  EXPECT_EQ(snackText(), "Configuración guardada");
  EXPECT_FALSE(snackIsError());
  EXPECT_EQ(page->field(MyCompanyPage::name).edit->text(), "Almacén Norte");
  EXPECT_EQ(queryOne("SELECT giro_emis FROM sii_emisor_config WHERE org_id = 'org-1'"), "");

  for (auto& window : windows)
    if (auto* bar = SnackBar::current(window.get())) bar->dismiss();
  flushEvents();
  EXPECT_TRUE(snackText().isEmpty()) << "the message is shown once, for its save";
}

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

class PreferencesPageTest : public AdministrationFixture {
 protected:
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
    EXPECT_TRUE(waitUntil([&] { return !page->notifier()->state().loading; }));
    flushEvents();
    return page;
  }
};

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
  Q_EMIT page->leaseSizeBox()->activated(page->leaseSizeBox()->currentIndex());
  QTest::mouseClick(page->layoutPicker()->option(PosLayout::cafe), Qt::LeftButton);
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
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
  ASSERT_TRUE(waitUntil([&] { return !page->notifier()->state().loading && !page->notifier()->state().loadError; }));
  flushEvents();
  EXPECT_FALSE(page->errorView()->isVisible());
}

}  // namespace
}  // namespace morvia::test
