#pragma once
// The catalogue page's products: pages of 50 of the organisation's local products for
// the search text, and the next page on demand. Only the newest search is shown: a
// search typed over stops the read of the one it replaces (or keeps it from starting),
// and a next page is added only to the list it was asked for.
#include "core/providers/notifier.h"
#include "features/catalog/domain/catalog_repositories.h"
#include "features/catalog/presentation/providers/catalog_states.h"

#include <memory>

namespace morvia {

class CatalogNotifier : public Notifier<CatalogState> {
 public:
  static constexpr int kPageSize = 50;

  explicit CatalogNotifier(std::shared_ptr<ListProducts> list) : list_(std::move(list)) {}

  // Loading, then the first page of the empty search.
  void load(const QString& orgId);
  // The first page for `text`; the current state stays until it arrives.
  void search(const QString& orgId, const QString& text);
  // The shown search again, as many pages as are shown (so the list and its scroll stay
  // whole); the current state stays until it arrives. Without a shown list, a search.
  void refresh(const QString& orgId);
  // The next page of the shown list, when it has one and none is being loaded. A
  // failure leaves the list as it was, ready for another try.
  void loadMore(const QString& orgId);

 private:
  // `pages` pages of `text` read as one, shown as the first `pages` pages.
  void fetchFirst(const QString& orgId, const QString& text, int pages);

  std::shared_ptr<ListProducts> list_;
  ReadTickets tickets_;
  int latestFetch_ = 0;  // the newest first-page fetch started
  int shownFetch_ = 0;   // the fetch whose list is shown
};

}  // namespace morvia
