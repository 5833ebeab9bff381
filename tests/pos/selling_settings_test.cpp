// What the counter reads of the organisation: its selling settings from the emitter row
// of the session's organisation, and the payment kinds of the local table.
#include "core/session/session_provider.h"
#include "database/dao/db_fixture.h"
#include "database/daos/reference_daos.h"
#include "database/daos/tax_document_daos.h"
#include "features/payments/presentation/providers/payment_kinds_provider.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"
#include "test_preferences.h"

namespace morvia {
namespace {

using namespace morvia::db;
using db::test::get;
using morvia::test::waitUntil;

class SellingSettingsTest : public db::test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The empty deleter makes this a borrowed handle: db_ keeps the ownership, and a normal
    // deleter would destroy the database twice.
    database = std::shared_ptr<AppDatabase>(db_.get(), [](AppDatabase*) {});
    // The datasource reaches the preferences through a pointer to the fixture's field. They are
    // declared before the session, so they are destroyed after it.
    session = std::make_shared<SessionNotifier>(
        std::make_shared<SessionLocalDatasource>([this] { return &preferences; }));
    session->build();
  }
  // Saves a complete session in which the organisation is the one part that varies, so a second
  // call acts as a switch of organisation without signing out first.
  void signInto(const char* org) {
    AuthSession s;
    s.orgId = QString::fromLatin1(org);
    s.sessionToken = QStringLiteral("tok");
    s.userId = QStringLiteral("u1");
    session->save(s);
  }
  morvia::test::TestPreferences preferences;
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<SessionNotifier> session;
};

TEST_F(SellingSettingsTest, FollowTheSessionOrganisationAndItsRow) {
  get(db().siiEmisorConfigDao().upsert(SiiEmisorConfigCompanion{.orgId = "o1", .taxRatePct = 10.0, .sells = "both",
                                                               .scaleEncoding = "weight", .posLayout = "market",
                                                               .updatedAt = at(1)}));
  get(db().siiEmisorConfigDao().upsert(SiiEmisorConfigCompanion{.orgId = "o2", .taxRatePct = 0.0, .sells = "otro",
                                                               .updatedAt = at(1)}));
  // Both rows are already stored, yet the state stays at its defaults, because a row is looked up
  // by the session's organisation and there is none.
  OrgSellingSettingsNotifier settings(session, database);
  EXPECT_EQ(settings.state(), OrgSellingSettings{}) << "no organisation: the defaults";

  signInto("o1");
  // The values in order are rate, layout, what is sold and scale encoding, each different from its
  // default, so a column that was not read would show.
  const OrgSellingSettings o1{10, PosLayout::market, OrgSells::both, ScaleEncoding::weight};
  ASSERT_TRUE(waitUntil([&] { return settings.state() == o1; }));

  get(db().siiEmisorConfigDao().setPosLayout("o1", "cafe"));
  // Nobody signs in again here: writing the row has to be enough for the notifier to change its
  // state.
  ASSERT_TRUE(waitUntil([&] { return settings.state().posLayout == PosLayout::cafe; }));

  // A rate that is not positive and an unknown code read as the defaults.
  signInto("o2");
  // The state before this was that of o1, so reaching the defaults proves that the switch was
  // followed. The rate 0.0 reads as 19 and "otro" as products.
  ASSERT_TRUE(waitUntil([&] { return settings.state() == OrgSellingSettings{}; }));
  signInto("o3");  // no row at all
  // The state already equals the defaults, so there is no change to wait for. Running the pending
  // events gives a late read the chance to spoil it before the check.
  morvia::test::flushEvents();
  EXPECT_EQ(settings.state(), OrgSellingSettings{});

  session->clear();
  EXPECT_EQ(settings.state(), OrgSellingSettings{});
}

TEST_F(SellingSettingsTest, RowTextsThatAreNotExactNamesReadAsTheDefaults) {
  struct Case {
    double rate;
    const char* layout;
    const char* sells;
    const char* encoding;
    OrgSellingSettings read;
  };
  // Names must match to the letter: "Market" fails by its capital and "market " by its trailing
  // blank, while "services" is accepted. One bad column does not affect the others: the first row
  // keeps 10.5, both and weight although its layout is empty.
  const std::vector<Case> cases{
      {10.5, "", "both", "weight", {10.5, PosLayout::cafe, OrgSells::both, ScaleEncoding::weight}},
      {-1, "Market", "Services", "WEIGHT", {19, PosLayout::cafe, OrgSells::products, ScaleEncoding::price}},
      {0, "market ", "services", "", {19, PosLayout::cafe, OrgSells::services, ScaleEncoding::price}},
  };
  // One notifier serves all the cases, so each upsert must arrive as a change to the same row.
  // Neighbouring cases expect different states, and the first differs from the defaults, so no
  // wait can succeed on what was there before.
  OrgSellingSettingsNotifier settings(session, database);
  signInto("o1");
  for (const Case& c : cases) {
    get(db().siiEmisorConfigDao().upsert(SiiEmisorConfigCompanion{.orgId = "o1", .taxRatePct = c.rate,
                                                                 .sells = QString::fromLatin1(c.sells),
                                                                 .scaleEncoding = QString::fromLatin1(c.encoding),
                                                                 .posLayout = QString::fromLatin1(c.layout),
                                                                 .updatedAt = at(1)}));
    EXPECT_TRUE(waitUntil([&] { return settings.state() == c.read; })) << c.layout << " " << c.sells << " " << c.encoding;
  }
}

TEST_F(SellingSettingsTest, PaymentKindsByLabelAndReadAgainOnRefresh) {
  get(db().paymentKindsDao().replaceAll(
      {PaymentKindsCompanion{.code = "transfer", .label = "Transferencia", .requiresReference = true},
       PaymentKindsCompanion{.code = "cash", .label = "Efectivo", .requiresChange = true, .isCashEquivalent = true}}));
  PaymentKindsNotifier kinds(database);
  // The read is asynchronous, so right after construction there is no list to show yet.
  EXPECT_TRUE(kinds.state().isLoading());
  // Both conditions are needed in general: after a refresh the state has a value while it is still
  // loading.
  ASSERT_TRUE(waitUntil([&] { return kinds.state().hasValue() && !kinds.state().isLoading(); }));
  const auto& list = kinds.state().value();
  ASSERT_EQ(list.size(), 2);
  // Cash was stored second but comes first, since "Efectivo" sorts before "Transferencia". The
  // text the row leaves unset reads as "". The row sets two flags, yet three read true, so an
  // unset flag can default to true.
  EXPECT_EQ(list[0], (PaymentKindEntity{"cash", "Efectivo", "", false, true, true, true}));
  EXPECT_EQ(list[1].code, "transfer");
  EXPECT_TRUE(list[1].requiresReference);

  get(db().paymentKindsDao().replaceAll({PaymentKindsCompanion{.code = "card_debit", .label = "Débito"}}));
  kinds.refresh();
  EXPECT_TRUE(kinds.state().isLoading() && kinds.state().hasValue()) << "the old list stays while loading";
  // hasValue() is already true because of the old list, so the end of loading is the sign that the
  // new one has arrived.
  ASSERT_TRUE(waitUntil([&] { return !kinds.state().isLoading(); }));
  EXPECT_EQ(kinds.state().value().size(), 1);
}

}  // namespace
}  // namespace morvia
