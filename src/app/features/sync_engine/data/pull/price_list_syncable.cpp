/*
 * Keeps the local copy of the price list assigned to this device in step with the server.
 * PriceListSyncable looks up the device id, wraps the server call in a fetch function and hands it
 * to a PriceListPuller, which does the rest. The puller continues from the saved watermark when a
 * local list exists, starts over when the list id has changed, and drops the local list when there
 * is no device or no assigned list. Rows are written before the watermark, so a failed write never
 * moves the mark forward.
 */
#include "features/sync_engine/data/pull/price_list_syncable.h"

#include "core/grpc/clients/price_list_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/providers/clock.h"
#include "core/providers/future_steps.h"
#include "core/session/api_clients.h"
#include "database/app_database.h"
#include "database/daos/promotions_dao.h"
#include "features/device/data/datasources/device_info_local_datasource.h"
#include "features/price_lists/data/price_list_grpc_datasource.h"
#include "features/price_lists/domain/price_list_exception.h"
#include "platform/background_pool.h"
#include "platform/preferences_service.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

const char* const kPriceListUnexpected = "Error inesperado al sincronizar la lista de precios.";

// Converts the entries and finds the latest update time among them in one pass. Entries whose time
// cannot be parsed are still kept, but do not count towards the newest time; with no parsed time
// at all, newest stays empty.
PriceListPullAnswer priceListAnswerOf(const pricelist::GetPriceListSyncResponse& answer) {
  PriceListPullAnswer out;
  out.result.priceListId = QString::fromStdString(answer.price_list_id());
  out.result.entries.reserve(answer.entries_size());
  for (const auto& e : answer.entries()) {
    out.result.entries.append(priceListEntryDtoFromMessage(e));
    const auto time = parseWatermarkTime(QString::fromStdString(e.updated_at()));
    if (time && (!out.newest || time->isAfter(*out.newest))) out.newest = time;
  }
  return out;
}

}  // namespace

// The returned function owns copies of what it needs, so it can be called more than once; a pull
// that meets a changed list calls it twice. An empty watermark requests the complete list.
PriceListFetch priceListFetchFor(std::shared_ptr<const ApiClients> clients, const QString& deviceId) {
  return [clients = std::move(clients), deviceId](const QString& watermark) {
    pricelist::GetPriceListSyncRequest request;
    request.set_device_id(deviceId.toStdString());
    request.set_last_updated_at(watermark.toStdString());
    // Converted on a pool thread: a large list is too much work for the UI thread.
    return mappedCall(clients->make<PriceListServiceClient>().getPriceListSync(request), &throwPriceListFailure,
                      &priceListAnswerOf, backgroundPool());
  };
}

PriceListPuller::PriceListPuller(std::shared_ptr<db::AppDatabase> database, WatermarkStore watermarks,
                                 std::shared_ptr<Clock> clock, PriceListFetch fetch)
    : database_(std::move(database)),
      watermarks_(std::move(watermarks)),
      clock_(std::move(clock)),
      fetch_(std::move(fetch)) {}

// An entry with a service id is stored as a service, otherwise as a product. An entry without its
// own time gets the caller's now, which is shared by the whole batch.
db::PriceListItemsCompanion PriceListPuller::toCompanion(const QString& orgId, const QString& listId,
                                                         const PriceListEntryDto& entry, const QDateTime& now) {
  const bool isService = !entry.serviceId.isEmpty();
  return db::PriceListItemsCompanion{.orgId = orgId,
                                     .kind = isService ? QStringLiteral("service") : QStringLiteral("product"),
                                     .itemId = entry.itemId(),
                                     .priceListId = listId,
                                     .unitPriceCents = qint64(entry.unitPriceCents),
                                     .netPriceCents = qint64(entry.netPriceCents),
                                     .active = entry.active,
                                     .updatedAt = entry.updatedAt.value_or(now)};
}

// Chooses between dropping the list, applying changes and replacing everything. The steps capture
// this and the raw context pointer, so the puller must outlive the returned future.
Future<SyncOutcome> PriceListPuller::pull(const QString& orgId) {
  QObject* ctx = context_.get();
  QFuture<SyncOutcome> outcome = attempt([&]() -> Future<SyncOutcome> {
    // An empty fetch function means there is no device id to ask with, so the list is dropped
    // without a server call.
    if (!fetch_) return dropList(orgId);
    return thenOnUi(database_->priceListDao().currentListId(orgId), ctx,
                    [this, orgId, ctx](std::optional<QString> current) -> Future<SyncOutcome> {
                      // Without a local list there is nothing to continue from.
                      const QString watermark = current ? watermarks_.read(orgId).value_or(QString()) : QString();
                      return thenOnUi(fetch_(watermark), ctx,
                                      [this, orgId, ctx, current, watermark](PriceListPullAnswer answer) -> Future<SyncOutcome> {
                                        if (answer.result.priceListId.isEmpty()) return dropList(orgId);
                                        // Say the local list is A and a mark was sent, but the
                                        // answer names B: it holds only B's changes since A's
                                        // mark, so it is discarded and B is fetched whole. With an
                                        // empty watermark the answer is already complete and no
                                        // second request is needed.
                                        if (!watermark.isEmpty() && answer.result.priceListId != current.value_or(QString())) {
                                          // The store's list changed: the old mark means nothing for the new one.
                                          return thenOnUi(fetch_(QString()), ctx,
                                                          [this, orgId](PriceListPullAnswer fresh) -> Future<SyncOutcome> {
                                                            if (fresh.result.priceListId.isEmpty()) return dropList(orgId);
                                                            // Passed as full, so the rows of the former list are
                                                            // replaced rather than mixed with the new ones.
                                                            return apply(orgId, fresh, true);
                                                          });
                                        }
                                        // The request was full exactly when no watermark was sent,
                                        // and that decides how the rows are written.
                                        return apply(orgId, answer, watermark.isEmpty());
                                      });
                    });
  });
  return recoverOnUi(outcome, ctx, [](const Failure& failure) {
    return SyncOutcome::failure(failure.is<PriceListException>() ? failure.message()
                                                                 : QString::fromUtf8(kPriceListUnexpected));
  });
}

// Writes the rows, then settles the watermark. A partial answer goes through upsertAll because it
// lists only what changed; replacing with it would lose the unchanged prices.
Future<SyncOutcome> PriceListPuller::apply(const QString& orgId, const PriceListPullAnswer& answer, bool full) {
  const QDateTime now = clock_->now();
  QList<db::PriceListItemsCompanion> rows;
  rows.reserve(answer.result.entries.size());
  for (const auto& entry : answer.result.entries) rows.append(toCompanion(orgId, answer.result.priceListId, entry, now));
  auto& dao = database_->priceListDao();
  QFuture<void> written = full ? dao.replaceAll(orgId, rows) : dao.upsertAll(rows);
  const auto newest = answer.newest;
  const int count = static_cast<int>(rows.size());
  return thenOnUi(written, context_.get(), [this, orgId, newest, full, count] {
    if (newest) {
      // Works on a copy and changes only the flag that governs how the time is written out.
      WatermarkTime utc = *newest;
      utc.zoned = true;  // this mark is always written in UTC
      watermarks_.write(orgId, utc.toText());
    } else if (full) {
      // A full list without any time gives no point to continue from, so the old mark is reset and
      // the next pull is full again. A partial answer without times keeps its mark.
      watermarks_.reset(orgId);
    }
    return SyncOutcome::success(count);
  });
}

// Clears the rows first and the mark second: if the clearing fails, the mark still matches the
// rows that remain. Dropping a list is a success with zero items, not a failure.
Future<SyncOutcome> PriceListPuller::dropList(const QString& orgId) {
  return thenOnUi(database_->priceListDao().clear(orgId), context_.get(), [this, orgId] {
    watermarks_.reset(orgId);
    return SyncOutcome::success(0);
  });
}

PriceListSyncable::PriceListSyncable(std::shared_ptr<const ApiClients> clients,
                                     std::shared_ptr<db::AppDatabase> database,
                                     std::shared_ptr<DeviceInfoLocalDatasource> deviceInfo,
                                     std::shared_ptr<Clock> clock,
                                     std::shared_ptr<platform::PreferencesService> preferences)
    : clients_(std::move(clients)),
      database_(std::move(database)),
      deviceInfo_(std::move(deviceInfo)),
      clock_(std::move(clock)),
      preferences_(std::move(preferences)) {}

// The device id is loaded on each pull, so a terminal registered since the last one is picked up
// without rebuilding this object. A missing device and an empty id are treated alike.
Future<SyncOutcome> PriceListSyncable::pull(const QString& orgId) {
  return thenOnUi(deviceInfo_->load(), &context_, [this, orgId](std::optional<DeviceInfoEntity> device) {
    const QString deviceId = device ? device->id : QString();
    // The watermark store is keyed by entity() and refers to the preferences held by this object,
    // while the database and clock are shared with the puller.
    auto puller = std::make_shared<PriceListPuller>(
        database_, WatermarkStore(*preferences_, entity()), clock_,
        deviceId.isEmpty() ? PriceListFetch() : priceListFetchFor(clients_, deviceId));
    // The puller lives until its outcome is in.
    return thenOnUi(puller->pull(orgId), &context_, [puller](SyncOutcome outcome) { return outcome; });
  });
}

}  // namespace morvia
