/*
 * Puts one signed-in organisation behind the test server and gives the settings tests the means to
 * answer, observe and display. A test first calls serveOrganisation(), then lays a failure or a
 * hold over single paths, and only then loads a notifier or shows a page. The update handlers echo
 * the request and do not alter what a later load returns. settingsSent() reads the server's record
 * of calls, and answerHeldUpdates() completes what a hold kept open. Pages shown through host()
 * live in the windows that the snack bar helpers search and that TearDown() closes before the
 * scope's own teardown.
 */
#pragma once
// The suite's fixture: the auth suite's scope (real database file, real preferences,
// the gRPC test server) with a fake clock, the printing suite's stand-in printers, a signed-in session of "org-1", and the
// organisation service's answers built from a few fields.
#include "auth_fixture.h"
#include "core/providers/clock.h"
#include "core/providers/core_providers.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/printing/domain/printer_providers.h"
#include "grpc/test_routes.h"
#include "printing_fixture.h"
#include "proto/organization.pb.h"
#include "proto/store.pb.h"
#include "test_helpers.h"
#include "screens/test_windows.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace morvia::test {

class SettingsFixture : public AuthFixture {
 protected:
  // The base class goes first because it prepares the scope. The overrides follow before a test
  // reads a provider, so the code under test gets the fake clock and printers from the start.
  void SetUp() override {
    AuthFixture::SetUp();
    scope.overrideValue<Clock>(clockProvider, clock);
    scope.overrideValue<platform::ThermalPrintersService>(thermalPrintersPluginProvider, printers);
    storeSession(QStringLiteral("org-1"));
  }
  // Overlays and snack bars are dismissed while their windows still exist, and the windows go
  // before the base teardown, because the pages in them were built on the scope. The flushes let
  // pending events run between these steps.
  void TearDown() override {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    for (auto& window : windows)
      if (auto* bar = SnackBar::current(window.get())) bar->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
    AuthFixture::TearDown();
  }

  // Returns a fresh message, so a test can change its copy and pass it to serveOrganisation(). The
  // encoding is "weight" because "price" is also the fallback and would hide a value that was not
  // read.
  static organization::OrgSettingsData storedSettings() {
    organization::OrgSettingsData s;
    s.set_tax_rate_pct(19);
    s.set_scale_encoding("weight");
    s.set_razon_social("Almacén Sur SpA");
    s.set_acteco_code("471100");
    s.set_acteco_desc("Venta al por menor");
    s.set_dir_origen("Av. Matta 120");
    s.set_cmna_origen("Santiago");
    s.set_ciudad_origen("Santiago");
    s.set_cdg_sii_sucur("81234");
    s.set_fono("+56 2 2345 6789");
    s.set_email("caja@almacensur.cl");
    s.set_fch_resol("2000-11-07");
    s.set_nro_resol(80);
    s.set_sells("both");
    s.set_pos_layout("market");
    return s;
  }

  // The server holds this organisation, these settings and two stores; updates are answered with
  // what they sent (the organisation keeps its id).
  void serveOrganisation(const organization::OrgSettingsData& settings = storedSettings()) {
    organization::GetOrganizationResponse org;
    org.set_id("org-1");
    org.set_name("Almacén Sur");
    // Dots and a small k, unlike the local row's form 76354771-K, let a test tell the server's
    // text from the normalised one.
    org.set_tax_id("76.354.771-k");
    org.set_country_code("CL");
    server.reply(test_routes::kOrganization, org);
    organization::GetOrgSettingsResponse answer;
    answer.set_org_id("org-1");
    *answer.mutable_settings() = settings;
    server.reply(test_routes::kGetOrgSettings, answer);
    store::GetStoresByOrgResponse stores;
    auto* centre = stores.add_stores();
    centre->set_id("st-1");
    centre->set_name("Centro");
    centre->set_address("Av. Matta 120");
    centre->set_commune("Santiago");
    centre->set_city("Santiago");
    centre->set_price_list_id("pl-1");
    // Has nothing but its id, to show that missing fields arrive as empty texts.
    stores.add_stores()->set_id("st-2");
    server.reply(test_routes::kStores, stores);
    // The answer is built from the request alone; the organisation reply set above stays as it
    // was, so loading after an update gives the original name and tax id.
    server.onUnary<organization::UpdateOrganizationRequest, organization::UpdateOrganizationResponse>(
        test_routes::kUpdateOrganization, [](const organization::UpdateOrganizationRequest& request, const ReceivedCall&) {
          organization::UpdateOrganizationResponse stored;
          stored.set_id("org-1");
          stored.set_name(request.name());
          stored.set_tax_id(request.tax_id());
          stored.set_avatar_path(request.avatar_path());
          return stored;
        });
    server.onUnary<organization::UpdateOrgSettingsRequest, organization::UpdateOrgSettingsResponse>(
        test_routes::kUpdateOrgSettings,
        [](const organization::UpdateOrgSettingsRequest& request, const ReceivedCall&) {
          organization::UpdateOrgSettingsResponse stored;
          *stored.mutable_settings() = request.settings();
          return stored;
        });
  }

  // Answers the updates held so far with what they sent.
  void answerHeldUpdates() {
    // The path decides which message type the request is parsed as. Open calls on other paths are
    // skipped and stay open; the two updates get their response first and are then finished.
    for (const auto& call : server.openCalls()) {
      const ReceivedCall& received = call->received();
      if (received.path == test_routes::kUpdateOrgSettings) {
        organization::UpdateOrgSettingsResponse stored;
        *stored.mutable_settings() = received.request<organization::UpdateOrgSettingsRequest>().settings();
        call->write(stored);
      } else if (received.path == test_routes::kUpdateOrganization) {
        const auto request = received.request<organization::UpdateOrganizationRequest>();
        organization::UpdateOrganizationResponse stored;
        stored.set_id("org-1");
        stored.set_name(request.name());
        stored.set_tax_id(request.tax_id());
        call->write(stored);
      } else {
        continue;
      }
      call->finish();
    }
  }

  // In order of arrival, with held requests included, so a test can read what was sent before it
  // is answered.
  std::vector<organization::OrgSettingsData> settingsSent() const {
    std::vector<organization::OrgSettingsData> out;
    for (const auto& call : server.callsTo(test_routes::kUpdateOrgSettings))
      out.push_back(call.request<organization::UpdateOrgSettingsRequest>().settings());
    return out;
  }

  // Shows `page` in a window of the given size.
  QWidget* host(QWidget* page, int width = 1024, int height = 700) {
    return windows.host(page, width, height);
  }

  QString snackText() const {
    // The first window with a snack bar decides; without one the text is empty.
    for (const auto& window : windows)
      if (auto* bar = SnackBar::current(window.get())) return bar->text();
    return {};
  }
  bool snackIsError() const {
    // False also when no snack bar is shown, so a check for "no error" means something only
    // together with a check of the text.
    for (const auto& window : windows)
      if (auto* bar = SnackBar::current(window.get())) return bar->kind() == SnackBarKind::error;
    return false;
  }

  // Shared with the scope from SetUp() on: moving the time here during a test changes it for the
  // code under test too.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeThermalPrinters> printers = std::make_shared<FakeThermalPrinters>();
  TestWindows windows;
};

}  // namespace morvia::test
