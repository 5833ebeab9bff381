/*
 * Loads the sales of the scope page by page and turns a list of sales into display rows. Scope,
 * session and filter changes end in load(), which raises generation_ and asks for page 1, while
 * loadMore() borrows the current generation and appends to the list. Both kinds of answer compare
 * their captured generation with generation_ before touching the state. buildSalesRows() needs
 * nothing from the notifier and works on the list alone.
 */
#include "features/reports/presentation/providers/sales_list_notifier.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/providers/on_ui.h"
#include "features/reports/data/report_exception.h"
#include "features/reports/presentation/providers/report_load.h"

namespace morvia {

SalesListNotifier::SalesListNotifier(std::shared_ptr<ReportGrpcDatasource> reports,
                                     std::shared_ptr<SalesScopeNotifier> scope,
                                     std::shared_ptr<SessionNotifier> session)
    : reports_(std::move(reports)), scope_(std::move(scope)), session_(std::move(session)) {
  // A new period or store starts a fresh list with no filters.
  connect(scope_.get(), &NotifierBase::changed, this, [this] {
    // forLoad() may publish a scope from inside load(). Without inLoad_ that would clear the
    // filters and start a nested load.
    if (inLoad_ || scope_->state() == loadedScope_) return;
    search_.clear();
    paymentMethod_.clear();
    onlyDiscounted_ = false;
    setState(SalesListState{});
    load();
  });
  connect(session_.get(), &NotifierBase::changed, this, [this] {
    if (waitingForSession_) {
      load();
    } else if (sessionOrgId(*session_) != loadedOrg_) {
      // Leaves the loaded state first, otherwise load() would keep the other organisation's sales
      // on screen as reloading.
      setState(SalesListState{});
      load();
    }
  });
  load();
}

SalesListQuery SalesListNotifier::query(int page) const { return {search_, paymentMethod_, onlyDiscounted_, page}; }

void SalesListNotifier::load() {
  page_ = 1;
  // A next page still out belongs to the old generation and returns before it clears busy_, so it
  // is cleared here or loadMore() would stay blocked.
  busy_ = false;
  const int generation = ++generation_;
  if (state().kind == SalesListState::Kind::loaded) {
    SalesListState next = state();
    next.reloading = true;
    next.loadingMore = false;
    setState(next);
  } else {
    setState(SalesListState{});
  }
  const auto org = sessionOrgId(*session_);
  waitingForSession_ = !org.has_value();
  if (waitingForSession_) return;
  loadedOrg_ = *org;
  if (org->isEmpty()) {
    setState(SalesListState::failed(noOrganisationFailure().message()));
    return;
  }
  inLoad_ = true;
  // Kept for loadMore(), so that later pages use the same period and store as the first.
  loadedScope_ = scope_->forLoad();
  inLoad_ = false;
  onUi(
      reports_->listSales(loadedScope_.period, loadedScope_.storeId, query(1)), this,
      [this, generation](const SalesListPage& page) {
        if (generation != generation_) return;
        SalesListState next;
        next.kind = SalesListState::Kind::loaded;
        next.sales = page.sales.mid(0, kPageSize);
        next.total = page.total;
        next.totalCents = page.totalCents;
        // These are still the filters of the request: each setter calls load(), which would have
        // made this answer stale.
        next.search = search_;
        next.paymentMethod = paymentMethod_;
        next.onlyDiscounted = onlyDiscounted_;
        setState(next);
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        setState(SalesListState::failed(reportFailureText(failure)));
      });
}

void SalesListNotifier::loadMore() {
  if (!state().hasMore() || busy_) return;
  busy_ = true;
  SalesListState more = state();
  more.loadingMore = true;
  setState(more);
  const int generation = generation_;
  onUi(
      reports_->listSales(loadedScope_.period, loadedScope_.storeId, query(page_ + 1)), this,
      [this, generation](const SalesListPage& page) {
        if (generation != generation_) return;  // the list it extends was replaced
        busy_ = false;
        // Advances only on success, so after a failure the next loadMore() asks for the same page
        // again.
        ++page_;
        if (state().kind != SalesListState::Kind::loaded) return;
        SalesListState next = state();
        next.sales += page.sales.mid(0, kPageSize);
        next.loadingMore = false;
        setState(next);
      },
      [this, generation](const Failure&) {
        if (generation != generation_) return;
        busy_ = false;
        if (state().kind != SalesListState::Kind::loaded) return;
        SalesListState next = state();
        next.loadingMore = false;
        setState(next);
      });
}

void SalesListNotifier::setSearch(const QString& text) {
  search_ = text.trimmed();
  load();
}

void SalesListNotifier::setPaymentMethod(const QString& code) {
  paymentMethod_ = code;
  load();
}

void SalesListNotifier::setOnlyDiscounted(bool only) {
  onlyDiscounted_ = only;
  load();
}

QList<SalesRow> buildSalesRows(bool hasMore, const QList<SaleListItemEntity>& sales) {
  QList<SalesRow> rows;
  if (sales.isEmpty()) return rows;
  QList<QDate> days;
  QHash<QDate, QList<SaleListItemEntity>> byDay;
  for (const auto& sale : sales) {
    const QDate d = sale.day();
    // The hash has no order of its own; days keeps the order in which each date first appears.
    if (!byDay.contains(d)) days.append(d);
    byDay[d].append(sale);
  }
  for (qsizetype i = 0; i < days.size(); ++i) {
    const auto& group = byDay[days[i]];
    if (days.size() >= 2) {
      SalesRow header{SalesRow::Kind::day, days[i], static_cast<int>(group.size()), std::nullopt, {}};
      // With days 3 and 2 and more to load, day 3 gets its sum and day 2 only its count so far.
      if (!(hasMore && i == days.size() - 1)) {
        int64_t sum = 0;
        for (const auto& s : group) sum = saturatingAdd(sum, s.totalCents);
        header.amountCents = sum;
      }
      rows.append(header);
    }
    for (const auto& s : group) rows.append({SalesRow::Kind::sale, {}, 0, std::nullopt, s});
  }
  if (hasMore) rows.append({SalesRow::Kind::more, {}, 0, std::nullopt, {}});
  return rows;
}

}  // namespace morvia
