#pragma once
// The one disk cache through which every network image of the program is downloaded:
// each address is fetched once and kept as a file, served from disk until it is stale,
// with a bounded number of files and of downloads at a time. Its index (address, file,
// stored and last used times) is a JSON file beside the images, so the cache outlives
// the process. Disk work runs on one background thread, in order; the index itself
// lives on the UI thread, where every call is made.
#include "core/providers/clock.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPromise>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <deque>
#include <memory>

class QNetworkAccessManager;

namespace morvia {

struct ImageCacheSettings {
  // Names the folder of cached files and the index file inside it.
  QString key = QStringLiteral("product_images_cache");
  qint64 stalePeriodMs = 30LL * 24 * 60 * 60 * 1000;
  int maxObjects = 600;
  int maxConcurrentDownloads = 10;
  // A download that has not finished by then fails, so a silent server cannot hold
  // one of the download slots for good.
  qint64 downloadLimitMs = 60000;
};

class ImageDiskCache : public QObject {
 public:
  // The files go to "<parentFolder>/<key>".
  ImageDiskCache(ImageCacheSettings settings, const QString& parentFolder, std::shared_ptr<Clock> clock,
                 QObject* parent = nullptr);
  ~ImageDiskCache() override;

  // The bytes stored for the address, downloaded first when they are missing or stale.
  // Concurrent asks for one address share one download. A failed download stores
  // nothing and fails every ask waiting for it.
  [[nodiscard]] Future<QByteArray> bytesFor(const QString& url);

  const ImageCacheSettings& settings() const { return settings_; }
  QString folder() const { return folder_; }
  // Addresses in the index now (for tests and the developer tools).
  int storedCount() const { return static_cast<int>(index_.size()); }

 private:
  struct Entry {
    QString file;
    qint64 storedAtMs = 0;
    qint64 lastUsedMs = 0;
  };
  using Waiters = QList<std::shared_ptr<QPromise<QByteArray>>>;

  Future<void> ready();
  void serve(const QString& url, const std::shared_ptr<QPromise<QByteArray>>& promise);
  void download(const QString& url);
  void startDownloads();
  void stored(const QString& url, const QByteArray& bytes);
  void failAll(const QString& url, std::exception_ptr error);
  void evictOverLimit();
  void saveIndex();

  ImageCacheSettings settings_;
  QString folder_;
  std::shared_ptr<Clock> clock_;
  QNetworkAccessManager* network_;
  QThreadPool diskPool_;  // one thread: file work in call order
  QFuture<void> loaded_;
  bool loadStarted_ = false;
  QHash<QString, Entry> index_;
  QHash<QString, Waiters> waiting_;  // downloads asked or running, by address
  std::deque<QString> queued_;       // asked, not started yet
  int running_ = 0;
};

}  // namespace morvia
