#pragma once
// The sales of the scope, 50 at a time, with the search by folio and the filters by
// payment kind and manual discount. Only the latest first-page request counts: an
// answer to a superseded one (an earlier filter, scope or refresh) is dropped, and so
// is a next page asked for before the list it would extend was replaced.
#include "core/providers/notifier.h"
#include "core/session/session_provider.h"
#include "features/reports/data/report_grpc_datasource.h"
#include "features/reports/presentation/providers/sales_scope_notifier.h"

#include <memory>
#include <variant>

namespace morvia {

struct SalesListState {
  enum class Kind { loading, loaded, failure };
  Kind kind = Kind::loading;
  QList<SaleListItemEntity> sales;
  int total = 0;
  int64_t totalCents = 0;
  QString search;
  QString paymentMethod;
  bool onlyDiscounted = false;
  bool loadingMore = false;
  bool reloading = false;
  QString message;  // of a failure

  static SalesListState failed(QString text) {
    SalesListState s;
    s.kind = Kind::failure;
    s.message = std::move(text);
    return s;
  }
  bool hasFilters() const { return !search.isEmpty() || !paymentMethod.isEmpty() || onlyDiscounted; }
  bool hasMore() const { return kind == Kind::loaded && sales.size() < total; }
};

class SalesListNotifier : public Notifier<SalesListState> {
 public:
  // Sales asked for per page. A page answered with more keeps its first ones: the list
  // grows by what was asked for, whatever a server sends.
  static constexpr int kPageSize = 50;
  // Starts the first load at once.
  SalesListNotifier(std::shared_ptr<ReportGrpcDatasource> reports, std::shared_ptr<SalesScopeNotifier> scope,
                    std::shared_ptr<SessionNotifier> session);

  void load();
  void loadMore();
  void setSearch(const QString& text);
  void setPaymentMethod(const QString& code);
  void setOnlyDiscounted(bool only);

  const SalesScope& scope() const { return scope_->state(); }

 private:
  SalesListQuery query(int page) const;

  std::shared_ptr<ReportGrpcDatasource> reports_;
  std::shared_ptr<SalesScopeNotifier> scope_;
  std::shared_ptr<SessionNotifier> session_;
  QString search_;
  QString paymentMethod_;
  bool onlyDiscounted_ = false;
  int page_ = 1;
  bool busy_ = false;
  int generation_ = 0;
  bool waitingForSession_ = false;
  SalesScope loadedScope_;
  bool inLoad_ = false;
  QString loadedOrg_;
};

// Rows of the list: a day header (date, count and, unless the day may go on in the next
// page, its amount), a sale, or the tile that loads the next page.
struct SalesRow {
  enum class Kind { day, sale, more };
  Kind kind = Kind::sale;
  QDate date;
  int count = 0;
  std::optional<int64_t> amountCents;
  SaleListItemEntity sale;
};
// Grouped by local day in the order of first appearance; day headers only when there
// are two days or more.
QList<SalesRow> buildSalesRows(bool hasMore, const QList<SaleListItemEntity>& sales);

}  // namespace morvia
