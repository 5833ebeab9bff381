// The catalogue page over 100,000 products of one organisation (every product with a
// category): the page opened until its first screen of tiles shows; three letters typed
// into the search field, one by one as a user types them, until the page shows the grid
// of the last one's results; ten turns of "load more". Offscreen widgets with the
// program's fonts and style sheet, on a real database file, through the database worker
// and the event loop. "max_ui_block_ms" is the longest the event loop went without turning
// (ui_watchdog.h), beside that of an idle minimal Qt program in the same run.
#include "bench_catalogue.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "widgets_app.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/search_text_field.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/database_providers.h"
#include "database/schema_setup.h"
#include "features/catalog/presentation/pages/catalog_page.h"
#include "features/catalog/presentation/providers/catalog_notifier.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "test_preferences.h"
#include "ui_watchdog.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include <benchmark/benchmark.h>

#include <memory>

using namespace morvia;
using namespace morvia::bench;

namespace {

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

// The page over the generated file, shown with its first page, and what it needs.
struct ShownPage {
  Scope scope;
  std::shared_ptr<db::AppDatabase> database;
  std::unique_ptr<AppRouter> router;
  std::shared_ptr<CatalogNotifier> notifier;
  CatalogPage* page = nullptr;

  // `open`: whether the page is opened and its first page shown here (else by openPage()).
  explicit ShownPage(bool open = true) {
    widgetsApp();
    auto prefs = std::make_shared<test::TestPreferences>();
    scope.overrideFactory(sessionLocalDatasourceProvider, Provider<SessionLocalDatasource>::Factory([prefs](Scope&) {
                            return std::make_shared<SessionLocalDatasource>([prefs] { return prefs.get(); });
                          }));
    database = std::make_shared<db::AppDatabase>(categorisedFile());
    scope.overrideValue(db::appDatabaseProvider, database);
    AuthSession session;
    session.orgId = kOrg;
    session.sessionToken = QStringLiteral("token");
    session.userId = QStringLiteral("u1");
    scope.read(sessionProvider)->save(session);
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/catalog"));
    notifier = scope.read(catalogNotifierProvider);
    if (!open) return;
    openPage();
    spinUntil([&] { return shown(QString()); });
  }
  void openPage() {
    page = new CatalogPage(scope, *router);
    page->resize(1280, 800);
    page->show();
  }
  ~ShownPage() {
    delete page;
    scope.dispose();
    database->close();
  }
  const CatalogLoaded* loaded() const { return std::get_if<CatalogLoaded>(&notifier->state()); }
  // The results of `text` on screen, with the tiles of the rows shown and next to them.
  bool shown(const QString& text) const {
    return loaded() && loaded()->search == text && page->body()->shown() != ListStateView::Shown::loading &&
           !page->grid()->hasTilesDue();
  }
};

void BM_CatalogPage_TypeThreeLetters(benchmark::State& state) {
  ShownPage shown;
  shown.page->searchField()->setFocus();
  UiStall worst;
  for (auto _ : state) {
    QTest::keyClicks(shown.page->searchField(), QStringLiteral("lec"));
    const UiStall stall = longestBlockUntil([&] { return shown.shown(QStringLiteral("lec")); });
    worst.wallMs = std::max(worst.wallMs, stall.wallMs);
    worst.busyMs = std::max(worst.busyMs, stall.busyMs);
    state.PauseTiming();
    shown.page->searchField()->clearSearch();
    spinUntil([&] { return shown.shown(QString()); });
    state.ResumeTiming();
  }
  state.counters["max_ui_block_ms"] = worst.wallMs;
  state.counters["max_ui_busy_ms"] = worst.busyMs;
}

// The page opened as the menu opens it, until its first screen of tiles is shown: built,
// shown and laid out in the turn of the click, the tiles made when the first page comes.
void BM_CatalogPage_Open(benchmark::State& state) {
  UiStall worst;
  for (auto _ : state) {
    state.PauseTiming();
    auto shown = std::make_unique<ShownPage>(false);
    state.ResumeTiming();
    QTimer::singleShot(0, [&] { shown->openPage(); });
    const UiStall stall = longestBlockUntil([&] { return shown->page && shown->shown(QString()); });
    worst.wallMs = std::max(worst.wallMs, stall.wallMs);
    worst.busyMs = std::max(worst.busyMs, stall.busyMs);
    state.PauseTiming();
    shown.reset();
    state.ResumeTiming();
  }
  state.counters["max_ui_block_ms"] = worst.wallMs;
  state.counters["max_ui_busy_ms"] = worst.busyMs;
}

// Ten turns of "load more", each started by scrolling to the bottom as a user does, until
// the tenth page is shown.
void BM_CatalogPage_LoadMoreTenTurns(benchmark::State& state) {
  ShownPage shown;
  auto* bar = shown.page->findChild<QScrollArea*>(QStringLiteral("CatalogScroll"))->verticalScrollBar();
  UiStall worst;
  for (auto _ : state) {
    for (int turn = 1; turn <= 10; ++turn) {
      // The rows of the last page lengthen the scroll range in a layout turn of their own:
      // scrolled before it, the bar would already stand at its end and load nothing.
      spinUntil([&] { return bar->maximum() > bar->value(); });
      const int page = shown.loaded()->page + 1;
      bar->setValue(bar->maximum());
      const UiStall stall = longestBlockUntil([&] {
        return shown.loaded()->page == page && !shown.loaded()->loadingMore && !shown.page->grid()->hasTilesDue();
      });
      worst.wallMs = std::max(worst.wallMs, stall.wallMs);
      worst.busyMs = std::max(worst.busyMs, stall.busyMs);
    }
    state.PauseTiming();
    bar->setValue(0);
    shown.notifier->search(kOrg, QString());
    spinUntil([&] {
      return shown.loaded() && shown.loaded()->page == 1 &&
             shown.page->body()->shown() != ListStateView::Shown::loading;
    });
    state.ResumeTiming();
  }
  state.counters["max_ui_block_ms"] = worst.wallMs;
  state.counters["max_ui_busy_ms"] = worst.busyMs;
}

// The floor of the watchdog in the same run: a minimal Qt Widgets program (one label
// shown) whose loop turns with nothing else to do for 50 ms.
void BM_Floor_MinimalQtIdle(benchmark::State& state) {
  widgetsApp();
  QLabel label(QStringLiteral("Morvia"));
  label.show();
  UiStall worst;
  for (auto _ : state) {
    QElapsedTimer since;
    since.start();
    const UiStall stall = longestBlockUntil([&] { return since.elapsed() >= 50; });
    worst.wallMs = std::max(worst.wallMs, stall.wallMs);
    worst.busyMs = std::max(worst.busyMs, stall.busyMs);
  }
  state.counters["max_ui_block_ms"] = worst.wallMs;
  state.counters["max_ui_busy_ms"] = worst.busyMs;
}

}  // namespace

BENCHMARK(BM_CatalogPage_TypeThreeLetters)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CatalogPage_Open)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CatalogPage_LoadMoreTenTurns)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Floor_MinimalQtIdle)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
