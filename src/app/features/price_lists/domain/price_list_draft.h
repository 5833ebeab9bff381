#pragma once
// A price list being edited: the list as loaded, the prices typed or adjusted since,
// and the items removed, with what a save has to send. Immutable: every change gives a
// new draft. Prices here are whole pesos. A list may hold 100,000 entries: an item's
// saved entry, edit and removal are found by index, never by walking the lists.
#include "features/price_lists/domain/price_list_entities.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <utility>

namespace morvia {

class PriceListDraft {
 public:
  // The empty draft of a new list: no id, prices with tax.
  PriceListDraft() = default;
  static PriceListDraft fromEntity(const PriceListEntity& list);

  const std::optional<QString>& id() const { return id_; }
  const QString& name() const { return name_; }
  const QStringList& storeIds() const { return storeIds_; }  // no repeats, in the order chosen
  bool includeTax() const { return includeTax_; }
  const QList<PriceListEntryEntity>& saved() const { return saved_; }
  const QList<std::pair<PriceItemRef, int64_t>>& edits() const { return edits_; }
  const QList<PriceItemRef>& removes() const { return removes_; }
  const QString& loadedName() const { return loadedName_; }
  const QStringList& loadedStoreIds() const { return loadedStoreIds_; }
  bool loadedIncludeTax() const { return loadedIncludeTax_; }

  std::optional<int64_t> savedPesos(const PriceItemRef& ref) const;
  std::optional<int64_t> editOf(const PriceItemRef& ref) const;
  bool isRemoved(const PriceItemRef& ref) const { return removed_.contains(ref); }
  std::optional<int64_t> currentPesos(const PriceItemRef& ref) const;
  // The same price in cents: a saved one as stored, a typed one in whole pesos.
  std::optional<int64_t> currentCents(const PriceItemRef& ref) const;

  PriceListDraft withName(const QString& name) const;
  PriceListDraft withStores(const QStringList& storeIds) const;
  PriceListDraft setPrice(const PriceItemRef& ref, int64_t pesos) const;
  PriceListDraft setPrices(const QList<std::pair<PriceItemRef, int64_t>>& prices) const;
  PriceListDraft remove(const QList<PriceItemRef>& refs) const;
  bool canToggleIncludeTax() const { return edits_.isEmpty(); }
  PriceListDraft withIncludeTax(bool includeTax) const;

  // The list now exists on the server with this id and this header (a save got that
  // far): a repeated save goes on with it instead of creating or updating again.
  PriceListDraft withServerHeader(const QString& id, const QString& name, bool includeTax,
                                  const QStringList& storeIds) const;

  QList<std::pair<PriceItemRef, int64_t>> changedPrices() const;
  QList<PriceItemRef> effectiveRemoves() const;
  bool itemsChanged() const { return !changedPrices().isEmpty() || !effectiveRemoves().isEmpty(); }
  bool headerChanged() const;
  bool isDirty() const;
  QList<PriceItemRef> ownRefs() const;
  // How many those are, without listing them.
  qsizetype ownCount() const;

  // The list as loaded: id, loaded name, tax flag and stores, the number of saved
  // entries and no entries (what the delete confirmation names).
  PriceListEntity asLoaded() const;

  friend bool operator==(const PriceListDraft&, const PriceListDraft&) = default;

 private:
  const PriceListEntryEntity* savedEntry(const PriceItemRef& ref) const;
  // The changes made in place on a draft of its own (a copy shares nothing it changes).
  void putPrice(const PriceItemRef& ref, int64_t pesos);
  void reindexEdits();

  std::optional<QString> id_;
  QString name_;
  QStringList storeIds_;
  bool includeTax_ = true;
  QList<PriceListEntryEntity> saved_;
  QList<std::pair<PriceItemRef, int64_t>> edits_;
  QList<PriceItemRef> removes_;
  // Where each item stands in saved_ and edits_, and the items of removes_.
  QHash<PriceItemRef, qsizetype> savedAt_;
  QHash<PriceItemRef, qsizetype> editAt_;
  QSet<PriceItemRef> removed_;
  QString loadedName_;
  QStringList loadedStoreIds_;
  bool loadedIncludeTax_ = true;
};

// Two store lists name the same stores (order and repeats aside).
bool sameStoreSet(const QStringList& a, const QStringList& b);

struct PriceListEditorState {
  PriceListDraft draft;
  QHash<PriceItemRef, PriceRowItem> rows;

  // The rows of the draft's own refs, in that order, leaving out refs without a row.
  QList<PriceRowItem> ownRows() const;
  friend bool operator==(const PriceListEditorState&, const PriceListEditorState&) = default;
};

}  // namespace morvia
