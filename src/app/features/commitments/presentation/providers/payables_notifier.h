#pragma once
// The payables list's state for the life of the application: the chosen filter (so a
// revisit lists the same invoices) and the server's page for it. Only the outcome for
// the filter still chosen counts.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/commitments/domain/commitment_entities.h"

#include <memory>

namespace morvia {

class CommitmentGrpcDatasource;

enum class PayableFilter { pending, overdue, paid, all };

// "Pendientes", "Vencidas", "Pagadas", "Todas".
QString payableFilterLabel(PayableFilter filter);
// "pending", "overdue", "paid", "" for all.
QString payableFilterStatus(PayableFilter filter);
QString payableFilterEmptyText(PayableFilter filter);

struct PayablesState {
  enum class Kind { loading, loaded, error };
  Kind kind = Kind::loading;
  PayablePage page;                              // loaded
  PayableFilter filter = PayableFilter::pending;  // loaded: the filter it was asked for
  QString message;                               // error
  bool offline = false;                          // error

  static PayablesState loading() { return {}; }
  static PayablesState loaded(PayablePage page, PayableFilter filter) {
    return {Kind::loaded, std::move(page), filter, {}, false};
  }
  static PayablesState error(QString message, bool offline) {
    return {Kind::error, {}, PayableFilter::pending, std::move(message), offline};
  }
  friend bool operator==(const PayablesState&, const PayablesState&) = default;
};

class PayablesNotifier : public Notifier<PayablesState> {
 public:
  explicit PayablesNotifier(std::shared_ptr<CommitmentGrpcDatasource> datasource);

  PayableFilter filter() const { return filter_; }

  // Loading, then the list for `filter` (the chosen one when none is given).
  void load(const QString& orgId, std::optional<PayableFilter> filter = std::nullopt);
  // Fetches again, keeping what is on screen until the answer.
  void refresh(const QString& orgId);

 private:
  void fetch(const QString& orgId);

  std::shared_ptr<CommitmentGrpcDatasource> datasource_;
  quint64 generation_ = 0;
  PayableFilter filter_ = PayableFilter::pending;
};

extern const Provider<PayablesNotifier> payablesProvider;

}  // namespace morvia
