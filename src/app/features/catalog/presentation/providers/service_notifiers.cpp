/*
 * Keeps the services list by pages and sends the form's writes to the repository. Loading,
 * searching and refreshing all go through one fetch that replaces the list, while further reads
 * append to it. The two share a generation counter, by which an answer overtaken by a newer fetch
 * is dropped.
 */
#include "features/catalog/presentation/providers/service_notifiers.h"

#include "core/providers/future_steps.h"

#include <algorithm>

namespace morvia {

void ServiceListNotifier::load(const QString& orgId) {
  setState(ServiceListLoading{});
  search(orgId, QString());
}

void ServiceListNotifier::search(const QString& orgId, const QString& text) { fetch(orgId, text, kFirstRows); }

void ServiceListNotifier::refresh(const QString& orgId, const QString& text) {
  const auto* loaded = std::get_if<ServiceListLoaded>(&state());
  // With 150 rows in hand for the same text, 150 are read again; with 60, or another text, 100.
  const int inHand = loaded && loaded->search == text ? int(loaded->services.size()) : 0;
  fetch(orgId, text, std::max(kFirstRows, inHand));
}

void ServiceListNotifier::fetch(const QString& orgId, const QString& text, int rows) {
  const int generation = ++generation_;
  onUi(
      attempt([&] { return (*list_)(orgId, text, 0, rows); }), this,
      [this, generation, text](const ServiceListing& listing) {
        // Typing "a" then "ab" makes generations 1 and 2; if the answer to 1 comes last, it no
        // longer matches and is ignored.
        if (generation != generation_) return;
        shownGeneration_ = generation;
        setState(ServiceListLoaded{listing.services, listing.total, text});
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        shownGeneration_ = generation;
        setState(ServiceListFailure{
            catalogFailureText<ServiceException>(failure, QStringLiteral("Error inesperado al cargar los servicios."))});
      });
}

void ServiceListNotifier::loadMore(const QString& orgId) {
  const auto* loaded = std::get_if<ServiceListLoaded>(&state());
  // The generations differ while a fetch is unanswered, so its list cannot get rows of the old
  // one.
  if (!loaded || !loaded->hasMore() || loaded->loadingMore || shownGeneration_ != generation_) return;
  const ServiceListLoaded before = *loaded;
  ServiceListLoaded loading = before;
  loading.loadingMore = true;
  setState(std::move(loading));
  // The rows belong to the list shown now: a search or refresh started since makes them stale.
  const int generation = generation_;
  onUi(
      attempt([&] { return (*list_)(orgId, before.search, int(before.services.size()), kMoreRows); }), this,
      [this, before, generation](const ServiceListing& listing) {
        if (generation != generation_) return;
        // Starting from `before` also drops the loadingMore flag; 100 rows plus 50 read from
        // offset 100 make 150.
        ServiceListLoaded next = before;
        next.services.append(listing.services);
        next.total = listing.total;
        setState(std::move(next));
      },
      [this, before, generation](const Failure&) {
        if (generation == generation_) setState(before);
      });
}

void ServiceFormNotifier::save(const std::optional<QString>& id, const ServiceFields& fields) {
  runSave([this, id, fields] { return id ? repository_->updateService(*id, fields) : repository_->createService(fields); });
}

void ServiceFormNotifier::remove(const QString& id) {
  run([this, id] { return repository_->deleteService(id); }, CatalogFormState::Kind::deleted,
      QStringLiteral("Error al eliminar el servicio."));
}

}  // namespace morvia
