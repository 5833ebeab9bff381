// Folio leases, boletas, facturas, emitter settings, parameters, device and status
// rows, and the raw facilities of the developer tools.
#include "database/daos/device_info_dao.h"
#include "database/daos/parameters_dao.h"
#include "database/daos/tax_document_daos.h"
#include "db_fixture.h"

using namespace morvia;
using namespace morvia::db;
using namespace morvia::db::test;

namespace {

// Leases are written through the DAO but checked with a raw select over the whole table, so a
// change to a lease that the test did not mean to touch is seen as well.
class FolioTest : public DbTest {
 protected:
  SiiFolioDao& dao() { return db().siiFolioDao(); }
  // id|next|active for every lease, by start.
  QStringList leases() {
    QStringList out;
    for (const auto& row : get(db().rawSelect("SELECT id, next_num, active FROM sii_folio_leases ORDER BY lease_start, id"))) {
      QStringList cols;
      for (const auto& [name, value] : row) cols << value.toDisplayString();
      out << cols.join('|');
    }
    return out;
  }
  // `next` is the next folio to hand out, so a value of end + 1 makes a lease that is used up. The
  // CAF text contains the id, which lets a test tell which lease a folio came from.
  void restored(const char* id, qint64 start, qint64 end, qint64 next, const char* env = "production", qint64 type = 39) {
    get(dao().saveRestoredLease({.id = id, .dteCode = type, .environment = env, .cafB64 = QString("CAF-") + id,
                                 .leaseStart = start, .leaseEnd = end, .nextNum = next}));
  }
};

TEST_F(FolioTest, LastFolioOfALeaseActivatesTheSpare) {
  // The lease runs to 100 and its next folio is 100, so exactly one is left. The spare b is saved
  // inactive and yet counts among the leases with folios.
  restored("a", 1, 100, 100);
  get(dao().saveLease({.id = "b", .dteCode = 39, .environment = "production", .cafB64 = "CAF-b", .leaseStart = 101,
                       .leaseEnd = 200, .active = false}));
  EXPECT_EQ(get(dao().blocksWithFoliosCount(39, "production")), 2);
  EXPECT_EQ(get(dao().assignNextFolio(39, "production")), (AssignedFolio{100, "CAF-a"}));
  // Handing out 100 moves a to 101, past its end, so the same call switches a off and b on. The
  // next folio, 101, then comes from b.
  EXPECT_EQ(leases(), (QStringList{"a|101|0", "b|101|1"}));
  EXPECT_EQ(get(dao().blocksWithFoliosCount(39, "production")), 1) << "a used-up lease does not count";
  EXPECT_EQ(get(dao().assignNextFolio(39, "production")), (AssignedFolio{101, "CAF-b"}));
}

TEST_F(FolioTest, FolioComesFromTheSmallestStartWhateverTheFlags) {
  restored("late", 500, 600, 550);
  // "early" is saved second and then switched off by hand, so neither the order of saving nor the
  // flag can explain why it is picked; its start of 1 against 500 does.
  restored("early", 1, 100, 99);
  get(db().rawUpdate("UPDATE sii_folio_leases SET active = 0 WHERE id = 'early'", {}));
  EXPECT_EQ(get(dao().assignNextFolio(39, "production"))->folio, 99);
  // After handing out 99 the next is 100, which still lies within the lease. Assigning also turned
  // its flag back on, and left that of "late" alone.
  EXPECT_EQ(leases(), (QStringList{"early|100|1", "late|550|1"})) << "not its last folio: stays active";
  EXPECT_EQ(get(dao().activeLease(39, "production"))->id, "early");
}

// Each lease fails on one condition only: the environment, the range (next 11 after an end of 10),
// or the document type 33 instead of 39.
TEST_F(FolioTest, NoLeaseOfTheTypeAndEnvironmentGivesNoneAndChangesNothing) {
  restored("dev", 1, 10, 1, "development");
  restored("used", 1, 10, 11);
  restored("factura", 1, 10, 1, "production", 33);
  const QStringList before = leases();
  EXPECT_FALSE(get(dao().assignNextFolio(39, "production")));
  EXPECT_EQ(leases(), before);
  EXPECT_EQ(get(dao().assignNextFolio(39, "development"))->folio, 1);
}

TEST_F(FolioTest, SavingALeaseAgainNeverMovesItsCounterBackwards) {
  const NewFolioLease leaseA{.id = "a", .dteCode = 39, .environment = "production", .cafB64 = "CAF",
                             .leaseStart = 1, .leaseEnd = 100, .active = true};
  get(dao().saveLease(leaseA));
  // Hands out folios 1 to 5, which leaves the counter at 6.
  for (int i = 0; i < 5; ++i) get(dao().assignNextFolio(39, "production"));
  // The lease flow saves the same lease again, and a restore from the server's
  // older copy comes in: both keep the counter at 6.
  get(dao().saveLease(leaseA));
  EXPECT_EQ(leases(), QStringList{"a|6|1"});
  restored("a", 1, 100, 3);
  EXPECT_EQ(leases(), QStringList{"a|6|1"});
  restored("a", 1, 100, 40);
  EXPECT_EQ(leases(), QStringList{"a|40|1"}) << "a larger restored counter is taken";
  // A next folio of 101 with an end of 100 means used up. Saving leaseA afterwards asks for an
  // active lease with its counter at the start, and neither may take effect, or folios would be
  // given out again.
  restored("a", 1, 100, 101);
  EXPECT_EQ(leases(), QStringList{"a|101|0"}) << "past its end it is inactive";
  get(dao().saveLease(leaseA));
  EXPECT_EQ(leases(), QStringList{"a|101|0"}) << "the kept counter decides the flag";
  EXPECT_FALSE(get(dao().assignNextFolio(39, "production"))) << "no folio is handed out twice";
}

TEST_F(FolioTest, NormalizeLeavesOneActiveLeasePerTypeAndEnvironment) {
  restored("a", 1, 100, 101);
  restored("b", 101, 200, 150);
  restored("c", 201, 300, 201);
  restored("d", 1, 50, 51, "development");
  restored("e", 1, 50, 10, "production", 33);
  get(db().rawUpdate("UPDATE sii_folio_leases SET active = 1", {}));
  get(dao().normalizeActiveFlags());
  // For type 39 in production, a is used up, so b is the lease with the smallest start that still
  // has folios, and c has to wait. d is used up in its own environment, and e is on its own under
  // type 33. The rows come by start and then id, hence d and e before b.
  EXPECT_EQ(leases(), (QStringList{"a|101|0", "d|51|0", "e|10|1", "b|150|1", "c|201|0"}));
}

TEST_F(DbTest, BoletaRowsGoFromPendingToIssuedToReported) {
  auto& dao = db().siiDteLocalDao();
  clock().setNow(at(4, 9));
  get(dao.insertPending("s1"));
  get(dao.setError("s1", "sin folios"));
  // Recording an error does not take the row out of the pending list, so the document can be tried
  // again.
  EXPECT_EQ(get(dao.pending()).size(), 1);
  EXPECT_EQ(get(dao.get("s1"))->lastError, "sin folios");
  clock().setNow(at(4, 10));
  get(dao.markIssued(39, "<xml/>", 55, 123456789012LL, "s1"));
  get(dao.insertPending("s1"));  // ignored: the issued row stays
  auto row = get(dao.get("s1"));
  EXPECT_EQ(row->status, "issued");
  EXPECT_FALSE(row->lastError);
  EXPECT_EQ(row->folio, 55);
  // The code is larger than 32 bits can hold, so a narrower type anywhere on its way to the table
  // and back would change it.
  EXPECT_EQ(row->internalCode, 123456789012LL);
  EXPECT_EQ(row->issuedAt, at(4, 10));
  // The row was inserted at 9:00, yet it says 10:00: markIssued() writes the creation time anew
  // along with the time of issue.
  EXPECT_EQ(row->createdAt, at(4, 10));
  EXPECT_EQ(get(dao.unreported()).size(), 1);
  get(dao.markReported("s1"));
  EXPECT_TRUE(get(dao.unreported()).isEmpty());
  get(dao.markIssued(39, "<xml/>", 56, 1, "s2", true));
  EXPECT_TRUE(get(dao.get("s2"))->reported) << "the remote path creates the row already reported";
  get(dao.setError("missing", "x"));
}

TEST_F(DbTest, InvoiceRowsKeepTheirFirstPendingStateAndTheirReportedFlag) {
  auto& dao = db().manualInvoicesDao();
  ManualInvoiceData f{.ciudad = "Santiago", .detalleJson = "[{\"x\":1}]", .id = "f1", .orgId = "o1",
                      .receptorRazonSocial = "Cliente SpA", .receptorRut = "76086428-5", .saleLocalId = QString("s1")};
  get(dao.insertPending(f));
  get(dao.setError("f1", "firma"));
  // Changes only the local struct. Inserting it again must not touch the stored row, which keeps
  // its city and its error.
  f.ciudad = "Otra";
  get(dao.insertPending(f));
  auto row = get(dao.getBySaleLocalId("s1"));
  EXPECT_EQ(row->ciudad, "Santiago");
  EXPECT_EQ(row->lastError, "firma");
  EXPECT_FALSE(row->folio);
  get(dao.markReported("f1"));
  get(dao.markIssued(f, "<xml/>", 7, 99));
  row = get(dao.getBySaleLocalId("s1"));
  EXPECT_EQ(row->status, "issued");
  // Issuing writes the invoice data it is given, so the new city arrives now, although the second
  // insertPending() had ignored it.
  EXPECT_EQ(row->ciudad, "Otra");
  EXPECT_TRUE(row->reported) << "issuing does not write the flag";
  EXPECT_FALSE(row->lastError);
  EXPECT_TRUE(get(dao.pending()).isEmpty());
  EXPECT_FALSE(get(dao.getBySaleLocalId("none")));
  ManualInvoiceData twin = f;
  // A different id with the same sale. The insert is accepted; it is the lookup by sale that then
  // fails, as it refuses to choose between two invoices.
  twin.id = "f2";
  get(dao.insertPending(twin));
  EXPECT_TRUE(failureOf(dao.getBySaleLocalId("s1"))) << "two invoices for one sale";
}

// The counter's attempt and the outbox's can meet on one factura: whichever commits
// second finds the document issued, takes no folio and overwrites nothing.
TEST_F(FolioTest, AnIssuedInvoiceTakesNoSecondFolioAndKeepsItsDocument) {
  restored("l33", 1, 10, 1, "production", 33);
  auto& invoices = db().manualInvoicesDao();
  const ManualInvoiceData f{.dteCode = 33, .environment = "production", .id = "f1", .orgId = "o1",
                            .receptorRazonSocial = "Cliente SpA", .receptorRut = "76086428-5",
                            .saleLocalId = QString("s1")};
  // reserveFolio() answers in one of two ways: `toSign` with a folio while the invoice is not
  // issued, or `issued` with the stored document once it is.
  const InvoiceFolio first = get(invoices.reserveFolio(f));
  ASSERT_TRUE(first.toSign);
  EXPECT_EQ(first.toSign->folio, 1);
  EXPECT_EQ(get(invoices.reserveFolio(f)).toSign, first.toSign) << "pending: holds its folio";
  EXPECT_EQ(get(invoices.markIssued(f, "<first/>", 1, 7)), (IssuedInvoice{1, "<first/>"}));

  const InvoiceFolio late = get(invoices.reserveFolio(f));
  EXPECT_FALSE(late.toSign);
  EXPECT_EQ(late.issued, (IssuedInvoice{1, "<first/>"}));
  // The caller gets back what is stored, not what it passed in, so whoever comes second ends up
  // with the first document.
  EXPECT_EQ(get(invoices.markIssued(f, "<second/>", 1, 8)), (IssuedInvoice{1, "<first/>"}));
  // The counter stands at 2 after three reservations and two attempts to issue, so only folio 1
  // was ever taken.
  EXPECT_EQ(leases(), QStringList{"l33|2|1"}) << "one folio handed out";
  EXPECT_EQ(get(invoices.get("f1"))->dteXml, "<first/>");
}

TEST_F(DbTest, EmitterSettingsWatchesAndTaxIdCheck) {
  auto& dao = db().siiEmisorConfigDao();
  Collector<QString> sells(dao.watchSells("o1"), &context_);
  ASSERT_TRUE(sells.waitFor(1));
  // Without a row for the organization the watch delivers an empty text, and setSells() then
  // reports 0 changed rows.
  EXPECT_EQ(sells.values.back(), "");
  EXPECT_EQ(get(dao.setSells("o1", "services")), 0) << "no row, nothing created";
  EXPECT_FALSE(get(dao.lacksTaxId("o1")));
  get(dao.upsert(SiiEmisorConfigCompanion{.orgId = "o1", .certMaterialEnc = "sealed-1", .updatedAt = at(1)}));
  EXPECT_FALSE(get(dao.lacksTaxId("o1"))) << "no selling choice yet";
  EXPECT_EQ(get(dao.setSells("o1", "products")), 1);
  ASSERT_TRUE(sells.waitFor(2));
  EXPECT_EQ(sells.values.back(), "products");
  // True needs all three at once: a row, a selling choice and no tax id. The checks before lacked
  // the row and then the choice; the upsert below supplies the id.
  EXPECT_TRUE(get(dao.lacksTaxId("o1")));
  get(dao.upsert(SiiEmisorConfigCompanion{.orgId = "o1", .rutEmisor = "76086428-5", .updatedAt = at(2)}));
  EXPECT_FALSE(get(dao.lacksTaxId("o1")));
  EXPECT_EQ(get(dao.get("o1"))->sells, "products") << "upsert keeps absent columns";
  get(dao.setPosLayout("o1", "cafe"));
  get(dao.upsert(SiiEmisorConfigCompanion{.orgId = "o2", .certMaterialEnc = "sealed-2", .updatedAt = at(2)}));
  // One row cleared means that o1 still had its "sealed-1", so the second upsert for o1, which
  // left that column out, had kept it.
  EXPECT_EQ(get(dao.clearMaterialExcept("o2")), 1);
  EXPECT_EQ(get(dao.get("o1"))->certMaterialEnc, "");
  EXPECT_EQ(get(dao.get("o2"))->certMaterialEnc, "sealed-2");
  get(db().rawStatement("SELECT 1"));
  // Delivers whatever is still queued before the count is checked; a late repeat could otherwise
  // arrive after the comparison and go unnoticed.
  morvia::test::flushEvents();
  EXPECT_EQ(sells.values, (std::vector<QString>{"", "products"})) << "unchanged texts are not repeated";
}

TEST_F(DbTest, ParametersRowIsCreatedWhenMissingAndReplacedInPlace) {
  Collector<std::optional<Parameter>> watched(db().parametersDao().watch(), &context_);
  ASSERT_TRUE(watched.waitFor(1));
  get(db().transaction([](SqliteConnection& c) { c.execute(QStringLiteral("DELETE FROM parameters")); }));
  // Reading the lease size is enough to bring back the deleted row, with the same defaults that a
  // new file gets.
  EXPECT_EQ(get(db().parametersDao().getDefaultLeaseSize()), 100);
  EXPECT_EQ(RawFile(path()).rows("SELECT * FROM parameters"), QStringList{"1|100|1|3|0"});
  get(db().parametersDao().replaceFromRemote(
      {.blindCashCount = false, .commitmentNotifyDaysBefore = 7, .defaultLeaseSize = 50, .requireOpenShift = true}));
  EXPECT_EQ(RawFile(path()).rows("SELECT * FROM parameters"), QStringList{"1|50|0|7|1"});
  // Waits for the new size and not for a number of deliveries, since the deletion and the
  // re-creation may cause deliveries of their own.
  ASSERT_TRUE(morvia::test::waitUntil([&] { return watched.values.back() && watched.values.back()->defaultLeaseSize == 50; }));
  const Parameter p = *watched.values.back();
  EXPECT_EQ(p.id, 1);
  EXPECT_FALSE(p.blindCashCount);
  EXPECT_EQ(p.commitmentNotifyDaysBefore, 7);
  EXPECT_TRUE(p.requireOpenShift);
}

TEST_F(DbTest, DeviceRowIsReplacedWholeAndStatusRowsAreUpserted) {
  DeviceInfoDao device(db());
  auto row = [](const char* id) {
    return DeviceInfoLocalCompanion{.id = id, .storeId = "st", .name = "Caja 1", .certFingerprint = "fp",
                                    .createdAt = "2026-01-01T00:00:00Z"};
  };
  get(device.save(row("d1")));
  get(device.save(row("d2")));
  // Saving d2 removes d1, although the ids differ: the table is meant to hold a single row, and
  // get() fails when it finds more.
  EXPECT_EQ(get(device.get())->id, "d2");
  EXPECT_EQ(get(device.get())->environment, "production");
  EXPECT_TRUE(failureOf(device.save(DeviceInfoLocalCompanion{.id = "d3"})));
  // d3 lacks required columns, so its insert fails. That d2 is still there shows that removing the
  // old row and inserting the new one succeed or fail together.
  EXPECT_EQ(get(device.get())->id, "d2") << "a failed save keeps the previous row";
  get(db().rawUpdate("INSERT INTO device_info_local (id, store_id, name, cert_fingerprint, created_at) "
                     "VALUES ('x', 's', 'n', 'f', 't')", {}));
  EXPECT_TRUE(failureOf(device.get())) << "more than one row";
  EXPECT_EQ(get(device.clear()), 2);
  EXPECT_FALSE(get(device.get()));
  EXPECT_EQ(get(device.clear()), 0);

  auto& status = db().appStatusDao();
  Collector<QList<AppStatusData>> watched(status.watchAll(), &context_);
  ASSERT_TRUE(watched.waitFor(1));
  get(status.upsert("SALE_SYNC_STATUS", "Sincronización de Ventas", "ERROR"));
  ASSERT_TRUE(watched.waitFor(2));
  get(status.upsert(app_status::saleSync, true));
  ASSERT_TRUE(watched.waitFor(3));
  // The same status again is still a write to the table: emitted once more.
  get(status.upsert(app_status::saleSync, true));
  ASSERT_TRUE(watched.waitFor(4));
  morvia::test::flushEvents();
  EXPECT_EQ(watched.values.size(), 4u) << "at once, then ERROR, OK, OK";
  ASSERT_EQ(watched.values.back().size(), 1);
  // The flag true is stored as "OK", under the same code as the ERROR written before, so the list
  // still has one row.
  EXPECT_EQ(watched.values.back()[0], (AppStatusData{"SALE_SYNC_STATUS", "Sincronización de Ventas", "OK"}));
  get(status.upsert(app_status::productSync, false));
  ASSERT_TRUE(watched.waitFor(5));
  EXPECT_EQ(watched.values.back().size(), 2);
}

TEST_F(DbTest, RawFacilitiesReadWriteAndAnnounceNothing) {
  std::vector<QSet<QString>> published;
  // Listens to the signal that tells watched queries which tables changed, and collects each set
  // of names it carries.
  QObject::connect(&db().executor(), &QueryExecutor::tablesChanged, &context_,
                   [&](const QSet<QString>& t) { published.push_back(t); });
  EXPECT_EQ(get(db().rawUpdate("UPDATE cities SET name = ? WHERE code = ?", {SqlValue(QString("Arica!")), SqlValue(QString("arica"))})), 1);
  get(db().rawStatement("DELETE FROM acteco"));
  const auto rows = get(db().rawSelect("SELECT code, name, sort_order FROM cities WHERE code = 'arica'"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0].first, "code");
  EXPECT_EQ(rows[0][1].second, SqlValue(QString("Arica!")));
  EXPECT_EQ(rows[0][2].second, SqlValue(10));
  EXPECT_FALSE(get(db().rawSelectSingle("SELECT * FROM cities WHERE code = 'nowhere'")));
  EXPECT_EQ(db().allSchemaEntities().size(), 26u);

  // A transaction commits when its block returns and rolls back when it throws.
  get(db().transaction([](SqliteConnection& c) { AppDatabase::rawUpdate(c, "DELETE FROM cities WHERE code = 'castro'", {}); }));
  EXPECT_TRUE(failureOf(db().transaction([](SqliteConnection& c) {
    AppDatabase::rawUpdate(c, "DELETE FROM cities", {});
    throw Failure(QStringLiteral("cancelado"));
  })));
  // Of the 32 seeded cities only "castro" is gone. The delete of all rows ran before the
  // exception, so it must have been rolled back.
  EXPECT_EQ(get(db().rawSelect("SELECT code FROM cities")).size(), 31);
  morvia::test::flushEvents();
  EXPECT_TRUE(published.empty()) << "raw changes announce nothing to watched queries";
}

}  // namespace
