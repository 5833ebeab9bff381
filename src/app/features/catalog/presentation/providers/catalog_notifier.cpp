/*
 * Fills the product list in two ways: a block read from page 1, used by load, search and refresh,
 * or one further page appended by loadMore. latestFetch_ rises when a block read starts, and
 * shownFetch_ takes that number when its result or failure is published. Comparing the two tells
 * whether a late answer still belongs to what is on screen.
 */
#include "features/catalog/presentation/providers/catalog_notifier.h"

#include "core/providers/future_steps.h"
#include "features/catalog/domain/catalog_exceptions.h"

#include <algorithm>

namespace morvia {

void CatalogNotifier::load(const QString& orgId) {
  setState(CatalogLoading{});
  search(orgId, QString());
}

void CatalogNotifier::search(const QString& orgId, const QString& text) { fetchFirst(orgId, text, 1); }

void CatalogNotifier::refresh(const QString& orgId) {
  const auto* loaded = std::get_if<CatalogLoaded>(&state());
  if (!loaded) return search(orgId, QString());
  fetchFirst(orgId, loaded->search, std::max(1, loaded->page));
}

// With 3 pages shown, a refresh asks for page 1 at a size of 150. The state then records page 3,
// so the next loadMore asks for page 4 at the normal size of 50.
void CatalogNotifier::fetchFirst(const QString& orgId, const QString& text, int pages) {
  const int fetch = ++latestFetch_;
  onUi(
      attempt([&] { return (*list_)(orgId, text, 1, kPageSize * pages, tickets_.next()); }), this,
      [this, fetch, text, pages](const ProductListing& listing) {
        if (fetch != latestFetch_) return;
        shownFetch_ = fetch;
        const bool more = listing.products.size() < listing.total;
        setState(CatalogLoaded{listing.products, listing.total, text, pages, more, false});
      },
      [this, fetch](const Failure& failure) {
        if (fetch != latestFetch_) return;
        shownFetch_ = fetch;
        setState(CatalogFailure{
            catalogFailureText<ProductException>(failure, QStringLiteral("Error inesperado al cargar los productos."))});
      });
}

void CatalogNotifier::loadMore(const QString& orgId) {
  const auto* loaded = std::get_if<CatalogLoaded>(&state());
  if (!loaded || !loaded->hasMore || loaded->loadingMore) return;
  // A copy, because `loaded` points into the state that setState is about to replace.
  const CatalogLoaded before = *loaded;
  CatalogLoaded loading = before;
  loading.loadingMore = true;
  setState(loading);
  // The page belongs to the list shown now: a search started since makes it stale.
  const int base = shownFetch_;
  // Checking latestFetch_ as well covers a search that was already running: with list 4 shown and
  // fetch 5 under way, the page is dropped even before 5 answers.
  const auto current = [this, base] { return shownFetch_ == base && latestFetch_ == base; };
  onUi(
      attempt([&] { return (*list_)(orgId, before.search, before.page + 1, kPageSize); }), this,
      [this, before, current](const ProductListing& listing) {
        if (!current()) return;
        CatalogLoaded next = before;
        next.products.append(listing.products);
        next.total = listing.total;
        next.page = before.page + 1;
        next.hasMore = next.products.size() < listing.total;
        setState(std::move(next));
      },
      [this, before, current](const Failure&) {
        if (current()) setState(before);
      });
}

}  // namespace morvia
