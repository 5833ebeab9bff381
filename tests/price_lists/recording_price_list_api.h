/*
 * Lets price-list code run in tests with no network, answering through futures that are built
 * ready or failed. Apart from the item-price query, a client method logs its call first, then lets
 * an armed failure cut it short, and only then touches the map of lists, so a failed call appears
 * in the log but changes no list. A failure is armed by setting both the method name and the
 * number of failures. The catalogue is independent of the client and answers from its own rows.
 */
#pragma once
// A price-list client that records every call and answers from a small in-memory
// server, with a way to make one method fail; and a catalogue that answers from a map.
#include "core/grpc/grpc_error.h"
#include "features/price_lists/domain/price_list_api.h"
#include "features/price_lists/domain/price_list_exception.h"
#include "platform/future.h"
#include "platform/ready_future.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QStringList>

namespace morvia::test {

class RecordingPriceListApi : public PriceListApi {
 public:
  QStringList calls;                      // "create Mayorista", "setItems L1 ...", ...
  QMap<QString, PriceListEntity> lists;  // the server's lists
  QString failing;                        // a method name that fails once it is called
  // Drops by one with each failure of the named method: "update" with 2 here fails two updates and
  // lets the third through. At 0 the name alone has no effect.
  int failuresLeft = 0;
  int nextId = 1;
  QList<std::pair<PriceItemRef, int64_t>> lastPrices;
  QList<PriceItemRef> lastRemoves;
  QList<ItemListPriceEntity> itemPrices;

  Future<QList<PriceListEntity>> listPriceLists() override {
    calls << "list";
    if (fails("list")) return failure<QList<PriceListEntity>>();
    return readyFuture(lists.values());
  }
  Future<PriceListEntity> getPriceList(const QString& id) override {
    calls << "get " + id;
    if (fails("get")) return failure<PriceListEntity>();
    if (!lists.contains(id)) return failedFuture<PriceListEntity>(
          PriceListException("La lista de precios ya no existe.", GrpcError(5, {}, "/pricelist.PriceListService/GetPriceList")));
    return readyFuture(lists.value(id));
  }
  Future<PriceListEntity> createPriceList(const QString& name, bool includeTax, const QStringList& storeIds) override {
    calls << "create " + name;
    if (fails("create")) return failure<PriceListEntity>();
    PriceListEntity list;
    // The first list gets 100 + 1, "L101", and the next "L102". A failed create returns earlier
    // and uses up no number.
    list.id = "L" + QString::number(100 + nextId++);
    list.name = name;
    list.includeTax = includeTax;
    list.storeIds = storeIds;
    lists.insert(list.id, list);
    return readyFuture(list);
  }
  Future<PriceListEntity> updatePriceList(const QString& id, const QString& name, bool includeTax,
                                           const QStringList& storeIds) override {
    calls << "update " + id + " " + name;
    if (fails("update")) return failure<PriceListEntity>();
    // operator[] inserts a blank list for an unknown id, so an update creates it where
    // getPriceList would fail. Entries already in the list are kept.
    auto& list = lists[id];
    list.id = id;
    list.name = name;
    list.includeTax = includeTax;
    list.storeIds = storeIds;
    return readyFuture(list);
  }
  Future<PriceListEntity> setItems(const QString& id, bool includeTax, const QList<PriceItemRef>& removes,
                                    const QList<std::pair<PriceItemRef, int64_t>>& prices) override {
    calls << "setItems " + id;
    // Stored before the failure check, so a test can also see what a failed save tried to send.
    lastPrices = prices;
    lastRemoves = removes;
    if (fails("setItems")) return failure<PriceListEntity>();
    auto& list = lists[id];
    for (const auto& ref : removes) list.entries.removeIf([&](const auto& e) { return e.ref == ref; });
    for (const auto& [ref, cents] : prices) {
      // Dropping the old entry first keeps one entry per ref: the last price of a repeated ref
      // wins, and a ref that was also removed above comes back with its new price.
      list.entries.removeIf([&](const auto& e) { return e.ref == ref; });
      list.entries.append(includeTax ? PriceListEntryEntity{ref, cents, 0} : PriceListEntryEntity{ref, 0, cents});
    }
    list.entryCount = static_cast<int>(list.entries.size());
    return readyFuture(list);
  }
  Future<void> deletePriceList(const QString& id) override {
    calls << "delete " + id;
    if (fails("delete")) return failure<void>();
    lists.remove(id);
    return readyFuture();
  }
  Future<QList<ItemListPriceEntity>> listItemPrices(const PriceItemRef& ref) override {
    // No failure check here, and the same rows come back whatever ref is asked for.
    calls << "itemPrices " + ref.key();
    return readyFuture(itemPrices);
  }

 private:
  bool fails(const char* method) {
    if (failing != QLatin1String(method) || failuresLeft <= 0) return false;
    --failuresLeft;
    return true;
  }
  template <class T>
  Future<T> failure() {
    return failedFuture<T>(PriceListException(GrpcError::unavailableMessage(), GrpcError(14, {}, "/pricelist.PriceListService")));
  }
};

class MapCatalog : public PriceListCatalog {
 public:
  QList<PriceRowItem> items;
  QStringList queries;
  Future<QList<PriceRowItem>> search(const QString& query) override {
    queries << query;
    QList<PriceRowItem> found;
    for (const auto& row : items)
      if (query.isEmpty() || row.name.contains(query, Qt::CaseInsensitive)) found << row;
    return readyFuture(found);
  }
  Future<QList<PriceRowItem>> byRefs(const QList<PriceItemRef>& refs) override {
    QHash<PriceItemRef, PriceRowItem> byRef;
    for (const auto& item : items) byRef.insert(item.ref, item);  // the last of a ref, as before
    QList<PriceRowItem> rows;
    // Gives one row per requested ref, in the order asked and with repeats kept; an unknown ref
    // gets a "?" row instead of being skipped.
    for (const auto& ref : refs) rows << byRef.value(ref, PriceRowItem{ref, "?", "", 0, 0, 0, ""});
    return readyFuture(rows);
  }
};

}  // namespace morvia::test
