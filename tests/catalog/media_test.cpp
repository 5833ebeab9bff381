// Media: uploads, image addresses and size buckets against a loopback HTTP server; the
// image disk cache's stores, staleness, limits and downloads at a time; the form's
// image, which only a successful upload changes. Time is a fake clock throughout.
#include "features/catalog/data/cached_product_images.h"
#include "features/catalog/data/image_disk_cache.h"
#include "features/catalog/data/media_storage.h"
#include "features/catalog/presentation/providers/image_upload_notifier.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

class MediaTest : public ::testing::Test {
 protected:
  QString file(const QString& name, const QByteArray& bytes = "imagen") {
    const QString path = dir.filePath(name);
    // The file is closed when f goes out of scope at the return, which puts the bytes on disk
    // before an upload opens the path.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // What the last upload failed with, or "" when it gave a path.
  QString uploadFailure(const QString& path) {
    const auto failure = failureOf(media->upload(path, "product_images"));
    return failure ? failure->message() : QString();
  }

  QTemporaryDir dir;
  LoopbackHttpServer http;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Built from http and clock, so it has to be declared after both. The base address is given with
  // a trailing slash, and the address test expects a single slash before "image", so the service
  // has to cope with it. The clock is shared, which lets a test move the service's time limits.
  std::shared_ptr<MediaStorageService> media = std::make_shared<MediaStorageService>(http.baseUrl() + "/", clock);
};

TEST_F(MediaTest, AnUploadSendsTheFileUnderItsFolderAndGivesTheStoredPath) {
  http.set("/upload", {200, R"({"path":"product_images/abc.png"})"});
  // The result is the path from the answer, not one built from the folder: brand_images is sent,
  // and product_images/abc.png comes back.
  EXPECT_EQ(await(media->upload(file("Foto.PNG", "PNGDATA"), "brand_images")), "product_images/abc.png");
  const auto& request = http.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/upload");
  EXPECT_EQ(request.headers.value("x-folder"), "brand_images");
  EXPECT_TRUE(request.headers.value("content-type").startsWith("multipart/form-data"));
  EXPECT_TRUE(request.body.contains("name=\"file\"; filename=\"Foto.PNG\""));
  EXPECT_TRUE(request.body.contains("Content-Type: image/png"));
  EXPECT_TRUE(request.body.contains("PNGDATA"));

  // The extension is matched without regard to case, and an unknown or absent one falls back to
  // image/jpeg. The last row shows that a dot in a folder name does not count as an extension.
  const QList<std::pair<QString, QString>> types{{"a.jpg", "image/jpeg"},   {"a.JPEG", "image/jpeg"},
                                                 {"a.webp", "image/webp"},  {"a.heic", "image/heic"},
                                                 {"a.tiff", "image/jpeg"},  {"sin_extension", "image/jpeg"},
                                                 {"carpeta.png/foto", "image/jpeg"}};
  for (const auto& [name, type] : types) EXPECT_EQ(MediaStorageService::contentTypeFor(name), type) << name.toStdString();
}

TEST_F(MediaTest, RefusedUploadsSayWhy) {
  // Status 200 is not enough: without a usable path in the answer the upload fails and quotes the
  // body it got, whether that is JSON or not.
  http.set("/upload", {200, R"({"path":""})"});
  EXPECT_EQ(uploadFailure(file("a.jpg")), R"(Upload sin path en la respuesta: {"path":""})");
  http.set("/upload", {200, "<html>"});
  EXPECT_EQ(uploadFailure(file("a.jpg")), "Upload sin path en la respuesta: <html>");
  http.set("/upload", {413, "demasiado grande"});
  EXPECT_EQ(uploadFailure(file("a.jpg")), "Upload failed (413): demasiado grande");
  http.set("/upload", {500, QByteArray(5000, 'x')});
  // The limit covers the whole message, including the 21 characters of "Upload failed (500): "
  // before the body.
  EXPECT_LE(uploadFailure(file("a.jpg")).size(), 330) << "a long answer is cut before it reaches the screen";
  EXPECT_EQ(uploadFailure(dir.filePath("no-existe.jpg")), "No se pudo leer el archivo no-existe.jpg");
  // The four requests are the four uploads above; the unreadable file fails before anything is
  // sent.
  EXPECT_EQ(http.requests().size(), 4u);
}

TEST_F(MediaTest, AnUploadThatNeverEndsIsAbandonedAfterItsLimit) {
  http.set("/upload", {200, R"({"path":"x"})", /*held=*/true});
  auto upload = media->upload(file("a.jpg"), "product_images");
  // The request must have reached the server before the clock moves, so that the limit runs out on
  // an upload that is really waiting for its answer.
  ASSERT_TRUE(waitUntil([&] { return http.heldCount() == 1; }));
  // One millisecond short of the limit the upload is still open, and the next one ends it.
  // Flushing the events in between gives a timeout that came too early the chance to show.
  clock->advance(MediaStorageService::kUploadLimitMs - 1);
  flushEvents();
  EXPECT_FALSE(upload.isFinished());
  clock->advance(1);
  EXPECT_EQ(failureMessageOf(upload), "La subida no terminó en 60 s.");
}

TEST_F(MediaTest, AddressesEscapeTheStoredPathAndBucketsRoundUp) {
  EXPECT_EQ(media->imageUrl("product_images/p1.png", 200, 200),
            http.baseUrl() + "/image/product_images/p1.png?width=200&height=200&mode=crop");
  // Slashes stay as folder separators, while the space, ?, =, & and # are escaped; otherwise a
  // stored name could start a query or a fragment of its own.
  EXPECT_EQ(media->imageUrl("a b/c?d=1&e#f", 96, 96),
            http.baseUrl() + "/image/a%20b/c%3Fd%3D1%26e%23f?width=96&height=96&mode=crop");
  struct Case {
    double size, ratio;
    int bucket;
  };
  // Size times ratio is rounded up to the next bucket: 44 x 2 = 88 gives 96, 300 x 2 = 600 gives
  // 800, and 600 x 2 = 1200 fits exactly. Size 0 still gets the smallest bucket, and 700 x 2 =
  // 1400 stays at 1200, the largest one seen here.
  for (const Case& c : {Case{0, 1, 96}, Case{44, 2, 96}, Case{300, 2, 800}, Case{600, 2, 1200}, Case{700, 2, 1200},
                        Case{100, 1, 200}})
    EXPECT_EQ(MediaStorageService::bucketFor(c.size, c.ratio), c.bucket) << c.size << "x" << c.ratio;
}

TEST_F(MediaTest, OnlyASuccessfulUploadChangesTheFormsImage) {
  ImageUploadNotifier image(media, "product_images", QString("product_images/old.png"));
  http.set("/upload", {413, "muy grande"});
  image.upload(file("a.jpg"));
  // Checked before any event runs, so upload has to set the flag itself.
  EXPECT_TRUE(image.state().uploading);
  ASSERT_TRUE(waitUntil([&] { return !image.state().uploading; }));
  EXPECT_EQ(image.state().path, "product_images/old.png");
  EXPECT_EQ(image.state().error, "Error al subir imagen: Upload failed (413): muy grande");

  http.set("/upload", {200, R"({"path":"product_images/new.png"})"});
  image.upload(file("b.jpg"));
  ASSERT_TRUE(waitUntil([&] { return !image.state().uploading; }));
  // The success replaces the path and also wipes the error left by the failed attempt.
  EXPECT_EQ(image.state(), (ImageUploadState{"product_images/new.png", false, {}}));
  image.clear();
  EXPECT_FALSE(image.state().path);
}

class ImageCacheTest : public MediaTest {
 protected:
  // Every cache opened in a test uses the same folder and clock, so a second one finds what the
  // first one stored.
  std::unique_ptr<ImageDiskCache> open(ImageCacheSettings settings = {}) {
    return std::make_unique<ImageDiskCache>(settings, dir.filePath("cache"), clock);
  }
  QString url(const QString& name) { return http.baseUrl() + "/image/" + name; }
  int requestsTo(const QString& name) {
    int n = 0;
    // Compares the whole recorded path, query included, so it counts only plain addresses such as
    // those url() makes.
    for (const auto& r : http.requests()) n += r.path == "/image/" + name;
    return n;
  }
  // The index file lies in the same folder and is listed along with the images.
  QStringList storedFiles() { return QDir(dir.filePath("cache/product_images_cache")).entryList(QDir::Files); }
};

TEST_F(ImageCacheTest, AnImageIsDownloadedOnceAndServedFromDiskUntilStale) {
  http.set("/image/a", {200, "AAA"});
  {
    auto cache = open();
    auto first = cache->bytesFor(url("a"));
    // Asked before the first result is awaited, while that download is still under way, so it has
    // to join it.
    auto joined = cache->bytesFor(url("a"));
    EXPECT_EQ(await(first), "AAA");
    EXPECT_EQ(await(joined), "AAA");
    EXPECT_EQ(requestsTo("a"), 1) << "asks for one address share one download";
    // The bytes can be handed out before they are stored. The cache is destroyed at the end of
    // this block, and the one opened next needs the entry on disk.
    ASSERT_TRUE(waitUntil([&] { return cache->storedCount() == 1; }));
  }
  // The server now answers differently, so an "AAA" from here on can only come from disk.
  http.set("/image/a", {200, "BBB"});
  auto reopened = open();  // the index outlives the cache object
  EXPECT_EQ(await(reopened->bytesFor(url("a"))), "AAA");
  EXPECT_EQ(requestsTo("a"), 1);
  EXPECT_TRUE(storedFiles().contains("product_images_cache.json"));

  clock->advance(ImageCacheSettings{}.stalePeriodMs - 1);
  EXPECT_EQ(await(reopened->bytesFor(url("a"))), "AAA");
  // An image is stale at exactly the period, not a millisecond earlier. The reads in between do
  // not renew it: age counts from the moment it was stored, so the read one millisecond ago does
  // not keep "AAA" alive.
  clock->advance(1);
  EXPECT_EQ(await(reopened->bytesFor(url("a"))), "BBB") << "30 days after it was stored it is fetched again";
  EXPECT_EQ(requestsTo("a"), 2);
}

TEST_F(ImageCacheTest, TheLeastRecentlyUsedImageGoesPastTheLimit) {
  for (const char* name : {"a", "b", "c"}) http.set(QString("/image/") + name, {200, name});
  auto cache = open({.maxObjects = 2});
  EXPECT_EQ(await(cache->bytesFor(url("a"))), "a");
  // The clock moves between the uses so that each image gets a distinct time of last use; with
  // equal times the oldest would not be defined.
  clock->advance(1000);
  EXPECT_EQ(await(cache->bytesFor(url("b"))), "b");
  ASSERT_TRUE(waitUntil([&] { return cache->storedCount() == 2; }));
  clock->advance(1000);
  EXPECT_EQ(await(cache->bytesFor(url("a"))), "a");  // used again: b is now the oldest
  clock->advance(1000);
  EXPECT_EQ(await(cache->bytesFor(url("c"))), "c");
  ASSERT_TRUE(waitUntil([&] { return storedFiles().size() == 3; })) << "two images and the index";
  EXPECT_EQ(cache->storedCount(), 2);
  // a is asked for before b, because fetching b again stores one more image and can push another
  // one out.
  EXPECT_EQ(await(cache->bytesFor(url("a"))), "a");
  EXPECT_EQ(await(cache->bytesFor(url("b"))), "b");
  EXPECT_EQ(requestsTo("a"), 1);
  EXPECT_EQ(requestsTo("b"), 2) << "b was dropped and is fetched again";
}

TEST_F(ImageCacheTest, DownloadsRunAFewAtATimeAndASilentOneGivesUp) {
  // All three answers are held, so a download keeps its slot until the test releases it or its
  // limit runs out.
  for (const char* name : {"a", "b", "c"}) http.set(QString("/image/") + name, {200, name, /*held=*/true});
  auto cache = open({.maxConcurrentDownloads = 2});
  auto a = cache->bytesFor(url("a"));
  auto b = cache->bytesFor(url("b"));
  auto c = cache->bytesFor(url("c"));
  ASSERT_TRUE(waitUntil([&] { return http.heldCount() == 2; }));
  // Gives a third request the chance to arrive before the count below shows that only two were
  // sent.
  flushEvents();
  EXPECT_EQ(http.requests().size(), 2u);
  http.release("/image/a");
  EXPECT_EQ(await(a), "a");
  ASSERT_TRUE(waitUntil([&] { return http.heldCount() == 2; })) << "c starts when a is done";
  // The fake clock has not moved since the downloads began, so b and c, though c started later,
  // reach their limit together in this one step.
  clock->advance(ImageCacheSettings{}.downloadLimitMs);
  EXPECT_TRUE(failureOf(b));
  EXPECT_TRUE(failureOf(c));
  ASSERT_TRUE(waitUntil([&] { return cache->storedCount() == 1; }));
  flushEvents();
  EXPECT_EQ(cache->storedCount(), 1) << "a failed download stores nothing";
}

TEST_F(ImageCacheTest, PicturesAreTheCroppedBucketDecoded) {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  red.save(&buffer, "PNG");
  // The route is set without a query; the server ignores the query when matching, and the test
  // checks it on the recorded request.
  http.set("/image/product_images/p1.png", {200, png});
  http.set("/image/product_images/roto.png", {200, "no es una imagen"});
  auto cache = std::shared_ptr<ImageDiskCache>(open());
  CachedProductImages images(media, cache);
  const QImage picture = await(images.load("product_images/p1.png", 96));
  // The picture keeps the 8 x 8 size of the served file: the 96 only goes into the address, and
  // nothing is scaled after decoding.
  EXPECT_EQ(picture.size(), QSize(8, 8));
  EXPECT_EQ(http.requests().at(0).path, "/image/product_images/p1.png?width=96&height=96&mode=crop");
  // Bytes that do not decode give a null image and not a failure, so a caller has to check
  // isNull().
  EXPECT_TRUE(await(images.load("product_images/roto.png", 96)).isNull());
}

}  // namespace
}  // namespace morvia::test
