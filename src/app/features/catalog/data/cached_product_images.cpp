/*
 * Loads a product picture in two chained steps, first its bytes from the disk cache and then their
 * decoding on the background pool.
 */
#include "features/catalog/data/cached_product_images.h"

#include "core/providers/future_steps.h"
#include "features/catalog/data/image_disk_cache.h"
#include "features/catalog/data/media_storage.h"
#include "platform/background_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QImage>

namespace morvia {

CachedProductImages::CachedProductImages(std::shared_ptr<MediaStorageService> media,
                                         std::shared_ptr<ImageDiskCache> cache)
    : media_(std::move(media)), cache_(std::move(cache)) {}

Future<QImage> CachedProductImages::load(const QString& path, int bucket) {
  QFuture<QByteArray> bytes = cache_->bytesFor(media_->imageUrl(path, bucket, bucket));
  return thenOnUi(bytes, this, [](QByteArray data) {
    // The bytes are captured by value because the decoding outlives this lambda. QImage, unlike
    // QPixmap, may be created outside the UI thread.
    return QtConcurrent::run(backgroundPool(), [data] { return QImage::fromData(data); });
  });
}

}  // namespace morvia
