// The outbox's single-flight runs and what it tells the sale upload.
#include "dte_fixture.h"

#include "features/dte/data/services/dte_outbox_service_impl.h"
#include "proto/sii.pb.h"

namespace morvia::test {
namespace {

// Checks how overlapping calls to the outbox behave and which documents it counts as unreported. A
// call made while a run of the same kind is in progress joins it and shares its outcome, success
// or error. One outbox_ per test is essential here, since the calls must meet in the same object
// to be joined. Results are read from the document tables, the folio counter and the server's call
// log.
class OutboxTest : public DteFixture {
 protected:
  std::shared_ptr<DteOutboxServiceImpl> outbox() {
    if (!outbox_) {
      // One context feeds the database handle and both emission services, so they all work on the
      // same data.
      const DteContext c = context();
      outbox_ = std::make_shared<DteOutboxServiceImpl>(c.database, std::make_shared<BoletaEmissionServiceImpl>(c),
                                                       std::make_shared<FacturaEmissionServiceImpl>(c));
    }
    return outbox_;
  }
  bool unreported() {
    auto out = settle(outbox()->hasUnreported());
    EXPECT_FALSE(out.failure);
    return out.value.value_or(false);
  }
  std::shared_ptr<DteOutboxServiceImpl> outbox_;
};

TEST_F(OutboxTest, JoinedCallsShareOneRunAndItsError) {
  signIn();
  enrol();
  configureEmitter();
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"), 1);
  exec(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, status, created_at) VALUES ('sale-1', 'pending', "
                      "0)"));
  // Both calls are made before either is settled; settling the first one earlier would leave no
  // run to join.
  QFuture<void> first = outbox()->signPending();
  QFuture<void> second = outbox()->signPending();
  EXPECT_TRUE(settle(first).ok);
  EXPECT_TRUE(settle(second).ok);
  EXPECT_EQ(queryOne(QStringLiteral("SELECT status FROM sii_dte_local")), QStringLiteral("issued"));
  EXPECT_EQ(number(QStringLiteral("SELECT next_num FROM sii_folio_leases")), 2)
      << "the second call joined the run: two runs would each have taken a folio";
  sii::ReportFolioConsumptionResponse accepted;
  server.reply("/sii.SiiService/ReportFolioConsumption", accepted);
  QFuture<void> reportA = outbox()->reportPending();
  QFuture<void> reportB = outbox()->reportPending();
  EXPECT_TRUE(settle(reportA).ok);
  EXPECT_TRUE(settle(reportB).ok);
  // A single pending document was issued, and the two joined calls reported it once.
  EXPECT_EQ(server.callsTo("/sii.SiiService/ReportFolioConsumption").size(), 1u);

  // A run that fails with an error nobody records: every joiner gets it, the invoice
  // half never runs, and the next call starts afresh.
  exec(QStringLiteral("INSERT INTO manual_invoices_local (id, org_id, receptor_rut, receptor_razon_social, status, "
                      "last_error) VALUES ('inv', 'org-1', '1-9', 'X', 'pending', 'antes')"));
  // Without its table the boleta half fails on its first query, an error that cannot be written to
  // any document row.
  exec(QStringLiteral("ALTER TABLE sii_dte_local RENAME TO sii_dte_local_gone"));
  QFuture<void> a = outbox()->signPending();
  QFuture<void> b = outbox()->signPending();
  auto ra = settle(a);
  auto rb = settle(b);
  ASSERT_TRUE(ra.failure);
  ASSERT_TRUE(rb.failure);
  EXPECT_EQ(ra.failure->message(), rb.failure->message());
  // The text 'antes' is a marker: had the invoice half tried this pending invoice, last_error
  // would be expected to change.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT last_error FROM manual_invoices_local")), QStringLiteral("antes"));
  // The table must be back before the next call, or that run would fail for the same reason as
  // before.
  exec(QStringLiteral("ALTER TABLE sii_dte_local_gone RENAME TO sii_dte_local"));
  EXPECT_TRUE(settle(outbox()->signPending()).ok) << "a failed run frees its slot";

  // Signing and reporting are independent slots.
  // Signing and reporting runs are independent and may overlap.
  QFuture<void> signing = outbox()->signPending();
  QFuture<void> reporting = outbox()->reportPending();
  EXPECT_TRUE(settle(signing).ok);
  EXPECT_TRUE(settle(reporting).ok);
}

TEST_F(OutboxTest, HasUnreportedCountsOnlyIssuedDocuments) {
  EXPECT_FALSE(unreported());
  exec(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, status, created_at) VALUES ('p', 'pending', "
                      "0)"));
  EXPECT_FALSE(unreported()) << "pending documents are not unreported ones";
  // Issued and already reported, so it does not count either.
  exec(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, status, folio, reported, created_at) VALUES ('i', "
                      "'issued', 5, 1, 0)"));
  EXPECT_FALSE(unreported());
  // An invoice alone is enough: the answer covers both document tables.
  exec(QStringLiteral("INSERT INTO manual_invoices_local (id, org_id, receptor_rut, receptor_razon_social, status, "
                      "folio, reported) VALUES ('inv', 'org-1', '1-9', 'X', 'issued', 3, 0)"));
  EXPECT_TRUE(unreported());
  exec(QStringLiteral("UPDATE manual_invoices_local SET reported = 1"));
  // The roles are now swapped, with the invoice reported and the boleta not, so each table is
  // shown to count by itself.
  exec(QStringLiteral("UPDATE sii_dte_local SET reported = 0 WHERE sale_local_id = 'i'"));
  EXPECT_TRUE(unreported());
}

}  // namespace
}  // namespace morvia::test
