#pragma once
// The services page's state: the local list of the last search, and the form that
// creates, updates and deletes. Searches run on every keystroke; an answer to an older
// search never replaces the list of a newer one.
#include "core/providers/notifier.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/domain/catalog_repositories.h"
#include "features/catalog/presentation/providers/catalog_form_notifier.h"
#include "features/catalog/presentation/providers/catalog_states.h"

#include <memory>

namespace morvia {

// The list is read a page at a time: a search reads its first rows, and each further
// read the next rows after those in hand, so an organisation of 100,000 services costs
// what the rows shown cost.
class ServiceListNotifier : public Notifier<ServiceListState> {
 public:
  // Rows a new search reads (two pages of the list: one shown, one behind "Cargar más"),
  // and rows each further read adds.
  static constexpr int kFirstRows = 100;
  static constexpr int kMoreRows = 50;

  explicit ServiceListNotifier(std::shared_ptr<ListServices> list) : list_(std::move(list)) {}

  // Loading, then the search with the empty text.
  void load(const QString& orgId);
  // The first rows of the organisation's services matching `text`; the shown list stays
  // until they arrive.
  void search(const QString& orgId, const QString& text);
  // `text` read again (a refresh, a saved form): as many rows as are in hand when it is
  // the list shown, so the list keeps its place.
  void refresh(const QString& orgId, const QString& text);
  // The next rows of the list shown, added at its end; nothing while a search is on its
  // way, a read of more is, or every row is in hand. A failure leaves the list as it was.
  void loadMore(const QString& orgId);

 private:
  void fetch(const QString& orgId, const QString& text, int rows);

  std::shared_ptr<ListServices> list_;
  int generation_ = 0;
  // The generation of the list shown.
  int shownGeneration_ = 0;
};

class ServiceFormNotifier : public CatalogFormNotifier<ServiceException> {
 public:
  explicit ServiceFormNotifier(std::shared_ptr<ServiceRepository> repository) : repository_(std::move(repository)) {}

  // Creates without `id` (the active flag is not sent), updates with it.
  void save(const std::optional<QString>& id, const ServiceFields& fields);
  void remove(const QString& id);

 private:
  std::shared_ptr<ServiceRepository> repository_;
};

}  // namespace morvia
