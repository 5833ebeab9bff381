#pragma once
// The one client of the server's report service: each report of a period and a store
// (empty: all stores) as plain values. Nothing is kept between calls; a failed call is
// a ReportException of its status, a time text that does not parse a failure of its own.
#include "core/providers/scope.h"
#include "features/reports/domain/report_entities.h"
#include "features/reports/domain/sales_period.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class ApiClients;

namespace report {
class SaleListItem;
class SalesSummaryResponse;
}  // namespace report

// The summary answer as values (alerts of unknown kinds dropped).
SalesSummaryEntity summaryFromProto(const report::SalesSummaryResponse& answer);
// One sale row; throws a Failure when its time does not parse.
SaleListItemEntity saleFromProto(const report::SaleListItem& item);

struct SalesListQuery {
  QString search;
  QString paymentMethod;  // empty: every payment kind
  bool onlyDiscounted = false;
  int page = 1;
};

class ReportGrpcDatasource {
 public:
  explicit ReportGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  virtual ~ReportGrpcDatasource() = default;

  [[nodiscard]] virtual Future<SalesSummaryEntity> getSummary(const SalesPeriod& period, const QString& storeId) const;
  // Pages of 50, the first is 1.
  [[nodiscard]] virtual Future<SalesListPage> listSales(const SalesPeriod& period, const QString& storeId,
                                                         const SalesListQuery& query) const;
  [[nodiscard]] virtual Future<SaleDetailEntity> getSaleDetail(const QString& id) const;
  // The first 50 products in the order of `sort`.
  [[nodiscard]] virtual Future<ProductSalesReport> listProductSales(const SalesPeriod& period, ProductSort sort,
                                                                     const QString& storeId) const;
  // The first 50 products with stock that did not sell.
  [[nodiscard]] virtual Future<UnsoldProductsReport> listUnsoldProducts(const SalesPeriod& period,
                                                                         const QString& storeId) const;
  // The first 50 sessions; the totals count them all.
  [[nodiscard]] virtual Future<CashSessionsReport> listCashSessions(const SalesPeriod& period,
                                                                     const QString& storeId) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<ReportGrpcDatasource> reportGrpcDatasourceProvider;

}  // namespace morvia
