// The program's own share of a long list answer on every list page: the loopback test
// server answers the page's list call with 100,000 items (made as the hostile pass makes
// them: every field filled, the first item's texts four kilobytes long with markup and
// line breaks), and the time counted runs from the moment the server has handed its
// answer to the channel until the page's data source hands the mapped list to the UI
// thread (decoding, mapping, capping every text, reading every time). The page then
// builds its first rows from it in a few milliseconds whatever the list's length
// (list_pages_bench's showList). "server_ms" is the server's own time for the answer:
// making it on the first call, copying it out after that. The price list editor's list
// of 100,000 entries is timed to its draft, which the editor builds before its rows.
#include "bench_wait.h"
#include "core/grpc/clients/promotion_service_client.h"
#include "core/grpc/mapped_list.h"
#include "core/session/api_clients.h"
#include "features/customers/data/customer_grpc_datasource.h"
#include "features/price_lists/data/price_list_grpc_datasource.h"
#include "features/price_lists/domain/price_list_draft.h"
#include "features/promotions/data/promotion_grpc_datasource.h"
#include "features/purchases/data/purchase_grpc_datasource.h"
#include "features/purchases/data/supplier_grpc_datasource.h"
#include "features/reports/data/report_grpc_datasource.h"
#include "features/stock/data/stock_grpc_datasource.h"
#include "grpc/grpc_test_server.h"
#include "hostile_answers.h"
#include "proto/pricelist.pb.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <mutex>
#include <memory>
#include <thread>

using namespace morvia;

namespace {

constexpr int kItems = 100000;
constexpr int kLongText = 4096;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "morvia_bench";
  static char* argv[] = {name, nullptr};
  static auto* instance = new QCoreApplication(argc, argv);
  return *instance;
}

// A list call of a page, through its real data source, finished once the UI thread holds
// what the page takes in.
using ListCall = std::function<void(const std::shared_ptr<const ApiClients>&)>;

template <class T>
void await(QFuture<T> future) {
  (void)bench::awaitOnLoop(std::move(future));
}

void timeAnswer(benchmark::State& state, const ListCall& call) {
  app();
  test::GrpcTestServer server(test::GrpcTestServer::Security::Plaintext);
  test::answerHostileLists(server, {kItems, kLongText});
  const auto clients = std::make_shared<const ApiClients>(server.channel(), InterceptorList{});
  call(clients);  // the server makes its answer once; every iteration is answered from it
  (void)test::takeListAnswersSent();
  for (auto _ : state) {
    call(clients);
    const int64_t done = test::steadyNowNs();
    const auto sent = test::takeListAnswersSent();
    if (sent.empty()) {
      state.SkipWithError("the call was not answered with a list");
      return;
    }
    state.SetIterationTime((done - sent.back().sentNs) / 1e9);
    state.counters["server_ms"] = sent.back().serverNs / 1e6;
    state.counters["answer_mb"] = sent.back().bytes / 1e6;
  }
}

void stockLevels(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) {
    await(StockGrpcDatasource(clients).listStock(QStringLiteral("st1"), QString(), QString()));
  });
}

void stockCounts(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) {
    await(StockGrpcDatasource(clients).listStockCounts(QStringLiteral("st1"), QString()));
  });
}

void stockMovements(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) {
    await(StockGrpcDatasource(clients).listMovements(MovementQuery{.storeId = QStringLiteral("st1")}));
  });
}

void promotions(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) { await(PromotionGrpcDatasource(clients).listPromotions(true, QString())); });
}

// The promotions' answer taken as it comes, decoded but not mapped: the share of the
// channel (the answer's bytes carried over loopback and decoded), against which the
// promotions' own figure shows what mapping adds.
void promotionsUnmapped(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) {
    promotion::ListPromotionsRequest request;
    request.set_page(1);
    request.set_page_size(50);
    const auto answer = bench::awaitOnLoop(clients->template make<PromotionServiceClient>().listPromotions(request));
    benchmark::DoNotOptimize(answer.promotions_size());
  });
}

// The promotions' answer taken apart on the program's side, each step timed on its own:
// decoded from its bytes on a thread that is not the main one (as the channel's thread
// decodes it), mapped as the data source maps it, and freed. The program's own share of
// the channel's part, step by step.
void promotionsSteps(benchmark::State& state) {
  app();
  test::GrpcTestServer server(test::GrpcTestServer::Security::Plaintext);
  test::answerHostileLists(server, {kItems, kLongText});
  const auto clients = std::make_shared<const ApiClients>(server.channel(), InterceptorList{});
  promotion::ListPromotionsRequest request;
  request.set_page(1);
  const std::string bytes =
      bench::awaitOnLoop(clients->template make<PromotionServiceClient>().listPromotions(request)).SerializeAsString();
  for (auto _ : state) {
    int64_t decoded = 0, mapped = 0, freed = 0;
    std::thread([&] {
      int64_t at = test::steadyNowNs();
      auto answer = std::make_unique<promotion::ListPromotionsResponse>();
      benchmark::DoNotOptimize(answer->ParseFromString(bytes));
      decoded = test::steadyNowNs() - at;
      at = test::steadyNowNs();
      const auto items = mappedList<PromotionSyncItem>(answer->promotions(), promotionItemToSyncItem);
      benchmark::DoNotOptimize(items.size());
      mapped = test::steadyNowNs() - at;
      at = test::steadyNowNs();
      answer.reset();
      freed = test::steadyNowNs() - at;
    }).join();
    state.SetIterationTime((decoded + mapped + freed) / 1e9);
    state.counters["decoded_ms"] = decoded / 1e6;
    state.counters["mapped_ms"] = mapped / 1e6;
    state.counters["freed_ms"] = freed / 1e6;
  }
}

void customers(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) { await(CustomerGrpcDatasource(clients).listCustomers(50, QString(), {})); });
}

void purchaseOrders(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) {
    await(PurchaseGrpcDatasource(clients).listPurchases(QString(), QString(), QString()));
  });
}

void suppliers(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) { await(SupplierGrpcDatasource(clients).listSuppliers(50, QString())); });
}

SalesPeriod march() {
  SalesPeriod period;
  period.from = QDate(2026, 3, 1);
  period.to = QDate(2026, 3, 31);
  return period;
}

void sales(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) {
    await(ReportGrpcDatasource(clients).listSales(march(), QStringLiteral("st1"), SalesListQuery{}));
  });
}

void productSales(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) {
    await(ReportGrpcDatasource(clients).listProductSales(march(), ProductSort::amount, QStringLiteral("st1")));
  });
}

void cashSessions(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) {
    await(ReportGrpcDatasource(clients).listCashSessions(march(), QStringLiteral("st1")));
  });
}

void priceLists(benchmark::State& state) {
  timeAnswer(state, [](const auto& clients) { await(PriceListGrpcDatasource(clients).listPriceLists()); });
}

// The editor's one list: 100,000 entries of one price list, mapped and made its draft.
void priceListEditor(benchmark::State& state) {
  app();
  test::GrpcTestServer server(test::GrpcTestServer::Security::Plaintext);
  pricelist::PriceListResponse answer;
  auto* list = answer.mutable_price_list();
  list->set_id("pl-1");
  list->set_name("Mayorista");
  list->add_store_ids("st1");
  for (int i = 0; i < kItems; ++i) {
    auto* entry = list->add_entries();
    entry->set_product_id(std::string("p-").append(std::to_string(i)));
    entry->set_unit_price_cents(1000 + i);
    entry->set_net_price_cents(840 + i);
  }
  list->set_entry_count(kItems);
  const std::string bytes = answer.SerializeAsString();
  std::mutex mutex;
  int64_t sentNs = 0;
  server.handleOthers([&](const std::shared_ptr<test::ServerCall>& call) {
    call->writeBytes(bytes);
    call->finish();
    std::lock_guard lock(mutex);
    sentNs = test::steadyNowNs();
  });
  const auto clients = std::make_shared<const ApiClients>(server.channel(), InterceptorList{});
  PriceListGrpcDatasource source(clients);
  for (auto _ : state) {
    const PriceListEntity loaded = bench::awaitOnLoop(source.getPriceList(QStringLiteral("pl-1")));
    const PriceListDraft draft = PriceListDraft::fromEntity(loaded);
    benchmark::DoNotOptimize(draft.ownCount());
    const int64_t done = test::steadyNowNs();
    std::lock_guard lock(mutex);
    state.SetIterationTime((done - sentNs) / 1e9);
  }
}

}  // namespace

#define MORVIA_LIST_ANSWER(name) \
  BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)

MORVIA_LIST_ANSWER(stockLevels);
MORVIA_LIST_ANSWER(stockCounts);
MORVIA_LIST_ANSWER(stockMovements);
MORVIA_LIST_ANSWER(promotions);
MORVIA_LIST_ANSWER(promotionsUnmapped);
BENCHMARK(promotionsSteps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
MORVIA_LIST_ANSWER(customers);
MORVIA_LIST_ANSWER(purchaseOrders);
MORVIA_LIST_ANSWER(suppliers);
MORVIA_LIST_ANSWER(sales);
MORVIA_LIST_ANSWER(productSales);
MORVIA_LIST_ANSWER(cashSessions);
MORVIA_LIST_ANSWER(priceLists);
MORVIA_LIST_ANSWER(priceListEditor);
