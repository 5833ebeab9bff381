/*
 * Applies edits to a loaded price list and works out what a save has to send. Changing calls copy
 * the draft, alter the copy and return it, so the draft they were called on stays as it was. The
 * lists saved_, edits_ and removes_ keep the order, while savedAt_, editAt_ and removed_ index
 * them and must change in step. changedPrices and effectiveRemoves weigh the changes against
 * saved_, and headerChanged weighs the header against the loaded fields.
 */
#include "features/price_lists/domain/price_list_draft.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"

#include <QtCore/QSet>

namespace morvia {

PriceListDraft PriceListDraft::fromEntity(const PriceListEntity& list) {
  PriceListDraft d;
  d.id_ = list.id;
  d.name_ = list.name;
  d.storeIds_ = list.storeIds;
  d.storeIds_.removeDuplicates();
  d.includeTax_ = list.includeTax;
  d.saved_.reserve(list.entries.size());
  d.savedAt_.reserve(list.entries.size());
  for (const auto& entry : list.entries) {
    // A repeat let through would stand twice in saved_, and ownRefs and ownCount would both count
    // it twice.
    if (d.savedAt_.contains(entry.ref)) continue;  // the first entry of an item counts
    d.savedAt_.insert(entry.ref, d.saved_.size());
    d.saved_.append(entry);
  }
  // The baseline for headerChanged, copied from the draft's own fields so that the store ids are
  // already free of repeats.
  d.loadedName_ = d.name_;
  d.loadedStoreIds_ = d.storeIds_;
  d.loadedIncludeTax_ = d.includeTax_;
  return d;
}

// The pointer leads into saved_, so it holds only while this draft lives and saved_ is unchanged.
// Null means the item has no saved entry.
const PriceListEntryEntity* PriceListDraft::savedEntry(const PriceItemRef& ref) const {
  const auto at = savedAt_.constFind(ref);
  return at == savedAt_.constEnd() ? nullptr : &saved_.at(*at);
}

std::optional<int64_t> PriceListDraft::savedPesos(const PriceItemRef& ref) const {
  const auto* entry = savedEntry(ref);
  if (!entry) return std::nullopt;
  // The current tax flag decides, not the loaded one: after a switch to net, the saved net price
  // is what edits are compared with.
  return centsToPesos(includeTax_ ? entry->unitPriceCents : entry->netPriceCents);
}

// Removal wins over an edit, and an edit over the saved price. A typed 1990 gives 199000 cents,
// while a saved price keeps its stored cents without passing through whole pesos.
std::optional<int64_t> PriceListDraft::currentCents(const PriceItemRef& ref) const {
  if (isRemoved(ref)) return std::nullopt;
  if (auto edit = editOf(ref)) return saturatingMultiply(*edit, 100);  // typed whole pesos
  const auto* entry = savedEntry(ref);
  if (!entry) return std::nullopt;
  return includeTax_ ? entry->unitPriceCents : entry->netPriceCents;
}

std::optional<int64_t> PriceListDraft::editOf(const PriceItemRef& ref) const {
  const auto at = editAt_.constFind(ref);
  if (at == editAt_.constEnd()) return std::nullopt;
  return edits_.at(*at).second;
}

std::optional<int64_t> PriceListDraft::currentPesos(const PriceItemRef& ref) const {
  if (isRemoved(ref)) return std::nullopt;
  if (auto edit = editOf(ref)) return edit;
  return savedPesos(ref);
}

PriceListDraft PriceListDraft::withName(const QString& name) const {
  PriceListDraft d = *this;
  d.name_ = name;
  return d;
}

PriceListDraft PriceListDraft::withStores(const QStringList& storeIds) const {
  PriceListDraft d = *this;
  d.storeIds_ = storeIds;
  d.storeIds_.removeDuplicates();
  return d;
}

// Retyping a price overwrites it in place, so edits_ stays in the order in which items were first
// typed. Prices below 1 are dropped without a trace.
void PriceListDraft::putPrice(const PriceItemRef& ref, int64_t pesos) {
  if (pesos < 1) return;
  if (const auto at = editAt_.constFind(ref); at != editAt_.constEnd()) {
    edits_[*at].second = pesos;
  } else {
    // The size before the append is the position the new edit is about to take.
    editAt_.insert(ref, edits_.size());
    edits_.append({ref, pesos});
  }
  // Pricing a removed item takes the removal back. Asking the set first spares the walk through
  // removes_ for items that were not removed.
  if (removed_.remove(ref)) removes_.removeAll(ref);
}

// Needed after edits leave the middle of the list: with A, B, C and B gone, C moves from 2 to 1
// and its old index would be out of range.
void PriceListDraft::reindexEdits() {
  editAt_.clear();
  editAt_.reserve(edits_.size());
  for (qsizetype i = 0; i < edits_.size(); ++i) editAt_.insert(edits_.at(i).first, i);
}

PriceListDraft PriceListDraft::setPrice(const PriceItemRef& ref, int64_t pesos) const {
  if (pesos < 1) return *this;
  PriceListDraft d = *this;
  d.putPrice(ref, pesos);
  return d;
}

// One copy serves the whole batch. If an item comes twice, its last valid price stays.
PriceListDraft PriceListDraft::setPrices(const QList<std::pair<PriceItemRef, int64_t>>& prices) const {
  PriceListDraft d = *this;
  for (const auto& [ref, pesos] : prices) d.putPrice(ref, pesos);
  return d;
}

PriceListDraft PriceListDraft::remove(const QList<PriceItemRef>& refs) const {
  PriceListDraft d = *this;
  const QSet<PriceItemRef> gone(refs.begin(), refs.end());
  const auto before = d.edits_.size();
  d.edits_.removeIf([&](const auto& edit) { return gone.contains(edit.first); });
  if (d.edits_.size() != before) d.reindexEdits();
  // Only saved items are recorded as removed; one that was merely typed is gone once its edit is
  // dropped. The second check keeps repeats out of removes_.
  for (const auto& ref : refs) {
    if (d.savedEntry(ref) && !d.removed_.contains(ref)) {
      d.removed_.insert(ref);
      d.removes_.append(ref);
    }
  }
  return d;
}

PriceListDraft PriceListDraft::withIncludeTax(bool includeTax) const {
  // Typed prices carry no tax mode of their own. Switching with a gross 1190 typed would turn it
  // into a net 1190, so the draft comes back unchanged while edits exist.
  if (!canToggleIncludeTax()) return *this;
  PriceListDraft d = *this;
  d.includeTax_ = includeTax;
  return d;
}

PriceListDraft PriceListDraft::withServerHeader(const QString& id, const QString& name, bool includeTax,
                                                const QStringList& storeIds) const {
  // Only the id and the baseline move. The typed header, edits and removals stay, so item changes
  // not yet sent still count as changes.
  PriceListDraft d = *this;
  d.id_ = id;
  d.loadedName_ = name;
  d.loadedIncludeTax_ = includeTax;
  d.loadedStoreIds_ = storeIds;
  return d;
}

QList<std::pair<PriceItemRef, int64_t>> PriceListDraft::changedPrices() const {
  QList<std::pair<PriceItemRef, int64_t>> changed;
  for (const auto& edit : edits_) {
    const auto saved = savedPesos(edit.first);
    // An edit equal to the saved price sends nothing: 1500 typed over 1500 drops out. An item
    // without a saved entry stays in.
    if (!saved || *saved != edit.second) changed.append(edit);
  }
  return changed;
}

QList<PriceItemRef> PriceListDraft::effectiveRemoves() const {
  QList<PriceItemRef> removed;
  for (const auto& ref : removes_)
    if (savedEntry(ref)) removed.append(ref);
  return removed;
}

bool sameStoreSet(const QStringList& a, const QStringList& b) {
  const QSet<QString> left(a.begin(), a.end());
  const QSet<QString> right(b.begin(), b.end());
  return left == right;
}

bool PriceListDraft::headerChanged() const {
  if (!id_) return true;
  // Trimmed first, so a space typed after the name is not a change.
  return name_.trimmed() != loadedName_ || includeTax_ != loadedIncludeTax_ ||
         !sameStoreSet(storeIds_, loadedStoreIds_);
}

bool PriceListDraft::isDirty() const {
  if (itemsChanged()) return true;
  if (id_) return headerChanged();
  // headerChanged is true for any draft without an id, which would make an untouched new list
  // dirty. A name or a store counts here; the tax flag alone does not.
  return !name_.trimmed().isEmpty() || !storeIds_.isEmpty();
}

QList<PriceItemRef> PriceListDraft::ownRefs() const {
  QList<PriceItemRef> refs;
  for (const auto& entry : saved_)
    if (!isRemoved(entry.ref)) refs.append(entry.ref);
  for (const auto& edit : edits_)
    if (!savedEntry(edit.first)) refs.append(edit.first);
  return refs;
}

// Must agree with the size of ownRefs. With 10 saved items, 2 removed and 3 edits of which 1 is a
// new item, the count is 9.
qsizetype PriceListDraft::ownCount() const {
  // Only saved items are ever removed.
  qsizetype count = saved_.size() - removed_.size();
  for (const auto& edit : edits_)
    if (!savedAt_.contains(edit.first)) ++count;
  return count;
}

PriceListEntity PriceListDraft::asLoaded() const {
  PriceListEntity list;
  list.id = id_.value_or(QString());
  list.name = loadedName_;
  list.includeTax = loadedIncludeTax_;
  list.storeIds = loadedStoreIds_;
  list.entryCount = static_cast<int>(saved_.size());
  return list;
}

QList<PriceRowItem> PriceListEditorState::ownRows() const {
  QList<PriceRowItem> result;
  for (const auto& ref : draft.ownRefs()) {
    auto it = rows.constFind(ref);
    if (it != rows.constEnd()) result.append(*it);
  }
  return result;
}

}  // namespace morvia
