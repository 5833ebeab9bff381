/*
 * Answers requests for image bytes from files on disk and goes to the network when a file is
 * missing or stale. A request waits for the index to load, then serve() either reads the file or
 * joins the waiters of a download; when that ends, stored() or failAll() settles them. The index,
 * the waiters and the queue are touched on the UI thread only and so need no lock, while file work
 * goes to a one-thread pool that keeps it in call order.
 */
#include "features/catalog/data/image_disk_cache.h"

#include "core/providers/failure.h"
#include "core/providers/on_ui.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>

namespace morvia {

namespace {

// The hash gives an address the same 40 hex digits each time, so slashes or a query in it cannot
// affect the path, and a refreshed image overwrites its own old file.
QString fileNameFor(const QString& url) {
  return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString indexPathIn(const QString& folder, const QString& key) { return folder + u'/' + key + QStringLiteral(".json"); }

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Failure(QStringLiteral("Imagen no guardada"), 0, file.errorString());
  return file.readAll();
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a write that
// fails midway leaves the earlier file whole.
void writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw Failure(QStringLiteral("No se pudo guardar la imagen"), 0, file.errorString());
}

}  // namespace

ImageDiskCache::ImageDiskCache(ImageCacheSettings settings, const QString& parentFolder, std::shared_ptr<Clock> clock,
                               QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      folder_(parentFolder + u'/' + settings_.key),
      clock_(std::move(clock)),
      network_(new QNetworkAccessManager(this)) {
  diskPool_.setMaxThreadCount(1);
}

// Lets the queued disk tasks finish, so an index save asked for just before closing still runs.
ImageDiskCache::~ImageDiskCache() { diskPool_.waitForDone(); }

Future<void> ImageDiskCache::ready() {
  if (loadStarted_) return loaded_;
  loadStarted_ = true;
  using Index = QHash<QString, Entry>;
  QFuture<Index> read = QtConcurrent::run(&diskPool_, [folder = folder_, key = settings_.key] {
    // The folder has to exist before the first write, since QSaveFile does not create directories.
    QDir().mkpath(folder);
    Index index;
    QFile file(indexPathIn(folder, key));
    // A missing or unreadable index starts the cache empty; stray files are overwritten.
    if (!file.open(QIODevice::ReadOnly)) return index;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).array()) {
      const QJsonObject o = v.toObject();
      const QString url = o.value(QStringLiteral("url")).toString();
      if (url.isEmpty()) continue;
      index.insert(url, Entry{o.value(QStringLiteral("file")).toString(),
                              qint64(o.value(QStringLiteral("storedAt")).toDouble()),
                              qint64(o.value(QStringLiteral("lastUsed")).toDouble())});
    }
    return index;
  });
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  loaded_ = promise->future();
  onUi(
      read, this,
      [this, promise](Index index) {
        // Replacing the whole index loses nothing: entries are added only after serve() has run,
        // and serve() waits for this load.
        index_ = std::move(index);
        promise->finish();
      },
      [promise](const Failure&) { promise->finish(); });
  return loaded_;
}

Future<QByteArray> ImageDiskCache::bytesFor(const QString& url) {
  auto promise = std::make_shared<QPromise<QByteArray>>();
  promise->start();
  QFuture<QByteArray> result = promise->future();
  onUi(
      ready(), this, [this, url, promise] { serve(url, promise); },
      // ready() never fails: an index it cannot read leaves the cache empty.
      [](const Failure&) {});
  return result;
}

void ImageDiskCache::serve(const QString& url, const std::shared_ptr<QPromise<QByteArray>>& promise) {
  const qint64 now = clock_->nowMs();
  auto it = index_.find(url);
  // An entry is fresh while its age is strictly below the period: with 1000 ms, an image stored at
  // 5000 is served at 5999 and downloaded again at 6000. A stale entry stays in the index until
  // stored() replaces it, so a failed refresh does not drop it.
  if (it != index_.end() && now - it->storedAtMs < settings_.stalePeriodMs) {
    it->lastUsedMs = now;
    saveIndex();
    onUi(
        QtConcurrent::run(&diskPool_, readFile, folder_ + u'/' + it->file), this,
        [promise](QByteArray bytes) {
          promise->addResult(std::move(bytes));
          promise->finish();
        },
        [this, url, promise](const Failure&) {
          // The file went away under the index: fetch it again.
          index_.remove(url);
          saveIndex();
          download(url);
          waiting_[url].append(promise);
        });
    return;
  }
  // The waiter is added after download(), which takes an existing waiting_ entry to mean that the
  // address is already queued or running. Appending first would create that entry, and nothing
  // would be fetched.
  download(url);
  waiting_[url].append(promise);
}

void ImageDiskCache::download(const QString& url) {
  if (waiting_.contains(url)) return;  // already asked: the new waiter joins it
  waiting_.insert(url, {});
  queued_.push_back(url);
  // Started from the event loop, once the caller has joined the waiters.
  QMetaObject::invokeMethod(this, [this] { startDownloads(); }, Qt::QueuedConnection);
}

void ImageDiskCache::startDownloads() {
  // Runs after an address is queued and again after a download ends, so a freed slot is refilled
  // at once. With a limit of 10 and 12 addresses queued, 10 start and 2 wait for a reply to
  // finish.
  while (running_ < settings_.maxConcurrentDownloads && !queued_.empty()) {
    const QString url = queued_.front();
    queued_.pop_front();
    ++running_;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network_->get(request);
    auto timedOut = std::make_shared<bool>(false);
    // abort() makes the reply emit finished, so a time-out passes through the handler below as
    // well; the flag tells it apart from other errors.
    TimerHandle limit = clock_->after(settings_.downloadLimitMs, reply, [reply, timedOut] {
      *timedOut = true;
      reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, timedOut, limit]() mutable {
      limit.cancel();
      reply->deleteLater();
      --running_;
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (*timedOut || reply->error() != QNetworkReply::NoError || status.toInt() != 200) {
        const QString why = *timedOut ? QStringLiteral("tiempo agotado") : reply->errorString();
        failAll(url, std::make_exception_ptr(Failure(QStringLiteral("No se pudo descargar la imagen."),
                                                     status.toInt(), url + QStringLiteral(": ") + why)));
      } else {
        stored(url, reply->readAll());
      }
      startDownloads();
    });
  }
}

void ImageDiskCache::stored(const QString& url, const QByteArray& bytes) {
  const QString file = fileNameFor(url);
  onUi(
      QtConcurrent::run(&diskPool_, writeFile, folder_ + u'/' + file, bytes), this,
      [this, url, file] {
        const qint64 now = clock_->nowMs();
        index_.insert(url, Entry{file, now, now});
        evictOverLimit();
        saveIndex();
      },
      // Not kept: the next ask downloads it again. A disk that refuses every file shows in the log.
      reportFailure(QStringLiteral("[Catálogo] caché de imágenes")));
  // The waiters get the bytes from memory without waiting for the write, so a full disk does not
  // fail their request. take() also removes the entry, which lets a later ask start a new
  // download.
  for (const auto& promise : waiting_.take(url)) {
    promise->addResult(bytes);
    promise->finish();
  }
}

void ImageDiskCache::failAll(const QString& url, std::exception_ptr error) {
  for (const auto& promise : waiting_.take(url)) {
    promise->setException(error);
    promise->finish();
  }
}

// Drops the least recently used entries, the one stored earlier on a tie, until maxObjects remain:
// 602 entries under a limit of 600 lose two.
void ImageDiskCache::evictOverLimit() {
  QStringList gone;
  while (index_.size() > settings_.maxObjects) {
    auto oldest = std::min_element(index_.begin(), index_.end(), [](const Entry& a, const Entry& b) {
      return a.lastUsedMs != b.lastUsedMs ? a.lastUsedMs < b.lastUsedMs : a.storedAtMs < b.storedAtMs;
    });
    gone.append(folder_ + u'/' + oldest->file);
    index_.erase(oldest);
  }
  if (gone.isEmpty()) return;
  // Cannot fail (QFile::remove answers with a flag); a leftover file is overwritten later.
  (void)QtConcurrent::run(&diskPool_, [gone] {
    for (const QString& path : gone) QFile::remove(path);
  });
}

// The index is turned into bytes here, on the UI thread, so the pool task works on its own copy
// and does not read index_.
void ImageDiskCache::saveIndex() {
  QJsonArray entries;
  for (auto it = index_.cbegin(); it != index_.cend(); ++it)
    entries.append(QJsonObject{{QStringLiteral("url"), it.key()},
                               {QStringLiteral("file"), it->file},
                               {QStringLiteral("storedAt"), double(it->storedAtMs)},
                               {QStringLiteral("lastUsed"), double(it->lastUsedMs)}});
  const QByteArray bytes = QJsonDocument(entries).toJson(QJsonDocument::Compact);
  // Cannot fail: a failed write is logged inside and keeps the previous index (at worst
  // some images are fetched again).
  (void)QtConcurrent::run(&diskPool_, [path = indexPathIn(folder_, settings_.key), bytes] {
    try {
      writeFile(path, bytes);
    } catch (const Failure& failure) {
      reportFailure(QStringLiteral("[Imágenes] índice de la caché en disco"))(failure);
    }
  });
}

}  // namespace morvia
