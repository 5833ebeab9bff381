/*
 * Loads one price list into an editable draft, applies the user's changes to it and writes the
 * differences to the server. Edits go through updateState, which changes a copy of the present
 * state and publishes it, or drops the edit when no data is loaded. Saving is a chain of calls
 * (header, items, fresh read, shared refresh, new draft), and a step that fails ends the chain
 * with the draft still in place. The provider at the end starts the load as soon as it has made
 * the notifier.
 */
#include "features/price_lists/presentation/providers/price_list_editor_notifier.h"

#include "core/providers/future_steps.h"
#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "features/price_lists/presentation/providers/price_list_providers.h"
#include "platform/ready_future.h"

#include <optional>

namespace morvia {

PriceListEditorNotifier::PriceListEditorNotifier(QString id, std::shared_ptr<PriceListApi> api,
                                                 std::shared_ptr<PriceListCatalog> catalog,
                                                 std::function<void()> refreshShared)
    : Notifier(PriceListEditorValue::loading()),
      id_(std::move(id)),
      api_(std::move(api)),
      catalog_(std::move(catalog)),
      refreshShared_(std::move(refreshShared)) {}

Failure PriceListEditorNotifier::notLoaded() { return Failure(QStringLiteral("La lista aún no está cargada.")); }

// A new list has its empty draft at once, without any call. A saved one needs two steps, the list
// and then the catalogue rows of the items it prices; the data state is set only when both have
// arrived, and a failure in either gives the error state.
void PriceListEditorNotifier::build() {
  if (id_.isEmpty()) {
    setState(PriceListEditorValue::data(PriceListEditorState{}));
    return;
  }
  setState(PriceListEditorValue::loading());
  auto loaded = thenOnUi(attempt([&] { return api_->getPriceList(id_); }), this, [this](PriceListEntity list) {
    QList<PriceItemRef> refs;
    for (const auto& e : list.entries) refs.append(e.ref);
    auto draft = PriceListDraft::fromEntity(list);
    return thenOnUi(attempt([&] { return catalog_->byRefs(refs); }), this, [draft](QList<PriceRowItem> rows) {
      PriceListEditorState state{draft, {}};
      state.rows.reserve(rows.size());
      // Keyed by item, as the draft's prices are. An item that the catalogue does not return stays
      // in the draft but has no row here.
      for (const auto& row : rows) state.rows.insert(row.ref, row);
      return state;
    });
  });
  onUi(
      loaded, this, [this](PriceListEditorState state) { setState(PriceListEditorValue::data(std::move(state))); },
      [this](const Failure& failure) { setState(PriceListEditorValue::error(failure)); });
}

void PriceListEditorNotifier::updateState(const std::function<void(PriceListEditorState&)>& change) {
  // Having a value is not enough: the kind must be Data too, so an edit made during a load or
  // after an error is dropped.
  if (!state().hasValue() || state().kind() != PriceListEditorValue::Kind::Data) return;
  // Qt's containers share their data, so this copy is cheap until the change writes to one of
  // them; the first write to the rows copies the whole hash.
  PriceListEditorState next = state().value();
  change(next);
  setState(PriceListEditorValue::data(std::move(next)));
}

void PriceListEditorNotifier::updateDraft(const std::function<PriceListDraft(const PriceListDraft&)>& change) {
  updateState([&](PriceListEditorState& s) { s.draft = change(s.draft); });
}

void PriceListEditorNotifier::setName(const QString& name) {
  updateDraft([&](const PriceListDraft& d) { return d.withName(name); });
}

void PriceListEditorNotifier::setStores(const QStringList& storeIds) {
  updateDraft([&](const PriceListDraft& d) { return d.withStores(storeIds); });
}

void PriceListEditorNotifier::setIncludeTax(bool includeTax) {
  updateDraft([&](const PriceListDraft& d) { return d.withIncludeTax(includeTax); });
}

void PriceListEditorNotifier::remove(const QList<PriceItemRef>& refs) {
  updateDraft([&](const PriceListDraft& d) { return d.remove(refs); });
}

namespace {

// The rows are shared with the state before: a row already known as it is leaves them
// shared (copying 100,000 rows for each typed price cost a frame).
void learnRow(QHash<PriceItemRef, PriceRowItem>& rows, const PriceRowItem& row) {
  // constFind leaves the shared hash as it is, while the non-const find would already detach and
  // copy it.
  const auto known = rows.constFind(row.ref);
  if (known == rows.constEnd() || *known != row) rows.insert(row.ref, row);
}

}  // namespace

void PriceListEditorNotifier::setPrice(const PriceRowItem& row, int64_t pesos) {
  // Price and row change in one step, so listeners receive the new price together with the row it
  // belongs to.
  updateState([&](PriceListEditorState& s) {
    s.draft = s.draft.setPrice(row.ref, pesos);
    learnRow(s.rows, row);
  });
}

void PriceListEditorNotifier::setPrices(const QList<std::pair<PriceRowItem, int64_t>>& prices) {
  updateState([&](PriceListEditorState& s) {
    // The batch reaches the draft as one change and publishes one state, not one for each price.
    QList<std::pair<PriceItemRef, int64_t>> byRef;
    for (const auto& [row, pesos] : prices) {
      byRef.append({row.ref, pesos});
      learnRow(s.rows, row);
    }
    s.draft = s.draft.setPrices(byRef);
  });
}

Future<PriceListEntity> PriceListEditorNotifier::save() {
  if (state().kind() != PriceListEditorValue::Kind::Data) return failedFuture<PriceListEntity>(notLoaded());
  // The calls below work from this copy, so the header and the items sent belong to the same
  // moment even if the user goes on typing.
  const PriceListDraft draft = state().value().draft;
  const QString name = draft.name().trimmed();
  const QStringList stores = draft.storeIds();
  const bool includeTax = draft.includeTax();

  // Step 1: the header, when the list is new or its header changed.
  QFuture<std::optional<PriceListEntity>> header;
  // Brings the three cases below to one type: a list when the server was called, an empty optional
  // when there was no header to send.
  const auto wrap = [](QFuture<PriceListEntity> call, QObject* context) {
    return thenOnUi(std::move(call), context, [](PriceListEntity list) { return std::optional<PriceListEntity>(list); });
  };
  if (!draft.id()) {
    header = wrap(attempt([&] { return api_->createPriceList(name, includeTax, stores); }), this);
  } else if (draft.headerChanged()) {
    header = wrap(attempt([&] { return api_->updatePriceList(*draft.id(), name, includeTax, stores); }), this);
  } else {
    header = readyFuture(std::optional<PriceListEntity>());
  }

  // Step 2: the items. Once the header call has succeeded the draft holds the list's id
  // and the header as sent, so that a retry after a later failure goes on with it.
  auto listId = thenOnUi(header, this, [this, draft, name, includeTax, stores](std::optional<PriceListEntity> list) {
    // The reply gives a new list its id; without a header call, or with an empty id in the reply,
    // the draft's own id serves.
    QString id = list && !list->id.isEmpty() ? list->id : draft.id().value_or(QString());
    if (list && !id.isEmpty()) {
      // Applied to the live draft. Putting back the copy taken at the start would also bring back
      // prices changed while the header call ran.
      updateDraft([&](const PriceListDraft& d) { return d.withServerHeader(id, name, includeTax, stores); });
    }
    if (!draft.itemsChanged()) return readyFuture(id);
    QList<std::pair<PriceItemRef, int64_t>> cents;
    // The draft holds whole pesos and the call takes cents: 1500 goes out as 150000. The
    // multiplication saturates so that a huge price cannot wrap round to a different amount.
    for (const auto& [ref, pesos] : draft.changedPrices()) cents.append({ref, saturatingMultiply(pesos, 100)});
    auto items = attempt([&] { return api_->setItems(id, includeTax, draft.effectiveRemoves(), cents); });
    return thenOnUi(items, this, [id](PriceListEntity saved) { return saved.id.isEmpty() ? id : saved.id; });
  });

  // Steps 3 to 5: read the list again, refresh what depends on it, take it as the draft.
  auto reloaded = thenOnUi(listId, this, [this](QString id) { return attempt([&] { return api_->getPriceList(id); }); });
  return thenOnUi(reloaded, this, [this](PriceListEntity list) {
    // Reached only after the fresh read has succeeded. The function may be empty, and then nothing
    // is refreshed.
    if (refreshShared_) refreshShared_();
    // The reply brings the list's entries but no catalogue rows, so the rows learned so far are
    // carried over instead of being asked for again.
    QHash<PriceItemRef, PriceRowItem> rows = state().hasValue() ? state().value().rows : QHash<PriceItemRef, PriceRowItem>{};
    setState(PriceListEditorValue::data(PriceListEditorState{PriceListDraft::fromEntity(list), std::move(rows)}));
    return list;
  });
}

Future<void> PriceListEditorNotifier::deleteList() {
  if (state().kind() != PriceListEditorValue::Kind::Data) return failedFuture<void>(notLoaded());
  const auto id = state().value().draft.id();
  // Without an id there is nothing on the server to delete, and the finished future counts as
  // success.
  if (!id) return readyFuture();
  return thenOnUi(attempt([&] { return api_->deletePriceList(*id); }), this, [this] {
    if (refreshShared_) refreshShared_();
  });
}

const FamilyProvider<PriceListEditorNotifier, QString> priceListEditorProvider{
    [](Scope& scope, const QString& id) {
      // Held weakly, so that an editor does not keep the shared values alive; one that has gone by
      // the time of the refresh is skipped.
      std::weak_ptr<PriceListsNotifier> lists = scope.read(priceListsProvider);
      std::weak_ptr<OrgStoresNotifier> stores = scope.read(orgStoresProvider);
      auto notifier = std::make_shared<PriceListEditorNotifier>(
          id, scope.read(priceListApiProvider), scope.read(priceListCatalogSourceProvider), [lists, stores] {
            if (auto l = lists.lock()) l->reload();
            if (auto s = stores.lock()) s->reload();
          });
      notifier->build();
      return notifier;
    },
    "priceListEditorProvider"};

}  // namespace morvia
