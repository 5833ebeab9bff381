#pragma once
// The texts the price-list screens derive from lists, stores and the draft: store
// names, the card lines of the overview, the editor's summary and the lines of the
// save confirmation, and what the item views say about one item.
#include "features/device/domain/entities/store_entity.h"
#include "features/price_lists/domain/price_list_draft.h"
#include "features/price_lists/domain/price_list_entities.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// The names of `storeIds` in order (the first `limit` of them when it is not negative); an
// id the organisation lacks reads `missing`. Its cost grows with the two lists, never with
// their product: a list may apply in 100,000 stores.
QStringList storeNames(const QStringList& storeIds, const QList<StoreEntity>& stores, const QString& missing,
                       qsizetype limit = -1);
// A few of those names, the rest counted, as `fewNames` joins them ("Centro, Norte, Sur y
// 2 más"), without looking up the names it does not show.
QString fewStoreNames(const QStringList& storeIds, const QList<StoreEntity>& stores, const QString& missing);

// The second line of the general price card.
QString generalPriceStoresLine(const QList<PriceListEntity>& lists, const QList<StoreEntity>& stores);
// "1 precio propio" / "N precios propios", and " · en neto" for a net list.
QString ownPricesLine(int entryCount, bool includeTax);
// A list card's store line; none when the list has no stores (the warning is shown).
std::optional<QString> listStoresLine(const PriceListEntity& list, const QList<StoreEntity>& stores);
inline const char* const kListWithoutStores = "Sin sucursales: no se aplica en ninguna";

// The editor's summary: the plain part and the highlighted pending part (may be empty).
struct EditorSummary {
  QString plain;
  QString pending;
};
EditorSummary editorSummary(const PriceListDraft& draft);
// The number of unsaved item changes (changed prices and effective removes).
int pendingCount(const PriceListDraft& draft);

struct ConfirmLine {
  QString text;
  bool warning = false;
  friend bool operator==(const ConfirmLine&, const ConfirmLine&) = default;
};

// The title and lines of the save confirmation. `listNames` maps list ids to names.
QString saveConfirmationTitle(const QString& trimmedName);
QList<ConfirmLine> saveConfirmationLines(const PriceListDraft& draft, const QList<StoreEntity>& stores,
                                         const QHash<QString, QString>& listNames);

// The delete confirmation's title and text for the list as loaded.
QString deleteConfirmationTitle(const PriceListEntity& list);
QString deleteConfirmationText(const PriceListEntity& list);

// The item views: the stores that charge the general price for this item (stores
// without a list, then stores whose list does not price it).
QList<StoreEntity> storesChargingGeneral(const QList<StoreEntity>& stores, const QList<ItemListPriceEntity>& prices);
QString generalTileSubtitle(const QList<StoreEntity>& stores, const QList<ItemListPriceEntity>& prices);
QString listTileSubtitle(const ItemListPriceEntity& price, const QList<StoreEntity>& stores);
// The difference text of a list price against the general price (empty for a general
// price of 0).
QString listTileDiff(const ItemListPriceEntity& price, int64_t generalCents);
// The note under a catalogue form's price; empty without list prices.
QString listPricesNoteText(const QList<ItemListPriceEntity>& prices);

}  // namespace morvia
