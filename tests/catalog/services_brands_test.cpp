// Services and brands over a real database file and the test server: written to the
// server first, then kept locally; the services list and form state; the brand picker's
// search, where only the latest query is shown and a failed search changes nothing.
#include "catalog_fixture.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/presentation/providers/brand_picker_search.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/service_notifiers.h"
#include "core/session/session_provider.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Drives services through their list and form notifiers, and brands through the picker's search
// and the create use case, over local rows and answers set on the test server. A write goes to the
// server and then to the table, so the tests look at the table afterwards to see what was kept or
// left alone. Lists and searches end in a new state, which the tests wait for before they compare.
// The brand search is built anew for each test and keeps its last good state when a query is
// replaced or fails.
class ServicesTest : public CatalogFixture {
 protected:
  ServiceListNotifier& list() { return *scope.read(serviceListNotifierProvider); }
  ServiceFormNotifier& form() { return *scope.read(serviceFormNotifierProvider); }
  const ServiceListLoaded* loaded() { return std::get_if<ServiceListLoaded>(&list().state()); }
  bool formIs(CatalogFormState::Kind kind) { return form().state().kind == kind; }
};

TEST_F(ServicesTest, TheLocalListOfAnOrganisation) {
  list().load("o1");
  ASSERT_TRUE(waitUntil([&] { return loaded(); }));
  EXPECT_TRUE(loaded()->services.isEmpty());
  EXPECT_EQ(loaded()->total, 0);
  const ServiceListing empty = await((*scope.read(listServicesUseCaseProvider))("o1"));
  // With no rows the page size is 1 and not 0.
  EXPECT_EQ(empty.pageSize, 1);

  auto categorised = serviceRow("s2", "Corte de pelo");
  categorised.categoryId = QString("c1");  // neither name nor path
  auto inactive = serviceRow("s3", "Corte viejo");
  inactive.active = false;
  // For "corte" only s2 is left: s1 lacks the word, s3 is inactive and s4 belongs to another
  // organisation.
  putServices({serviceRow("s1", "Lavado"), categorised, inactive, serviceRow("s4", "Corte", "otra-org")});
  list().search("o1", "corte");
  ASSERT_TRUE(waitUntil([&] { return loaded()->search == "corte"; }));
  ASSERT_EQ(loaded()->services.size(), 1);
  EXPECT_EQ(loaded()->total, 1);
  const ServiceEntity& s = loaded()->services[0];
  // The id alone is enough for a category to exist; its name and path are then empty texts.
  ASSERT_TRUE(s.category);
  EXPECT_EQ(s.category->name, "");
  EXPECT_EQ(s.category->path, "");
}

// The list reads a page at a time: a search its first rows and the count of all its
// matches, each further read the next rows; a refresh reads as many as are in hand, and
// rows read for a search that was replaced since are dropped.
TEST_F(ServicesTest, TheListIsReadAPageAtATime) {
  // Taken from the notifier's own constants, so the test follows them if they change. A search
  // needs two calls of loadMore to reach its end, the second for the last 10 rows.
  const int many = ServiceListNotifier::kFirstRows + ServiceListNotifier::kMoreRows + 10;
  QList<db::ServicesCompanion> rows;
  // Numbers are padded to three digits so that the order by name is also the order by number,
  // which holds while `many` is below 1000.
  for (int i = 0; i < many; ++i)
    rows << serviceRow(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')),
                       QStringLiteral("Lavado %1").arg(i, 3, 10, QLatin1Char('0')));
  // "Corte" sorts before "Lavado" and so comes first. Its twin in the other organisation must not
  // be counted, hence many + 1 below.
  rows << serviceRow("x1", "Corte") << serviceRow("x2", "Corte", "otra-org");
  putServices(rows);
  // Reads the state anew at each call, so it can be used after any of the waits below.
  const auto ids = [&] {
    QStringList out;
    for (const auto& s : loaded()->services) out << s.id;
    return out;
  };
  const auto firstIds = [](int from, int count) {
    QStringList out;
    for (int i = from; i < from + count; ++i) out << QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0'));
    return out;
  };

  list().load("o1");
  ASSERT_TRUE(waitUntil([&] { return loaded(); }));
  EXPECT_EQ(loaded()->total, many + 1);
  EXPECT_EQ(ids().size(), ServiceListNotifier::kFirstRows);
  EXPECT_EQ(ids().first(), "x1") << "by name";
  EXPECT_TRUE(loaded()->hasMore());

  list().search("o1", "lavado");
  ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->search == "lavado"; }));
  EXPECT_EQ(loaded()->total, many);
  EXPECT_EQ(ids(), firstIds(0, ServiceListNotifier::kFirstRows));
  list().loadMore("o1");
  list().loadMore("o1");  // one read of more at a time
  // Works because loadMore raises the flag before it returns; were it raised later, this wait
  // could end before the read began.
  ASSERT_TRUE(waitUntil([&] { return !loaded()->loadingMore; }));
  EXPECT_EQ(ids(), firstIds(0, ServiceListNotifier::kFirstRows + ServiceListNotifier::kMoreRows));
  list().loadMore("o1");
  ASSERT_TRUE(waitUntil([&] { return !loaded()->loadingMore; }));
  EXPECT_EQ(ids(), firstIds(0, many)) << "the last rows, no row twice";
  EXPECT_FALSE(loaded()->hasMore());

  // Sorts after the rows in hand, so the refresh must raise the total by one without showing it.
  putServices({serviceRow("s999", "Lavado 999")});
  list().refresh("o1", "lavado");
  // The search text is the same before and after, so the new total is the sign that the refresh
  // has arrived.
  ASSERT_TRUE(waitUntil([&] { return loaded()->total == many + 1; }));
  EXPECT_EQ(ids(), firstIds(0, many)) << "a refresh reads the rows in hand again, no fewer";
  EXPECT_TRUE(loaded()->hasMore());

  // Rows of more for a list a new search replaced are not added to the new one.
  list().loadMore("o1");
  // Started while the read of more may still be open. That read would bring s999, which has no
  // place among the matches of "lavado 15".
  list().search("o1", "lavado 15");
  ASSERT_TRUE(waitUntil([&] { return loaded()->search == "lavado 15"; }));
  // Gives the dropped read time to arrive, so that its rows are shown to be left out and not
  // merely late.
  flushEvents();
  QStringList fifteen;
  // The matches depend on how large `many` is, so they are worked out from the padded numbers: 015
  // is one, and 150 would be one if there are that many rows.
  for (int i = 0; i < many; ++i)
    if (QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).contains(QStringLiteral("15")))
      fifteen << QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0'));
  EXPECT_EQ(ids(), fifteen);
  EXPECT_FALSE(loaded()->loadingMore);
}

TEST_F(ServicesTest, WritesGoToTheServerThenToTheTable) {
  servicecatalog::ServiceResponse saved;
  auto* item = saved.mutable_service();
  item->set_id("s1");
  item->set_org_id("o1");
  item->set_name("Arriendo");
  item->set_pricing_mode("hourly");
  item->set_min_duration_hours(2);
  item->set_unit_price_cents(11900);
  item->set_active(true);
  item->set_category_id("c1");
  *item->mutable_category() = categoryItem("c1", "Equipos");
  server.reply(kServicePath + "CreateService", saved);
  // Without an id the form creates; the next test passes "s1" and so reaches UpdateService.
  form().save(std::nullopt, {.name = "Arriendo", .pricingMode = "hourly", .minDurationHours = 2.0,
                             .unitPriceCents = 11900, .netPriceCents = 10000});
  ASSERT_TRUE(waitUntil([&] { return formIs(CatalogFormState::Kind::success); }));
  // The form was given no category, so "Equipos" can only have come from the server's answer: what
  // is stored is the answer, not the fields typed.
  EXPECT_EQ(queryOne("SELECT pricing_mode || '|' || min_duration_hours || '|' || category_name FROM services "
                     "WHERE id = 's1'"),
            "hourly|2.0|Equipos");
  // The new row is found by the local search straight after the save.
  list().search("o1", "arriendo");
  ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->services.size() == 1; }));

  server.fail(kServicePath + "DeleteService", grpc::NOT_FOUND, "");
  form().remove("s1");
  ASSERT_TRUE(waitUntil([&] { return formIs(CatalogFormState::Kind::failure); }));
  EXPECT_EQ(form().state().message, "Servicio no encontrado.");
  EXPECT_EQ(count("services"), 1) << "a refused delete keeps the row";
  // Takes the form out of its failure before it is used again.
  form().reset();

  server.reply(kServicePath + "DeleteService", servicecatalog::DeleteServiceResponse());
  form().remove("s1");
  ASSERT_TRUE(waitUntil([&] { return formIs(CatalogFormState::Kind::deleted); }));
  EXPECT_EQ(count("services"), 0);
}

// The dropped table breaks both sides: the list cannot read, and the form fails at its second
// step, after the server has accepted the service.
TEST_F(ServicesTest, ALocalFailureIsTheUnexpectedText) {
  execOn({"services"}, "DROP TABLE services");
  list().load("o1");
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ServiceListFailure>(list().state()); }));
  EXPECT_EQ(std::get<ServiceListFailure>(list().state()).message, "Error inesperado al cargar los servicios.");

  servicecatalog::ServiceResponse saved;
  saved.mutable_service()->set_id("s1");
  saved.mutable_service()->set_name("Lavado");
  server.reply(kServicePath + "UpdateService", saved);
  form().save(QString("s1"), {.name = "Lavado"});
  ASSERT_TRUE(waitUntil([&] { return formIs(CatalogFormState::Kind::failure); }));
  EXPECT_EQ(form().state().message, "Error inesperado. Intenta de nuevo.")
      << "the server took it, but the local write failed and says so";
}

class BrandsTest : public CatalogFixture {
 protected:
  void SetUp() override {
    // Comes first, since the scope read below is the fixture's.
    CatalogFixture::SetUp();
    picker = std::make_unique<BrandPickerSearch>(scope.read(searchBrandsUseCaseProvider),
                                                 *scope.read(brandExistsUseCaseProvider), scope.read(sessionProvider));
  }
  void TearDown() override {
    // Let go before the fixture is torn down, as it was built from what the fixture's scope handed
    // out.
    picker.reset();
    CatalogFixture::TearDown();
  }
  QStringList shown() const {
    QStringList names;
    for (const auto& b : picker->state().brands) names << b.name;
    return names;
  }
  // Compares the query too, because "not loading" is also true of an earlier answer. The state
  // holds the trimmed text, so "  COLUN " is waited for as "COLUN".
  bool answered(const QString& query) {
    return waitUntil([&] { return !picker->state().loading && picker->state().query == query; });
  }

  std::unique_ptr<BrandPickerSearch> picker;
};

TEST_F(BrandsTest, ThePickerOffersCreationOnlyForANewName) {
  picker->load("");
  ASSERT_TRUE(answered(""));
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_FALSE(picker->state().offerCreate) << "with no brands and no text, nothing to create";

  // b3 is inactive and b4 belongs to another organisation, so the picker may show b1 and b2 at
  // most.
  putBrands({brandRow("b1", "Colún"), brandRow("b2", "Colombina"), brandRow("b3", "Colun viejo", "o1", false),
             brandRow("b4", "Colún", "otra-org")});
  picker->load("  COLUN ");
  ASSERT_TRUE(answered("COLUN"));
  EXPECT_EQ(shown(), QStringList{"Colún"});
  EXPECT_FALSE(picker->state().offerCreate) << "the exact name, folded, exists";

  // Both names contain "col" but neither equals it, so creation is offered beside the matches.
  picker->load("col");
  ASSERT_TRUE(answered("col"));
  EXPECT_EQ(shown(), (QStringList{"Colombina", "Colún"}));
  EXPECT_TRUE(picker->state().offerCreate);
}

TEST_F(BrandsTest, OnlyTheLatestQueryIsShownAndAFailureChangesNothing) {
  putBrands({brandRow("b1", "Colún")});
  picker->load("colún");  // its name check runs after the next search has answered
  picker->load("");
  ASSERT_TRUE(answered(""));
  // Lets what is left of the first query arrive; looking earlier could miss a late overwrite.
  flushEvents();
  EXPECT_EQ(picker->state().query, "");
  EXPECT_EQ(shown(), QStringList{"Colún"});

  const BrandPickerState before = picker->state();
  execOn({"brands"}, "DROP TABLE brands");
  picker->load("x");
  // A failed search leaves no sign to wait for, so the events are flushed and the whole state is
  // compared.
  flushEvents();
  EXPECT_EQ(picker->state(), before);
}

TEST_F(BrandsTest, ACreatedBrandIsFoundWithoutASync) {
  brand::BrandResponse created;
  auto* b = created.mutable_brand();
  b->set_id("b7");
  b->set_org_id("o1");
  b->set_name("Soprole");
  b->set_active(true);
  server.reply(kBrandPath + "CreateBrand", created);
  const BrandEntity brand = await((*scope.read(createBrandUseCaseProvider))(std::nullopt, "  Soprole  "));
  EXPECT_EQ(brand.id, "b7");
  const auto request = server.callsTo(kBrandPath + "CreateBrand").at(0).request<brand::CreateBrandRequest>();
  EXPECT_EQ(request.name(), "Soprole") << "sent trimmed";
  EXPECT_EQ(request.image_path(), "");
  // The answer sets no search text, so the folded name is made when the brand is stored; without
  // it the search below could not find the brand.
  EXPECT_EQ(queryOne("SELECT search_name FROM brands WHERE id = 'b7'"), "soprole");
  // The answer carries no time either, so the clock's is used.
  EXPECT_EQ(queryOne("SELECT updated_at FROM brands WHERE id = 'b7'").toLongLong(), clock->now().toSecsSinceEpoch());
  picker->load("sopr");
  ASSERT_TRUE(answered("sopr"));
  EXPECT_EQ(shown(), QStringList{"Soprole"});

  server.fail(kBrandPath + "CreateBrand", grpc::ALREADY_EXISTS, "");
  const auto failure = failureOf((*scope.read(createBrandUseCaseProvider))(std::nullopt, "Soprole"));
  EXPECT_EQ(failure->message(), "Ya existe una marca con ese nombre.");
  // The refused second creation must not add a row.
  EXPECT_EQ(count("brands"), 1);
}

}  // namespace
}  // namespace morvia::test
