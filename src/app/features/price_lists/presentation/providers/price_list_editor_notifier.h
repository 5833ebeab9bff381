#pragma once
// The editor of one price list: it loads the list, keeps the user's changes in a draft
// and saves the differences with at most two writing calls followed by a reload.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/price_lists/domain/price_list_api.h"
#include "features/price_lists/domain/price_list_draft.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>
#include <utility>

namespace morvia {

using PriceListEditorValue = AsyncValue<PriceListEditorState>;

class PriceListEditorNotifier : public Notifier<PriceListEditorValue> {
 public:
  // `id` empty: a new list. `refreshShared` reloads the price lists and the stores
  // after a save or a delete (a store uses at most one list).
  PriceListEditorNotifier(QString id, std::shared_ptr<PriceListApi> api, std::shared_ptr<PriceListCatalog> catalog,
                          std::function<void()> refreshShared);

  const QString& routeId() const { return id_; }

  // Loads the list (a new list is ready at once).
  void build();

  // Each replaces the draft; nothing happens while no state is loaded.
  void setName(const QString& name);
  void setStores(const QStringList& storeIds);
  void setIncludeTax(bool includeTax);
  void remove(const QList<PriceItemRef>& refs);
  // The row becomes known to the editor even when the price is ignored (below 1).
  void setPrice(const PriceRowItem& row, int64_t pesos);
  void setPrices(const QList<std::pair<PriceRowItem, int64_t>>& prices);

  // Creates or updates the header when it changed, sends the item changes when there
  // are any, reads the list again and refreshes the shared values; gives the saved
  // list. Stops at the first failing call and keeps the draft, except that once the
  // list exists on the server the draft keeps its id, so a repeated save never
  // creates a second list.
  [[nodiscard]] Future<PriceListEntity> save();
  // Deletes a saved list and refreshes the shared values; a new list does nothing.
  [[nodiscard]] Future<void> deleteList();

  // The failure of save and delete while no state is loaded.
  static Failure notLoaded();

 private:
  void updateDraft(const std::function<PriceListDraft(const PriceListDraft&)>& change);
  void updateState(const std::function<void(PriceListEditorState&)>& change);

  QString id_;
  std::shared_ptr<PriceListApi> api_;
  std::shared_ptr<PriceListCatalog> catalog_;
  std::function<void()> refreshShared_;
};

// One editor per list id (empty text for a new list). The page that shows it starts a
// fresh member when it opens, so unsaved changes never outlive their page.
extern const FamilyProvider<PriceListEditorNotifier, QString> priceListEditorProvider;

}  // namespace morvia
