#pragma once
// Product pictures for the shared image view: the media service's square crop of the
// bucket's size, through the process's disk cache, decoded off the UI thread.
#include "domain/lookup_sources.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <memory>

namespace morvia {

class ImageDiskCache;
class MediaStorageService;

class CachedProductImages final : public QObject, public ProductImageSource {
 public:
  CachedProductImages(std::shared_ptr<MediaStorageService> media, std::shared_ptr<ImageDiskCache> cache);

  // A null image when the bytes are not a picture; a failure when they cannot be had.
  Future<QImage> load(const QString& path, int bucket) override;

 private:
  std::shared_ptr<MediaStorageService> media_;
  std::shared_ptr<ImageDiskCache> cache_;
};

}  // namespace morvia
