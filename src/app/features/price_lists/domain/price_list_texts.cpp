/*
 * Builds the Spanish texts of the price-list screens from the lists, stores and draft passed in,
 * keeping nothing between calls. Store ids become names through storeNames, which scans the stores
 * for a few ids and indexes them for many. The editor summary and the save confirmation both take
 * their item counts from the draft's changedPrices and effectiveRemoves, so an edit that matches
 * the saved price shows up in neither.
 */
#include "features/price_lists/domain/price_list_texts.h"
#include "core/utils/number_text.h"

#include "core/utils/money.h"
#include "features/price_lists/domain/price_arithmetic.h"

#include <QtCore/QSet>

#include <algorithm>

namespace morvia {

namespace {

// Returns a pointer into the caller's list, or null for an unknown id; it must not outlive that
// list.
const StoreEntity* findStore(const QList<StoreEntity>& stores, const QString& id) {
  for (const auto& s : stores)
    if (s.id == id) return &s;
  return nullptr;
}

QString counted(qsizetype n, const char* one, const char* many) {
  return countText(n, QString::fromUtf8(one), QString::fromUtf8(many));
}

}  // namespace

namespace {

// Stores by id, for a lookup of many ids; the first store of an id, as findStore finds.
QHash<QString, const StoreEntity*> storesById(const QList<StoreEntity>& stores) {
  // The values point into `stores`, so the index is usable only as long as that list is alive and
  // unchanged.
  QHash<QString, const StoreEntity*> byId;
  byId.reserve(stores.size());
  // QHash::insert replaces an existing value, so without the check the last store of a repeated id
  // would win and the two lookups could disagree.
  for (const auto& s : stores)
    if (!byId.contains(s.id)) byId.insert(s.id, &s);
  return byId;
}

}  // namespace

QStringList storeNames(const QStringList& storeIds, const QList<StoreEntity>& stores, const QString& missing,
                       qsizetype limit) {
  // A limit beyond the list is cut to its size: limit 3 with 2 ids reads 2.
  const qsizetype count = limit < 0 ? storeIds.size() : std::min(limit, storeIds.size());
  QStringList names;
  names.reserve(count);
  // A few ids are looked up directly; many through an index of the stores.
  constexpr qsizetype kDirectLookups = 8;
  // At most 8 passes over the stores, so the cost does not multiply with the number of ids.
  // fewStoreNames asks for no more than 3 and so stays on this path.
  if (count <= kDirectLookups) {
    for (qsizetype i = 0; i < count; ++i) {
      const auto* s = findStore(stores, storeIds.at(i));
      names.append(s ? s->name : missing);
    }
    return names;
  }
  const auto byId = storesById(stores);
  for (qsizetype i = 0; i < count; ++i) {
    // For an id not in the index, value() gives a null pointer, which reads as `missing`.
    const auto* s = byId.value(storeIds.at(i));
    names.append(s ? s->name : missing);
  }
  return names;
}

QString fewStoreNames(const QStringList& storeIds, const QList<StoreEntity>& stores, const QString& missing) {
  constexpr qsizetype kShown = 3;
  const QString named = storeNames(storeIds, stores, missing, kShown).join(QStringLiteral(", "));
  if (storeIds.size() <= kShown) return named;
  // The remainder counts ids, not names found: 5 ids give three names and a remainder of 2, even
  // if some ids are unknown.
  return named + QStringLiteral(" y ") + countNumber(storeIds.size() - kShown) + QStringLiteral(" más");
}

QString generalPriceStoresLine(const QList<PriceListEntity>& lists, const QList<StoreEntity>& stores) {
  // Has to come first: with no stores, `names` below would be empty too and the line would claim
  // that every store uses a list.
  if (stores.isEmpty()) return QStringLiteral("Todas las sucursales");
  // A store counts as taken when any list names its id; the store's own priceListId is not
  // consulted. The names left over follow the order of `stores`.
  QSet<QString> listed;
  for (const auto& list : lists)
    for (const auto& id : list.storeIds) listed.insert(id);
  QStringList names;
  for (const auto& s : stores)
    if (!listed.contains(s.id)) names.append(s.name);
  if (names.isEmpty()) return QStringLiteral("Ninguna sucursal: todas usan una lista");
  if (names.size() == stores.size()) return QStringLiteral("Todas las sucursales");
  return names.join(QStringLiteral(", "));
}

QString ownPricesLine(int entryCount, bool includeTax) {
  QString line = countText(entryCount, QStringLiteral("precio propio"), QStringLiteral("precios propios"));
  if (!includeTax) line += QStringLiteral(" · en neto");
  return line;
}

std::optional<QString> listStoresLine(const PriceListEntity& list, const QList<StoreEntity>& stores) {
  if (list.storeIds.isEmpty()) return std::nullopt;
  return fewStoreNames(list.storeIds, stores, QStringLiteral("Sucursal eliminada"));
}

int pendingCount(const PriceListDraft& draft) {
  return static_cast<int>(draft.changedPrices().size() + draft.effectiveRemoves().size());
}

EditorSummary editorSummary(const PriceListDraft& draft) {
  EditorSummary s;
  s.plain = counted(draft.ownCount(), "precio propio", "precios propios") + QStringLiteral(" · ") +
            counted(draft.storeIds().size(), "sucursal", "sucursales") + QStringLiteral(" · ") +
            (draft.includeTax() ? QStringLiteral("con IVA") : QStringLiteral("en neto"));
  const int pending = pendingCount(draft);
  // Item changes are counted. When only the header differs, such as a new name, there is no number
  // to give and the text just says that changes are unsaved.
  if (pending >= 1) {
    s.pending = QStringLiteral(" · ") + counted(pending, "cambio", "cambios") + QStringLiteral(" sin guardar");
  } else if (draft.isDirty()) {
    s.pending = QStringLiteral(" · cambios sin guardar");
  }
  return s;
}

QString saveConfirmationTitle(const QString& trimmedName) {
  return QStringLiteral("Guardar \"") + trimmedName + QLatin1Char('"');
}

QList<ConfirmLine> saveConfirmationLines(const PriceListDraft& draft, const QList<StoreEntity>& stores,
                                         const QHash<QString, QString>& listNames) {
  QList<ConfirmLine> lines;
  const auto changed = draft.changedPrices().size();
  // One and many are worded apart because the verb changes with the number; zero adds no line.
  if (changed == 1) lines.append({QStringLiteral("Cambia 1 precio")});
  if (changed > 1) lines.append({QStringLiteral("Cambian ") + countText(changed, QStringLiteral("precio"), QStringLiteral("precios"))});
  const auto removed = draft.effectiveRemoves().size();
  if (removed == 1) lines.append({QStringLiteral("1 producto vuelve al precio general")});
  if (removed > 1) lines.append({countNumber(removed) + QStringLiteral(" productos vuelven al precio general")});
  const QStringList names = storeNames(draft.storeIds(), stores, QStringLiteral("Sucursal"));
  if (!names.isEmpty()) {
    lines.append({QStringLiteral("Se aplica en ") + names.join(QStringLiteral(", "))});
  } else {
    lines.append({QStringLiteral("No se aplica en ninguna sucursal todavía"), true});
  }
  // Empty for a list not yet created. That cannot match a store by accident, since stores without
  // a list are passed over before the ids are compared.
  const QString ownId = draft.id().value_or(QString());
  const auto byId = storesById(stores);
  // Warns of each chosen store that would leave another list. If the draft is list A and a chosen
  // store is on list B, the line names B, or "otra lista" when `listNames` lacks it. Stores
  // unknown, without a list or already on this one add nothing.
  for (const auto& id : draft.storeIds()) {
    const auto* s = byId.value(id);
    if (!s || s->priceListId.isEmpty() || s->priceListId == ownId) continue;
    const QString other = listNames.value(s->priceListId, QStringLiteral("otra lista"));
    lines.append({s->name + QStringLiteral(" deja de usar \"") + other + QLatin1Char('"'), true});
  }
  // The opposite case: stores the list had when loaded that are no longer chosen. An unknown store
  // still gets its line, with a general wording in place of the name.
  const QSet<QString> chosen(draft.storeIds().begin(), draft.storeIds().end());
  for (const auto& id : draft.loadedStoreIds()) {
    if (chosen.contains(id)) continue;
    const auto* s = byId.value(id);
    lines.append({(s ? s->name : QStringLiteral("Una sucursal")) + QStringLiteral(" vuelve al precio general"), true});
  }
  // Left out for a new list, which has no saved prices for the tax flag to affect.
  if (draft.id() && draft.includeTax() != draft.loadedIncludeTax()) {
    lines.append({QStringLiteral("Cambia cómo se teclean los precios; los guardados no cambian")});
  }
  lines.append({QStringLiteral("Las cajas de esas sucursales cobran el precio nuevo al sincronizar")});
  return lines;
}

QString deleteConfirmationTitle(const PriceListEntity& list) {
  return QStringLiteral("Eliminar \"") + list.name + QLatin1Char('"');
}

QString deleteConfirmationText(const PriceListEntity& list) {
  return list.storeIds.isEmpty() ? QStringLiteral("La lista no se aplica en ninguna sucursal.")
                                 : QStringLiteral("Sus sucursales vuelven a cobrar el precio general.");
}

QList<StoreEntity> storesChargingGeneral(const QList<StoreEntity>& stores, const QList<ItemListPriceEntity>& prices) {
  QSet<QString> priced;
  for (const auto& p : prices)
    for (const auto& id : p.storeIds) priced.insert(id);
  QList<StoreEntity> result;
  // Two passes give the order: first the stores without a list, whatever `prices` says, then those
  // whose list has no price for the item. A single pass would mix the two groups.
  for (const auto& s : stores)
    if (s.priceListId.isEmpty()) result.append(s);
  for (const auto& s : stores)
    if (!s.priceListId.isEmpty() && !priced.contains(s.id)) result.append(s);
  return result;
}

QString generalTileSubtitle(const QList<StoreEntity>& stores, const QList<ItemListPriceEntity>& prices) {
  QStringList names;
  for (const auto& s : storesChargingGeneral(stores, prices)) names.append(s.name);
  if (names.isEmpty()) return QStringLiteral("Ninguna sucursal lo cobra: todas tienen precio propio");
  return fewNames(names);
}

QString listTileSubtitle(const ItemListPriceEntity& price, const QList<StoreEntity>& stores) {
  if (price.storeIds.isEmpty()) return QStringLiteral("Sin sucursales: no se aplica");
  return fewStoreNames(price.storeIds, stores, QStringLiteral("Sucursal"));
}

QString listTileDiff(const ItemListPriceEntity& price, int64_t generalCents) {
  // Guards the division below.
  if (generalCents <= 0) return {};
  // The casts keep the fraction, which integer division would cut to 0. A list price of 90000
  // cents against a general 100000 gives -10.
  return formatDiffPct(static_cast<double>(price.unitPriceCents - generalCents) / static_cast<double>(generalCents) * 100);
}

QString listPricesNoteText(const QList<ItemListPriceEntity>& prices) {
  if (prices.isEmpty()) return {};
  // A few lists by name: the note sits under a field, whatever the number of lists.
  constexpr qsizetype kNamed = 5;
  QStringList entries;
  // With 7 lists, five are named with their prices and the text goes on with " y 2 listas más".
  for (qsizetype i = 0; i < std::min(prices.size(), kNamed); ++i)
    entries.append(prices[i].priceListName + QLatin1Char(' ') + formatCLP(prices[i].unitPriceCents));
  QString named = entries.join(QStringLiteral(" · "));
  if (prices.size() > kNamed)
    named += QStringLiteral(" y ") + countText(prices.size() - kNamed, QStringLiteral("lista"), QStringLiteral("listas")) +
             QStringLiteral(" más");
  // The closing words follow the total number of lists, not the number named, so the singular
  // appears only for exactly one list.
  return QStringLiteral("Precio general. Con precio propio: ") + named + QStringLiteral(". ") +
         (prices.size() == 1 ? QStringLiteral("Esa lista no cambia") : QStringLiteral("Esas listas no cambian")) +
         QStringLiteral(" con este precio.");
}

}  // namespace morvia
