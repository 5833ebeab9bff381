#include "features/sync_engine/data/pull/catalogue_syncables.h"

#include "core/grpc/clients/brand_service_client.h"
#include "core/grpc/clients/customer_service_client.h"
#include "core/grpc/clients/product_service_client.h"
#include "core/grpc/clients/promotion_service_client.h"
#include "core/grpc/clients/service_catalog_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/providers/clock.h"
#include "core/session/api_clients.h"
#include "core/utils/comma_list.h"
#include "core/utils/wire_text.h"
#include "database/app_database.h"
#include "database/daos/brands_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/daos/reference_daos.h"
#include "database/daos/services_dao.h"
#include "database/schema_setup.h"
#include "database/worker/typed_rows.h"
#include "features/customers/data/customer_exception.h"
#include "features/promotions/data/promotion_exception.h"
#include "features/promotions/data/promotion_grpc_datasource.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/sync_engine/data/pull/row_feed.h"
#include "features/sync_engine/data/pull/sliced_write.h"
#include "features/sync_engine/data/pull/watermark_pull.h"
#include "platform/background_pool.h"
#include "platform/freed_memory.h"
#include "platform/future.h"
#include "platform/preferences_service.h"

#include <QtCore/QSet>
#include <QtCore/QThreadPool>

#include <algorithm>

namespace morvia {

namespace {

// Every text of a pulled row is capped where it is mapped, as every answer's is.
QString pullText(const std::string& s) { return cappedFromWire(s); }
std::optional<QString> pullTextOrNull(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return cappedFromWire(s);
}
// `fallback` is a shared constant, so a default costs no allocation per row.
QString pullTextOr(const std::string& s, const QString& fallback) {
  return s.empty() ? fallback : cappedFromWire(s);
}
const QString& pullUnitText() {
  static const QString unit = QStringLiteral("unit");
  return unit;
}

// Parses one entity's update time, keeps the newest one seen so far (the first on equal
// times) and gives the time for its row: the parsed one, or `now`.
QDateTime pullRowTime(const std::string& updatedAt, const QDateTime& now, std::optional<WatermarkTime>& newest) {
  const auto time = parseWatermarkTime(QString::fromStdString(updatedAt));
  if (!time) return now;
  if (!newest || time->isAfter(*newest)) newest = time;
  return time->toDateTime();
}

// The same for an answer converted in chunks into a feed: the batch (with the number of
// received entities) is handed over as soon as the answer is there, and the pool thread
// goes on converting while the writer takes the chunks. `convert(answer, feed, newest)`
// pushes every chunk and closes the feed. The answer is taken out of the call's future
// and freed as soon as it is converted (on this thread, which parsed none of it but
// walked all of it). For an answer of at least `largeRows` entities, `whenLargeGone` runs
// once both the conversion and the writer are done with it.
template <class Chunk, class Response, class Count, class Convert, class MapFailure>
Future<PulledBatch<RowFeedReader<Chunk>>> pullStreamed(QFuture<Response> call, std::size_t chunksWaiting, Count count,
                                                        Convert convert, MapFailure mapFailure, qsizetype largeRows,
                                                        std::function<void()> whenLargeGone) {
  using Batch = PulledBatch<RowFeedReader<Chunk>>;
  auto promise = std::make_shared<QPromise<Batch>>();
  promise->start();
  QFuture<Batch> batchFuture = promise->future();
  call.then(backgroundPool(), [promise, chunksWaiting, count = std::move(count), convert = std::move(convert),
                                      mapFailure = std::move(mapFailure), largeRows,
                                      whenLargeGone = std::move(whenLargeGone)](QFuture<Response> done) mutable {
    try {
      try {
        done.waitForFinished();
      } catch (const Failure& failure) {
        if (GrpcError::isGrpcFailure(failure)) mapFailure(failure);
        throw;
      }
      if (done.isCanceled() || done.resultCount() == 0) throw Failure(QStringLiteral("Operación cancelada"));
    } catch (...) {
      promise->setException(std::current_exception());
      promise->finish();
      return;
    }
    std::shared_ptr<RowFeed<Chunk>> feed;
    {
      // Swapped out of the call's result, not copied (a copy of a whole catalogue's answer
      // would cost as much as its parse), so that it is freed at the end of this block
      // instead of whenever the last copy of the future goes. Nothing else reads that
      // result. Not QFuture::takeResult: it resets the future's state, and the call's
      // promise, released later on gRPC's thread, then takes it for unfinished and runs
      // this continuation a second time.
      Response answer;
      answer.Swap(const_cast<Response*>(&*done.constBegin()));
      const bool large = count(answer) >= largeRows;
      feed = std::make_shared<RowFeed<Chunk>>(chunksWaiting, large ? std::move(whenLargeGone) : std::function<void()>());
      Batch batch;
      *batch.rows = RowFeedReader<Chunk>(feed);
      batch.received = count(answer);
      const auto newest = batch.newest;
      const bool nothing = batch.received == 0;
      promise->addResult(std::move(batch));
      promise->finish();
      promise.reset();
      if (!nothing) {
        try {
          convert(answer, *feed, *newest);
        } catch (...) {
          feed->fail(std::current_exception());
        }
      }
    }
    feed.reset();
  });
  return batchFuture;
}

template <class Rows>
Future<bool> pullWritten(QFuture<void> write) {
  return write.then(QtFuture::Launch::Sync, [] { return true; });
}

// Replaces each parent's children in a savepoint of its own, in order. A failing
// replacement is rolled back alone and stops the loop; the earlier ones stay.
template <class Item, class Replace>
bool pullReplaceEach(db::SqliteConnection& c, const QList<Item>& items, Replace replace) {
  for (const auto& item : items) {
    c.execute(QStringLiteral("SAVEPOINT pull_children"));
    try {
      replace(item);
    } catch (...) {
      c.execute(QStringLiteral("ROLLBACK TO pull_children"));
      c.execute(QStringLiteral("RELEASE pull_children"));
      return false;
    }
    c.execute(QStringLiteral("RELEASE pull_children"));
  }
  return true;
}

WatermarkStore pullWatermarks(const CatalogueSyncDeps& deps, const QString& entity) {
  return WatermarkStore(*deps.preferences, entity);
}

// ---- brands ---------------------------------------------------------------------------

using BrandRows = QList<db::BrandsCompanion>;

PulledBatch<BrandRows> brandsBatch(const brand::ListBrandsResponse& answer, const QDateTime& now) {
  PulledBatch<BrandRows> batch;
  batch.rows->reserve(answer.brands_size());
  for (const auto& b : answer.brands()) {
    const QDateTime at = pullRowTime(b.updated_at(), now, *batch.newest);
    batch.rows->append(db::BrandsCompanion{.id = pullText(b.id()),
                                      .orgId = pullText(b.org_id()),
                                      .name = pullText(b.name()),
                                      .imagePath = pullTextOrNull(b.image_path()),
                                      .active = b.active(),
                                      .updatedAt = at});
  }
  batch.received = answer.brands_size();
  return batch;
}

// ---- products -------------------------------------------------------------------------

// Products come in chunks: a whole catalogue is converted while the first chunks are
// already being written, and never lies in memory as change sets all at once.
struct ProductChunk {
  QList<db::ProductsCompanion> products;
  // Each product of the chunk with its components (none unless it is a pack), in order.
  QList<std::pair<QString, QList<db::ProductPackItemsCompanion>>> packs;
};
using ProductRows = RowFeedReader<ProductChunk>;

// Big enough that a chunk's write is not dominated by the hand-off, small enough that
// the waiting chunks stay in the cache-friendly megabytes.
constexpr qsizetype kProductChunkRows = 2000;
constexpr std::size_t kProductChunksWaiting = 4;

db::ProductsCompanion productRow(const product::ProductItem& p, const QString& id, const QDateTime& at) {
  const bool hasCategory = p.has_category();
  return db::ProductsCompanion{
      .id = id,
      .orgId = pullText(p.org_id()),
      .sku = pullText(p.sku()),
      .name = pullText(p.name()),
      .barcode = pullTextOrNull(p.barcode()),
      .brandId = pullTextOrNull(p.brand_id()),
      .unitPriceCents = qint64(p.unit_price_cents()),
      .netPriceCents = qint64(p.net_price_cents()),
      .costCents = qint64(p.cost_cents()),
      .taxRatePct = p.tax_rate_pct(),
      .isTaxExempt = p.is_tax_exempt(),
      .isPack = p.is_pack(),
      .saleType = pullTextOr(p.sale_type(), pullUnitText()),
      .priceUnit = pullTextOr(p.price_unit(), pullUnitText()),
      .stockUnit = pullTextOr(p.stock_unit(), pullUnitText()),
      .saleUnit = pullTextOr(p.sale_unit(), pullUnitText()),
      .scalePlu = pullTextOrNull(p.scale_plu()),
      .isPinned = p.is_pinned(),
      .minSaleQty = p.min_sale_qty() > 0 ? std::optional<double>(p.min_sale_qty()) : std::nullopt,
      .categoryId = pullTextOrNull(p.category_id()),
      .categoryName = hasCategory ? std::optional<QString>(pullText(p.category().name())) : std::nullopt,
      .categoryPath = hasCategory ? std::optional<QString>(pullText(p.category().path())) : std::nullopt,
      .categorySlug = hasCategory ? std::optional<QString>(pullText(p.category().slug())) : std::nullopt,
      .imagePath = pullTextOrNull(p.image_path()),
      .active = p.active(),
      .createdAt = at,
      .updatedAt = at};
}

// Converts every product of the answer into `feed`, chunk by chunk, keeping the newest
// update time; stops early when the writer has gone.
void convertProducts(const product::ListProductsResponse& answer, const QDateTime& now, RowFeed<ProductChunk>& feed,
                     std::optional<WatermarkTime>& newest) {
  ProductChunk chunk;
  for (const auto& p : answer.products()) {
    if (chunk.products.isEmpty()) {
      chunk.products.reserve(kProductChunkRows);
      chunk.packs.reserve(kProductChunkRows);
    }
    const QDateTime at = pullRowTime(p.updated_at(), now, newest);
    const QString id = pullText(p.id());
    chunk.products.append(productRow(p, id, at));
    QList<db::ProductPackItemsCompanion> components;
    if (p.is_pack()) {
      for (const auto& item : p.pack_items()) {
        components.append(db::ProductPackItemsCompanion{.packProductId = id,
                                                    .componentProductId = pullText(item.product_id()),
                                                    .quantity = item.quantity()});
      }
    }
    chunk.packs.append({id, std::move(components)});
    if (chunk.products.size() == kProductChunkRows && !feed.push(std::exchange(chunk, {}))) return;
  }
  if (!chunk.products.isEmpty() && !feed.push(std::move(chunk))) return;
  feed.close();
}

// An answer this large leaves hundreds of megabytes of free heap behind it (a million
// products: about 500 MB), which is handed back to the system once the pull is done.
constexpr qsizetype kLargeProductAnswer = 10 * kProductChunkRows;

// The products' write, slice by slice (see sliced_write.h): the products of the answer
// in slices of a bounded number of rows, then the pack components. Runs on the database
// worker, one slice per job; the jobs follow one another, never overlap.
class ProductSlices {
 public:
  // Products are written in whole chunks of conversion: `sliceRows` rounded up to them,
  // at most as many as may wait in the feed.
  ProductSlices(ProductRows rows, qsizetype sliceRows)
      : rows_(std::move(rows)),
        sliceRows_(std::max<qsizetype>(1, sliceRows)),
        sliceChunks_(std::clamp<std::size_t>(std::size_t((sliceRows_ + kProductChunkRows - 1) / kProductChunkRows), 1,
                                              kProductChunksWaiting)) {}

  // Finished once the next slice can be written without waiting for the conversion.
  Future<void> ready() const { return rowsDone_ ? readyFuture() : rows_.ready(sliceChunks_); }

  // One slice; whether another slice is needed. The last one announces the products and
  // their components to watched queries for all the slices (the counter's categories are
  // counted over the whole catalogue: after every slice, that would be hundreds of full
  // counts in a million-product pull).
  bool write(db::SqliteConnection& c) {
    const bool more = writeSlice(c);
    if (!more) {
      c.markChanged(QStringLiteral("products"));
      c.markChanged(QStringLiteral("product_pack_items"));
    }
    return more;
  }

  // False when a pack's components could not be replaced (the pull stopped there).
  bool complete() const { return complete_; }

 private:
  bool writeSlice(db::SqliteConnection& c) {
    const qsizetype sliceRows = sliceRows_;
    if (!rowsDone_) {
      writeProducts(c);
      return !rowsDone_ || hasPackWork();
    }
    if (plainAt_ < plain_.size()) {
      // Products without components only lose any they had: one statement per slice
      // (it cannot break a key).
      const QStringList ids = plain_.mid(plainAt_, sliceRows);
      plainAt_ += ids.size();
      c.execute(QStringLiteral("DELETE FROM product_pack_items WHERE pack_product_id") + QLatin1String(db::inIdList),
                db::jsonList(ids));
      return hasPackWork();
    }
    // Each product's components replaced alone, in the order the answer gave them.
    const auto slice = ordered_.mid(orderedAt_, sliceRows);
    orderedAt_ += slice.size();
    if (!pullReplaceEach(c, slice, [&c](const auto& pack) { db::ProductsDao::replacePackItems(c, pack.first, pack.second); })) {
      complete_ = false;
      return false;
    }
    return hasPackWork();
  }

  bool hasPackWork() const { return plainAt_ < plain_.size() || orderedAt_ < ordered_.size(); }

  void writeProducts(db::SqliteConnection& c) {
    if (!packsLookedUp_) {
      // With no component stored at all (a first pull) a product without any has
      // nothing to lose, and the id list of a whole catalogue is not worth keeping.
      packsStored_ = db::selectInt(c, QStringLiteral("SELECT EXISTS(SELECT 1 FROM product_pack_items)")) != 0;
      packsLookedUp_ = true;
    }
    // The slice's new products reach the search index together, at its end, and every
    // committed slice leaves the index whole.
    const auto indexBound = db::beginBulkProductIndexing(c);
    for (std::size_t taken = 0; taken < sliceChunks_; ++taken) {
      std::optional<ProductChunk> chunk = rows_.next();
      if (!chunk) {
        rowsDone_ = true;
        break;
      }
      db::ProductsDao::upsertAll(c, chunk->products);
      for (auto& pack : chunk->packs) {
        if (!pack.second.isEmpty()) {
          packIds_.insert(pack.first);
          ordered_.append(std::move(pack));
        } else if (packIds_.contains(pack.first)) {
          // Came as a pack earlier in this answer: it keeps its place in the ordered loop.
          ordered_.append(std::move(pack));
        } else if (packsStored_) {
          plain_.append(pack.first);
        }
      }
      rows_.giveBack(std::move(*chunk));
    }
    // The last chunk taken: no slice of its own just to hear that nothing follows.
    if (!rowsDone_ && rows_.drained() && !rows_.next()) rowsDone_ = true;
    db::endBulkProductIndexing(c, indexBound);
    if (rowsDone_) {
      // A product that came plain and later as a pack ends with the pack's components.
      plain_.removeIf([this](const QString& id) { return packIds_.contains(id); });
      packIds_ = {};
      // The writer's end of the feed goes: the converter is done with it too.
      rows_ = {};
    }
  }

  ProductRows rows_;
  const qsizetype sliceRows_;
  const std::size_t sliceChunks_;
  bool rowsDone_ = false;
  bool packsLookedUp_ = false;
  bool packsStored_ = false;
  QSet<QString> packIds_;
  QStringList plain_;
  qsizetype plainAt_ = 0;
  QList<std::pair<QString, QList<db::ProductPackItemsCompanion>>> ordered_;
  qsizetype orderedAt_ = 0;
  bool complete_ = true;
};

// ---- services -------------------------------------------------------------------------

using ServiceRows = QList<db::ServicesCompanion>;

PulledBatch<ServiceRows> servicesBatch(const servicecatalog::ListServicesResponse& answer, const QDateTime& now) {
  PulledBatch<ServiceRows> batch;
  batch.rows->reserve(answer.services_size());
  for (const auto& s : answer.services()) {
    const QDateTime at = pullRowTime(s.updated_at(), now, *batch.newest);
    const bool hasCategory = s.has_category();
    batch.rows->append(db::ServicesCompanion{
        .id = pullText(s.id()),
        .orgId = pullText(s.org_id()),
        .name = pullText(s.name()),
        .description = pullTextOrNull(s.description()),
        .unitPriceCents = qint64(s.unit_price_cents()),
        .netPriceCents = qint64(s.net_price_cents()),
        .taxRatePct = s.tax_rate_pct(),
        .pricingMode = pullTextOr(s.pricing_mode(), QStringLiteral("fixed")),
        .minDurationHours =
            s.min_duration_hours() > 0 ? std::optional<double>(s.min_duration_hours()) : std::nullopt,
        .categoryId = pullTextOrNull(s.category_id()),
        .categoryName = hasCategory ? std::optional<QString>(pullText(s.category().name())) : std::nullopt,
        .categoryPath = hasCategory ? std::optional<QString>(pullText(s.category().path())) : std::nullopt,
        .categorySlug = hasCategory ? std::optional<QString>(pullText(s.category().slug())) : std::nullopt,
        .active = s.active(),
        .createdAt = at,
        .updatedAt = at});
  }
  batch.received = answer.services_size();
  return batch;
}

// ---- customers ------------------------------------------------------------------------

using CustomerRows = QList<db::CustomersCompanion>;

PulledBatch<CustomerRows> customersBatch(const customer::ListCustomersResponse& answer, const QDateTime& now) {
  PulledBatch<CustomerRows> batch;
  batch.rows->reserve(answer.customers_size());
  for (const auto& c : answer.customers()) {
    const QDateTime at = pullRowTime(c.updated_at(), now, *batch.newest);
    QStringList tags;
    for (const auto& tag : c.tags()) tags.append(pullText(tag));
    batch.rows->append(db::CustomersCompanion{.id = pullText(c.id()),
                                         .orgId = pullText(c.org_id()),
                                         .clientType = pullText(c.client_type()),
                                         .rut = pullText(c.rut()),
                                         .name = pullText(c.name()),
                                         .giro = pullTextOrNull(c.giro()),
                                         .phone = pullTextOrNull(c.phone()),
                                         .email = pullTextOrNull(c.email()),
                                         .note = pullTextOrNull(c.note()),
                                         .cityCode = pullTextOrNull(c.city_code()),
                                         .commune = pullTextOrNull(c.commune()),
                                         .streetAddress = pullTextOrNull(c.street_address()),
                                         .reference = pullTextOrNull(c.reference()),
                                         .facebook = pullTextOrNull(c.facebook()),
                                         .twitter = pullTextOrNull(c.twitter()),
                                         // Customer tags are kept exactly as the register has them.
                                         .tags = tags.join(QLatin1Char(',')),
                                         .active = c.active(),
                                         .updatedAt = at});
  }
  batch.received = answer.customers_size();
  return batch;
}

// ---- promotions -----------------------------------------------------------------------

struct PromotionChildren {
  QString promotionId;
  QList<db::PromotionRulesCompanion> rules;
  QList<db::PromotionTargetsCompanion> targets;
};

struct PromotionRows {
  QList<db::PromotionsCompanion> promotions;
  QList<PromotionChildren> children;
};

PulledBatch<PromotionRows> promotionsBatch(const promotion::ListPromotionsResponse& answer, const QDateTime& now) {
  PulledBatch<PromotionRows> batch;
  for (const auto& item : answer.promotions()) {
    const QDateTime at = pullRowTime(item.updated_at(), now, *batch.newest);
    // The promotion feature's reading of the message: unknown rewards, rules and
    // targets are already settled there.
    const PromotionSyncItem read = promotionItemToSyncItem(item);
    const PromotionEntity& p = read.promotion;
    batch.rows->promotions.append(db::PromotionsCompanion{
        .id = p.id,
        .orgId = read.orgId,
        .name = p.name,
        .description = p.description.isEmpty() ? std::nullopt : std::optional<QString>(p.description),
        .rewardType = promotionRewardTypeCode(p.reward.type),
        .rewardPct = p.reward.pct,
        .rewardMaxDiscountCents = qint64(p.reward.maxDiscountCents),
        .rewardAmountCents = qint64(p.reward.amountCents),
        .rewardPer = fixedAmountScopeCode(p.reward.per),
        .rewardBuy = qint64(p.reward.buy),
        .rewardPay = qint64(p.reward.pay),
        .rewardBundlePriceCents = qint64(p.reward.bundlePriceCents),
        .priority = qint64(p.priority),
        .exclusive = p.exclusive,
        // Compared as "yyyy-MM-dd" texts by the counter: stored as the server wrote them.
        .validFrom = read.validFrom,
        .validTo = read.validTo,
        .active = read.active,
        .createdAt = at,
        .updatedAt = at});

    PromotionChildren children{p.id, {}, {}};
    for (const auto& rule : p.rules) {
      const QString type = promotionRuleTypeCode(rule.type);
      children.rules.append(db::PromotionRulesCompanion{.id = p.id + QLatin1Char(':') + type,
                                                    .promotionId = p.id,
                                                    .ruleType = type,
                                                    .days = joinCsv(rule.days),
                                                    .timeFrom = rule.timeFrom,
                                                    .timeTo = rule.timeTo,
                                                    .minSubtotalCents = qint64(rule.minSubtotalCents),
                                                    .minQuantity = rule.minQuantity,
                                                    .tags = joinCsv(rule.tags),
                                                    .ids = joinCsv(rule.ids)});
    }
    for (qsizetype i = 0; i < p.targets.size(); ++i) {
      const PromotionTarget& t = p.targets.at(i);
      children.targets.append(db::PromotionTargetsCompanion{
          .id = p.id + QStringLiteral(":t") + QString::number(i),
          .promotionId = p.id,
          .groupNo = qint64(t.groupNo),
          .mode = promotionTargetModeCode(t.mode),
          .matchType = promotionMatchTypeCode(t.matchType),
          .targetId = t.targetId.isEmpty() ? std::nullopt : std::optional<QString>(t.targetId),
          .minQty = t.minQty,
          .matchIds = joinCsv(t.matchIds)});
    }
    batch.rows->children.append(std::move(children));
  }
  batch.received = answer.promotions_size();
  return batch;
}

}  // namespace

std::shared_ptr<Syncable> makeBrandsSyncable(const CatalogueSyncDeps& deps) {
  WatermarkPull<BrandRows>::Steps steps;
  steps.countLocal = [db = deps.database](const QString& orgId) { return db->brandsDao().countByOrg(orgId); };
  steps.fetch = [clients = deps.clients, clock = deps.clock](const QString& watermark) {
    brand::GetBrandsSyncRequest request;
    request.set_last_updated_at(watermark.toStdString());
    return mappedCall(
        clients->make<BrandServiceClient>().getBrandsSync(request),
        &throwBrandFailure,
        [clock](const brand::ListBrandsResponse& answer) { return brandsBatch(answer, clock->now()); }, backgroundPool());
  };
  steps.write = [db = deps.database](BrandRows rows) { return pullWritten<BrandRows>(db->brandsDao().upsertAll(rows)); };
  steps.isOwnFailure = [](const Failure& f) { return f.is<BrandException>(); };
  steps.unexpectedText = QStringLiteral("Error inesperado al sincronizar las marcas.");
  return std::make_shared<WatermarkPull<BrandRows>>(QStringLiteral("brands"), pullWatermarks(deps, QStringLiteral("brands")),
                                                    std::move(steps));
}

std::shared_ptr<Syncable> makeProductsSyncable(const CatalogueSyncDeps& deps) {
  WatermarkPull<ProductRows>::Steps steps;
  steps.countLocal = [db = deps.database](const QString& orgId) { return db->productsDao().countByOrg(orgId); };
  steps.fetch = [clients = deps.clients, clock = deps.clock](const QString& watermark) {
    product::GetProductsSyncRequest request;
    request.set_last_updated_at(watermark.toStdString());
    return pullStreamed<ProductChunk>(
        clients->make<ProductServiceClient>().getProductsSync(request), kProductChunksWaiting,
        [](const product::ListProductsResponse& answer) { return qsizetype(answer.products_size()); },
        [clock](const product::ListProductsResponse& answer, RowFeed<ProductChunk>& feed,
                std::optional<WatermarkTime>& newest) { convertProducts(answer, clock->now(), feed, newest); },
        [](const Failure& f) { throwProductFailure(f); }, kLargeProductAnswer,
        [] { backgroundPool()->start([] { returnFreedMemory(); }); });
  };
  steps.write = [db = deps.database, slicing = deps.slicing](ProductRows rows) -> Future<bool> {
    // Slices of their own, so that a sale or the device record saved at enrolment waits
    // for one slice at most rather than for the whole catalogue; the watermark moves only
    // once the last one is in, so a pull cut halfway is redone from the old mark (the
    // rows are upserted: written twice, they are there once).
    const PullSlicing cut = slicing ? *slicing : PullSlicing{};
    auto slices = std::make_shared<ProductSlices>(std::move(rows), cut.rows);
    // Queued once its rows are converted: the worker never waits for the conversion.
    auto slice = [db, slices]() -> Future<bool> {
      return thenOnUi(slices->ready(), db.get(), [db, slices] {
        // Gives way to the counter: a scan's reads and write, one after the other, all go
        // before the next slice, so a scan waits for the slice under way at most.
        return db->writeGivingWay({}, [slices](db::SqliteConnection& c) { return slices->write(c); });
      });
    };
    return thenOnUi(writeInSlices(db.get(), std::move(slice), cut.between), db.get(),
                    [slices] { return slices->complete(); });
  };
  steps.isOwnFailure = [](const Failure& f) { return f.is<ProductException>(); };
  steps.unexpectedText = QStringLiteral("Error inesperado al sincronizar el catálogo.");
  return std::make_shared<WatermarkPull<ProductRows>>(QStringLiteral("products"),
                                                      pullWatermarks(deps, QStringLiteral("products")), std::move(steps));
}

std::shared_ptr<Syncable> makeServicesSyncable(const CatalogueSyncDeps& deps) {
  WatermarkPull<ServiceRows>::Steps steps;
  steps.countLocal = [db = deps.database](const QString& orgId) { return db->servicesDao().countByOrg(orgId); };
  steps.fetch = [clients = deps.clients, clock = deps.clock](const QString& watermark) {
    servicecatalog::GetServicesSyncRequest request;
    request.set_last_updated_at(watermark.toStdString());
    return mappedCall(
        clients->make<ServiceCatalogServiceClient>().getServicesSync(request),
        &throwServiceFailure,
        [clock](const servicecatalog::ListServicesResponse& answer) { return servicesBatch(answer, clock->now()); }, backgroundPool());
  };
  steps.write = [db = deps.database](ServiceRows rows) {
    return pullWritten<ServiceRows>(db->servicesDao().upsertAll(rows));
  };
  steps.isOwnFailure = [](const Failure& f) { return f.is<ServiceException>(); };
  steps.unexpectedText = QStringLiteral("Error inesperado al sincronizar el catálogo de servicios.");
  return std::make_shared<WatermarkPull<ServiceRows>>(QStringLiteral("services"),
                                                      pullWatermarks(deps, QStringLiteral("services")), std::move(steps));
}

std::shared_ptr<Syncable> makeCustomersSyncable(const CatalogueSyncDeps& deps) {
  WatermarkPull<CustomerRows>::Steps steps;
  steps.countLocal = [db = deps.database](const QString& orgId) { return db->customersDao().countByOrg(orgId); };
  steps.fetch = [clients = deps.clients, clock = deps.clock](const QString& watermark) {
    customer::GetCustomersSyncRequest request;
    request.set_last_updated_at(watermark.toStdString());
    return mappedCall(
        clients->make<CustomerServiceClient>().getCustomersSync(request),
        &throwCustomerFailureFor,
        [clock](const customer::ListCustomersResponse& answer) { return customersBatch(answer, clock->now()); }, backgroundPool());
  };
  steps.write = [db = deps.database](CustomerRows rows) {
    return pullWritten<CustomerRows>(db->customersDao().upsertAll(rows));
  };
  steps.isOwnFailure = [](const Failure& f) { return f.is<CustomerException>(); };
  steps.unexpectedText = QStringLiteral("Error inesperado al sincronizar los clientes.");
  return std::make_shared<WatermarkPull<CustomerRows>>(
      QStringLiteral("customers"), pullWatermarks(deps, QStringLiteral("customers")), std::move(steps));
}

std::shared_ptr<Syncable> makePromotionsSyncable(const CatalogueSyncDeps& deps) {
  WatermarkPull<PromotionRows>::Steps steps;
  steps.countLocal = [db = deps.database](const QString& orgId) { return db->promotionsDao().countByOrg(orgId); };
  steps.fetch = [clients = deps.clients, clock = deps.clock](const QString& watermark) {
    promotion::GetPromotionsSyncRequest request;
    request.set_last_updated_at(watermark.toStdString());
    return mappedCall(
        clients->make<PromotionServiceClient>().getPromotionsSync(request),
        &throwPromotionFailureFor,
        [clock](const promotion::ListPromotionsResponse& answer) { return promotionsBatch(answer, clock->now()); }, backgroundPool());
  };
  steps.write = [db = deps.database](PromotionRows rows) {
    return db->write({QStringLiteral("promotions"), QStringLiteral("promotion_rules"), QStringLiteral("promotion_targets")},
                     [rows = std::move(rows)](db::SqliteConnection& c) {
                       db::PromotionsDao::upsertAll(c, rows.promotions);
                       return pullReplaceEach(c, rows.children, [&c](const PromotionChildren& children) {
                         db::PromotionsDao::replaceChildren(c, children.promotionId, children.rules, children.targets);
                       });
                     });
  };
  steps.isOwnFailure = [](const Failure& f) { return f.is<PromotionException>(); };
  steps.unexpectedText = QStringLiteral("Error inesperado al sincronizar las promociones.");
  return std::make_shared<WatermarkPull<PromotionRows>>(
      QStringLiteral("promotions"), pullWatermarks(deps, QStringLiteral("promotions")), std::move(steps));
}

}  // namespace morvia
