// A list page's body (the stock screens' StockListBody: the shared list states over the
// paged column) given a whole answer at once: 100,000 stock levels, and 5,000 items as
// the other lists get. Each row is a stock tile as the overview builds it (name, SKU,
// two pills, three location chips). What counts is the longest single turn of the UI
// thread, from the state change until the first page is built, and for "Cargar más":
// the time each benchmark reports is that longest turn on the wall clock, and "busy_ms"
// the processor time the UI thread spent in its longest turn (mean of the iterations),
// which other work on a loaded machine does not inflate.
//
// `loadMore` presses "Cargar más" twenty times on one list, which grows to more than a
// thousand rows: a press should cost its own page of rows, not the rows above it.
// `refreshList` shows the same list again while it is on screen (F5: the rows and the
// place are kept). `answerFromServer` runs the whole road: the stock list's notifier over
// the real data source asks the loopback test server, which answers every item at once;
// the answer is mapped, published and shown by the body. Its time is the longest gap
// between two turns of the event loop from the load until the first page is built
// ("busy_ms": the processor time the UI thread spent in that gap, which a loaded machine
// does not inflate).
#include "core/session/api_clients.h"
#include "core/theme/app_theme.h"
#include "widgets_app.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "features/stock/data/stock_grpc_datasource.h"
#include "features/stock/presentation/providers/stock_lists.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/stock_views.h"
#include "grpc/grpc_test_server.h"
#include "proto/stock.pb.h"
#include "ui_watchdog.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

using namespace morvia;
using morvia::bench::longestBlockUntil;
using morvia::bench::UiStall;

namespace {

using bench::widgetsApp;

QList<StockItemEntity> stockLevels(int count) {
  QList<StockItemEntity> items;
  items.reserve(count);
  for (int i = 0; i < count; ++i) {
    StockItemEntity item;
    item.productId = QStringLiteral("p-%1").arg(i);
    item.productName = QStringLiteral("Producto de prueba número %1 con nombre largo").arg(i);
    item.productSku = QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0'));
    item.stock = i % 40;
    item.lowStockThreshold = 5;
    for (int l = 0; l < 3; ++l) {
      LocationStockEntity location;
      location.locationCode = QStringLiteral("B%1").arg(l);
      location.stock = (i + l) % 7;
      item.locationStocks.append(location);
    }
    items.append(item);
  }
  return items;
}

QLabel* pill(const QString& text, QWidget* parent) {
  auto* label = serverLabel(text, parent);
  label->setStyleSheet(QStringLiteral("QLabel { background: #e0f2e9; color: #0b5; border-radius: 8px; padding: 2px 8px; }"));
  return label;
}

QWidget* stockTile(const StockItemEntity& item) {
  auto* tile = new QFrame;
  tile->setProperty("card", true);
  auto* column = new QVBoxLayout(tile);
  auto* top = new QHBoxLayout();
  auto* names = new QVBoxLayout();
  names->addWidget(serverLine(item.productName, tile));
  names->addWidget(serverLine(QStringLiteral("SKU: ") + item.productSku, tile));
  top->addLayout(names, 1);
  top->addWidget(pill(QString::number(item.stock) + QStringLiteral(" u."), tile));
  top->addWidget(pill(QStringLiteral("mín ") + QString::number(item.lowStockThreshold), tile));
  column->addLayout(top);
  auto* chips = new QHBoxLayout();
  for (const auto& l : item.locationStocks) chips->addWidget(pill(l.locationCode + QStringLiteral(": ") + QString::number(l.stock), tile));
  chips->addStretch();
  column->addLayout(chips);
  return tile;
}

// The body alone in a window of 1024 by 700, shown.
struct BodyWindow {
  QWidget window;
  StockListBody* body = nullptr;
  BodyWindow() {
    window.resize(1024, 700);
    auto* column = new QVBoxLayout(&window);
    body = new StockListBody(QStringLiteral("Sin resultados"), [] {}, &window);
    column->addWidget(body);
    window.show();
    QTest::qWait(1);
  }
};

// Runs the event loop until the rows due are built and the rows that went are deleted,
// returning the longest single turn in milliseconds: on the wall clock, and in processor
// time of the UI thread (which other work on a loaded machine does not inflate).
UiStall longestTurnUntilBuilt(StockListBody* body) {
  UiStall longest;
  QElapsedTimer turn;
  const auto timed = [&](auto&& step) {
    const double cpu = morvia::bench::uiThreadCpuMs();
    turn.start();
    step();
    longest.wallMs = std::max(longest.wallMs, turn.nsecsElapsed() / 1e6);
    longest.busyMs = std::max(longest.busyMs, morvia::bench::uiThreadCpuMs() - cpu);
  };
  for (int guard = 0; guard < 100000 && body->rows()->builtRows() < body->rows()->shownRows(); ++guard)
    timed([] { QCoreApplication::processEvents(); });
  // The rows that went are deleted in turns of their own.
  for (int i = 0; i < 3; ++i) {
    timed([] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    });
  }
  return longest;
}

// Times one thing the user meets (`act`: an answer arrives, "Cargar más" is pressed) and
// the turns that follow it until its rows are built: the iteration's time is the longest
// of them. "busy_ms" is the mean over the iterations of the longest turn's processor time.
template <class Act>
void timeTurns(benchmark::State& state, StockListBody* body, Act act, double& busySum) {
  QElapsedTimer first;
  const double firstCpu = morvia::bench::uiThreadCpuMs();
  first.start();
  act();
  const double firstTurn = first.nsecsElapsed() / 1e6;
  const double firstBusy = morvia::bench::uiThreadCpuMs() - firstCpu;
  const UiStall laterTurns = longestTurnUntilBuilt(body);
  state.SetIterationTime(std::max(firstTurn, laterTurns.wallMs) / 1e3);
  state.counters["first_turn_ms"] = firstTurn;
  state.counters["later_turn_ms"] = laterTurns.wallMs;
  busySum += std::max(firstBusy, laterTurns.busyMs);
  state.counters["busy_ms"] = benchmark::Counter(busySum, benchmark::Counter::kAvgIterations);
}

void showList(benchmark::State& state) {
  widgetsApp();
  const QList<StockItemEntity> items = stockLevels(static_cast<int>(state.range(0)));
  BodyWindow window;
  StockListBody* body = window.body;
  double busySum = 0;
  for (auto _ : state) {
    body->show(AsyncValue<QList<StockItemEntity>>::loading(), stockTile);
    QCoreApplication::processEvents();
    timeTurns(state, body, [&] { body->show(AsyncValue<QList<StockItemEntity>>::data(items), stockTile); }, busySum);
    state.counters["built"] = body->rows()->builtRows();
  }
}

void loadMore(benchmark::State& state) {
  widgetsApp();
  const QList<StockItemEntity> items = stockLevels(static_cast<int>(state.range(0)));
  BodyWindow window;
  StockListBody* body = window.body;
  body->show(AsyncValue<QList<StockItemEntity>>::data(items), stockTile);
  // The first page settled on screen before the first press is timed.
  longestTurnUntilBuilt(body);
  double busySum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!body->rows()->hasMore()) {
      body->show(AsyncValue<QList<StockItemEntity>>::loading(), stockTile);
      body->show(AsyncValue<QList<StockItemEntity>>::data(items), stockTile);
      longestTurnUntilBuilt(body);
    }
    state.ResumeTiming();
    timeTurns(state, body, [&] { body->rows()->loadMore(); }, busySum);
    state.counters["shown"] = body->rows()->shownRows();
  }
}

void refreshList(benchmark::State& state) {
  widgetsApp();
  const QList<StockItemEntity> items = stockLevels(static_cast<int>(state.range(0)));
  BodyWindow window;
  StockListBody* body = window.body;
  body->show(AsyncValue<QList<StockItemEntity>>::data(items), stockTile);
  body->rows()->finishBuilding();
  double busySum = 0;
  for (auto _ : state) {
    // The same rows again, as a new answer: equal items, another copy.
    state.PauseTiming();
    QList<StockItemEntity> again = items;
    again.detach();
    state.ResumeTiming();
    timeTurns(
        state, body, [&] { body->show(AsyncValue<QList<StockItemEntity>>::data(std::move(again)), stockTile); }, busySum);
  }
}

stock::ListStockResponse stockAnswer(int count) {
  stock::ListStockResponse answer;
  for (int i = 0; i < count; ++i) {
    auto* item = answer.add_items();
    item->set_id(std::string("s-").append(std::to_string(i)));
    item->set_store_id("st1");
    item->set_store_name("Tienda Centro");
    item->set_product_id(std::string("p-").append(std::to_string(i)));
    item->set_product_name(std::string("Producto de prueba número ").append(std::to_string(i)).append(" con nombre largo"));
    item->set_product_sku(std::string("SKU-").append(std::to_string(i)));
    item->set_stock(i % 40);
    item->set_low_stock_threshold(5);
    for (int l = 0; l < 3; ++l) {
      auto* at = item->add_location_stocks();
      at->set_location_code(std::string("B").append(std::to_string(l)));
      at->set_location_name(std::string("Bodega ").append(std::to_string(l)));
      at->set_stock((i + l) % 7);
    }
  }
  answer.set_total(count);
  return answer;
}

void answerFromServer(benchmark::State& state) {
  widgetsApp();
  const int count = static_cast<int>(state.range(0));
  test::GrpcTestServer server;
  server.reply("/stock.StockService/ListStock", stockAnswer(count));
  Scope scope;
  scope.overrideValue(stockGrpcDatasourceProvider,
                      std::make_shared<StockGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{})));
  auto list = scope.read(stockListProvider);
  BodyWindow window;
  StockListBody* body = window.body;
  QObject::connect(list.get(), &NotifierBase::changed, body, [&] { body->show(list->state(), stockTile); });
  const auto shown = [&] {
    return list->state().kind() == AsyncValue<QList<StockItemEntity>>::Kind::Data &&
           body->rows()->builtRows() >= body->rows()->shownRows() && body->rows()->builtRows() > 0;
  };
  // A first answer, so every measured load replaces a list on screen, as a user's does.
  (void)list->load({QStringLiteral("org-1"), QString(), QString(), QStringLiteral("st1")});  // its outcome is the state
  longestBlockUntil(shown);
  for (auto _ : state) {
    // The filter changes, so the previous list goes as the page's does.
    (void)list->load({QStringLiteral("org-1"), QString(), QStringLiteral("low_stock"), QStringLiteral("st1")});  // as above
    const UiStall gap = longestBlockUntil(shown);
    state.SetIterationTime(gap.wallMs / 1e3);
    state.counters["busy_ms"] = gap.busyMs;
  }
}

}  // namespace

BENCHMARK(showList)->Arg(100000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(loadMore)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(refreshList)->Arg(100000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(answerFromServer)->Arg(100000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
