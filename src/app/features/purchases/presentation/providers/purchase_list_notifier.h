#pragma once
// The orders of the terminal's store: the first 50 for a search text and a status filter,
// with the server's count. Lives for the process, so the status filter outlives the page.
#include "core/providers/notifier.h"
#include "features/purchases/domain/purchase_repository.h"

#include <memory>

namespace morvia {

struct PurchaseListState {
  enum class Kind { loading, loaded, failure };
  Kind kind = Kind::loading;
  QList<PurchaseSummaryEntity> purchases;
  int total = 0;
  QString search;
  QString status;
  QString message;

  static PurchaseListState loading() { return {}; }
  static PurchaseListState failure(QString message) { return {Kind::failure, {}, 0, {}, {}, std::move(message)}; }
  friend bool operator==(const PurchaseListState&, const PurchaseListState&) = default;
};

// The status chips, in order: value and label.
struct PurchaseStatusFilter {
  QString value;
  QString label;
};
const QList<PurchaseStatusFilter>& purchaseStatusFilters();

class PurchaseListNotifier : public Notifier<PurchaseListState> {
 public:
  static QString unexpectedMessage() { return QStringLiteral("Error inesperado al cargar las compras."); }

  explicit PurchaseListNotifier(std::shared_ptr<PurchaseRepository> repository)
      : Notifier(PurchaseListState::loading()), repository_(std::move(repository)) {}

  // Shows the loading state, empties the search (the status filter stays) and fetches.
  void load(const QString& storeId);
  void search(const QString& storeId, const QString& text);
  void filterByStatus(const QString& storeId, const QString& status);
  const QString& status() const { return status_; }
  // The loaded search, or empty when nothing is loaded.
  QString currentSearch() const { return state().kind == PurchaseListState::Kind::loaded ? state().search : QString(); }

 private:
  void fetch(const QString& storeId);

  std::shared_ptr<PurchaseRepository> repository_;
  QString search_;
  QString status_;
  quint64 generation_ = 0;
};

}  // namespace morvia
