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

class ServiceListNotifier : public Notifier<ServiceListState> {
 public:
  explicit ServiceListNotifier(std::shared_ptr<ListServices> list) : list_(std::move(list)) {}

  // Loading, then the search with the empty text.
  void load(const QString& orgId);
  // The organisation's services matching `text`; the shown list stays until it arrives.
  void search(const QString& orgId, const QString& text);

 private:
  std::shared_ptr<ListServices> list_;
  int generation_ = 0;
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
