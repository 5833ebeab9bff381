/*
 * Runs the org_config pull against a scripted server and checks the settings columns, the mark and
 * the requests sent. One test follows a single row through successive pulls, so its steps depend
 * on their order: the row starts without selling settings, is filled in two answers, then meets an
 * unchanged answer and a failure.
 */
#include "proto/organization.pb.h"
#include "sync_pull_fixture.h"

namespace morvia::test {
namespace {

using OrgConfigSync = organization::GetOrgConfigSyncRequest;
const std::string kOrgConfigSyncPath = "/organization.OrganizationService/GetOrgConfigSync";

// The two parameters are the settings the test leaves empty or changes between answers; the rest
// is fixed. The time has microseconds, which the mark must keep.
organization::GetOrgConfigSyncResponse changedConfig(const std::string& scaleEncoding, const std::string& posLayout) {
  organization::GetOrgConfigSyncResponse answer;
  answer.set_changed(true);
  auto* config = answer.mutable_config();
  config->set_tax_id("76.123.456-k");
  config->set_updated_at("2025-03-01T10:00:00.000450Z");
  auto* s = config->mutable_settings();
  s->set_razon_social("Almacén Sur SpA");
  s->set_acteco_desc("Venta al por menor");
  s->set_tax_rate_pct(19);
  s->set_nro_resol(80);
  s->set_sells("everything");
  s->set_scale_encoding(scaleEncoding);
  s->set_pos_layout(posLayout);
  return answer;
}

class OrgConfigPullTest : public SyncPullFixture {};

TEST_F(OrgConfigPullTest, WritesOnlyTheSettingsColumnsAndAsksForEverythingUntilTheyAreFilled) {
  // A row made by the certificate pull: certificate columns set, selling settings empty.
  exec(QStringLiteral("INSERT INTO sii_emisor_config (org_id, cert_holder_name, updated_at) "
                      "VALUES ('org-1', 'Ana Pérez', 1735689600)"));
  // A mark is present from the start, yet the first request must go out without it because the
  // settings are not filled.
  prefs->setValue(QStringLiteral("org_config_last_update_at_org-1"), QStringLiteral("2025-02-01T00:00:00.000Z"));
  server.reply(kOrgConfigSyncPath, changedConfig("barcode", ""));
  EXPECT_EQ(pull(QStringLiteral("org_config")), SyncOutcome::success(1));
  // Of the values sent, barcode is stored as price, whereas weight is later kept as it is. The
  // holder name at the end shows that the certificate columns survive.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT rut_emisor || '|' || giro_emis || '|' || sells || '|' || scale_encoding || "
                                    "'|' || cert_holder_name FROM sii_emisor_config")),
            QStringLiteral("76123456-K|Venta al por menor|everything|price|Ana Pérez"));
  EXPECT_EQ(prefs->value(QStringLiteral("org_config_last_update_at_org-1")).toString(),
            QStringLiteral("2025-03-01T10:00:00.000450Z"));

  // pos_layout is still empty: the next request is full again, whatever the mark.
  server.reply(kOrgConfigSyncPath, changedConfig("weight", "grid"));
  EXPECT_EQ(pull(QStringLiteral("org_config")), SyncOutcome::success(1));
  // Filled now: the next request carries the mark; an unchanged answer writes nothing.
  organization::GetOrgConfigSyncResponse unchanged;
  unchanged.set_changed(false);
  server.reply(kOrgConfigSyncPath, unchanged);
  EXPECT_EQ(pull(QStringLiteral("org_config")), SyncOutcome::success(0));
  // One entry for each of the three pulls: empty while sells and the others were missing, empty
  // while pos_layout was, then the mark.
  EXPECT_EQ(marksSentTo<OrgConfigSync>(kOrgConfigSyncPath),
            (std::vector<std::string>{"", "", "2025-03-01T10:00:00.000450Z"}));
  // The unchanged answer carries no settings, so these values must still be those of the second
  // pull.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT scale_encoding || '|' || pos_layout FROM sii_emisor_config")),
            QStringLiteral("weight|grid"));

  server.fail(kOrgConfigSyncPath, grpc::StatusCode::NOT_FOUND, "");
  EXPECT_EQ(pull(QStringLiteral("org_config")), SyncOutcome::failure(QStringLiteral("Configuración no encontrada.")));
}

}  // namespace
}  // namespace morvia::test
