// Changing organisation wipes the local data only when nothing is left to send: a tax
// document issued here but not yet reported counts as unsent.
#include "dte_fixture.h"

#include "database/database_providers.h"
#include "features/auth/data/services/local_data_guard.h"

namespace morvia::test {
namespace {

class OrgChangeGuardTest : public DteFixture {};

TEST_F(OrgChangeGuardTest, IssuedButUnreportedDocumentsHoldBackTheWipe) {
  LocalDataGuard guard(scope.read(db::appDatabaseProvider), prefs.get());
  EXPECT_EQ(settle(guard.pendingUploads()).value, 0);
  exec(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, status, folio, reported, created_at) VALUES "
                      "('b-issued', 'issued', 1, 0, 0), ('b-reported', 'issued', 2, 1, 0), ('b-pending', 'pending', "
                      "NULL, 0, 0)"));
  exec(QStringLiteral("INSERT INTO manual_invoices_local (id, org_id, receptor_rut, receptor_razon_social, status, "
                      "reported) VALUES ('f-issued', 'o', '1-9', 'R', 'issued', 0), ('f-reported', 'o', '1-9', 'R', "
                      "'issued', 1)"));
  EXPECT_EQ(settle(guard.pendingUploads()).value, 3);
}

}  // namespace
}  // namespace morvia::test
