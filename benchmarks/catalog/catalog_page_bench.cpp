// The catalogue page's search over 100,000 products of one organisation (every product
// with a category): three letters typed into the search field, one by one as a user
// types them, until the page shows the grid of the last one's results. Offscreen
// widgets on a real database file, through the database worker and the event loop.
#include "bench_catalogue.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "core/widgets/search_text_field.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/database_providers.h"
#include "database/schema_setup.h"
#include "features/catalog/presentation/pages/catalog_page.h"
#include "features/catalog/presentation/providers/catalog_notifier.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "test_preferences.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedWidget>

#include <benchmark/benchmark.h>

using namespace morvia;
using namespace morvia::bench;

namespace {

QApplication& widgetsApp() {
  static int argc = 1;
  static char name[] = "morvia_catalog_page_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *instance;
}

const QString& categorisedFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("catalogue.sqlite"));
    db::SqliteConnection c(file);
    db::prepareSchema(c);
    QList<db::ProductsCompanion> rows = generated();
    for (int i = 0; i < rows.size(); ++i) {
      auto& row = rows[i];
      const QString categoryPath = *row.categoryPath.value();
      row.categoryId = QStringLiteral("c-%1").arg(i % 5);
      row.categoryName = categoryPath.section(QStringLiteral(" / "), -1);
    }
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    db::ProductsDao::upsertAll(c, rows);
    c.exec(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

// Runs the event loop until `done` holds.
template <class Done>
void spinUntil(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 5);
}

void BM_CatalogPage_TypeThreeLetters(benchmark::State& state) {
  widgetsApp();
  Scope scope;
  auto prefs = std::make_shared<test::TestPreferences>();
  scope.overrideFactory(sessionLocalDatasourceProvider, Provider<SessionLocalDatasource>::Factory([prefs](Scope&) {
                          return std::make_shared<SessionLocalDatasource>([prefs] { return prefs.get(); });
                        }));
  auto database = std::make_shared<db::AppDatabase>(categorisedFile());
  scope.overrideValue(db::appDatabaseProvider, database);
  AuthSession session;
  session.orgId = kOrg;
  session.sessionToken = QStringLiteral("token");
  session.userId = QStringLiteral("u1");
  scope.read(sessionProvider)->save(session);
  AppRouter router(
      [] {
        RedirectInputs in;
        in.signedIn = true;
        in.enrolled = true;
        in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
        return in;
      },
      appRoutes(), QStringLiteral("/catalog"));
  auto notifier = scope.read(catalogNotifierProvider);
  auto* page = new CatalogPage(scope, router);
  page->resize(1280, 800);
  page->show();
  const auto shown = [&](const QString& text) {
    const auto* loaded = std::get_if<CatalogLoaded>(&notifier->state());
    return loaded && loaded->search == text && page->body()->currentIndex() != 0;
  };
  spinUntil([&] { return shown(QString()); });
  page->searchField()->setFocus();
  for (auto _ : state) {
    QTest::keyClicks(page->searchField(), QStringLiteral("lec"));
    spinUntil([&] { return shown(QStringLiteral("lec")); });
    state.PauseTiming();
    page->searchField()->clearSearch();
    spinUntil([&] { return shown(QString()); });
    state.ResumeTiming();
  }
  delete page;
  scope.dispose();
  database->close();
}

}  // namespace

BENCHMARK(BM_CatalogPage_TypeThreeLetters)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5)->ReportAggregatesOnly(true);
