/*
 * Uploads image files to an HTTP service and builds the addresses under which it serves them back.
 * An upload reads the file on a background thread, then returns to the UI thread to post it and
 * start a time limit. The reply's finished handler is the single place where the promise is
 * settled, whether the upload succeeded, was refused or ran out of time. Building an address or
 * choosing a content type needs no request.
 */
#include "features/catalog/data/media_storage.h"

#include "core/grpc/grpc_error.h"
#include "core/providers/failure.h"
#include "core/providers/future_steps.h"
#include "domain/lookup_sources.h"
#include "platform/background_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace morvia {

namespace {

// What a media answer may put in front of the user: its first characters only.
QString shownBody(const QByteArray& body) { return GrpcError::clippedServerText(QString::fromUtf8(body)); }

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Failure(QStringLiteral("No se pudo leer el archivo ") + QFileInfo(path).fileName(), 0, file.errorString());
  return file.readAll();
}

// The stored path from a 200 answer.
QString storedPathOf(const QByteArray& body) {
  // A body that is not JSON parses to a null document, so it ends in the same Failure as an object
  // whose path is missing, empty or not a string.
  const QJsonDocument json = QJsonDocument::fromJson(body);
  const QJsonValue path = json.isObject() ? json.object().value(QStringLiteral("path")) : QJsonValue();
  if (!path.isString() || path.toString().isEmpty())
    throw Failure(QStringLiteral("Upload sin path en la respuesta: ") + shownBody(body));
  return path.toString();
}

}  // namespace

// Trailing slashes are cut because upload() and imageUrl() append paths that begin with one.
MediaStorageService::MediaStorageService(QString baseUrl, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), baseUrl_(std::move(baseUrl)), clock_(std::move(clock)), network_(new QNetworkAccessManager(this)) {
  while (baseUrl_.endsWith(u'/')) baseUrl_.chop(1);
}

MediaStorageService::~MediaStorageService() = default;

// The type comes from the name alone, in any letter case: "a/Foto.PNG" gives "image/png". The dot
// is looked for after the last slash, so "dir.png/foto" has no extension and falls back to
// "image/jpeg", as "jpg" does.
QString MediaStorageService::contentTypeFor(const QString& filePath) {
  const QString name = filePath.section(u'/', -1);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
  if (extension == QLatin1String("png") || extension == QLatin1String("gif") || extension == QLatin1String("webp") ||
      extension == QLatin1String("heic") || extension == QLatin1String("bmp"))
    return QStringLiteral("image/") + extension;
  return QStringLiteral("image/jpeg");
}

int MediaStorageService::bucketFor(double logicalSize, double devicePixelRatio) {
  return mediaBucketFor(logicalSize, devicePixelRatio);
}

// Escaping turns "a b/c?d.png" into "a%20b/c%3Fd.png", so the question mark stays part of the
// path.
QString MediaStorageService::imageUrl(const QString& path, int width, int height) const {
  return baseUrl_ + QStringLiteral("/image/") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
         QStringLiteral("?width=") + QString::number(width) + QStringLiteral("&height=") + QString::number(height) +
         QStringLiteral("&mode=crop");
}

Future<QString> MediaStorageService::upload(const QString& filePath, const QString& folder) {
  // The file is read off the UI thread; the request goes out from here.
  QFuture<QByteArray> bytes = QtConcurrent::run(backgroundPool(), [filePath] { return readWhole(filePath); });
  return thenOnUi(bytes, this, [this, filePath, folder](QByteArray content) {
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> result = promise->future();

    auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentTypeHeader, contentTypeFor(filePath));
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(filePath).fileName()));
    file.setBody(content);
    parts->append(file);
    QNetworkRequest request(QUrl(baseUrl_ + QStringLiteral("/upload")));
    request.setRawHeader("x-folder", folder.toUtf8());
    QNetworkReply* reply = network_->post(request, parts);
    // The parts must live as long as the request that reads them; owned by the reply, they are
    // freed with it by deleteLater().
    parts->setParent(reply);

    auto timedOut = std::make_shared<bool>(false);
    // The limit starts once the file has been read, so it covers the network part only. abort()
    // emits finished, which brings a time-out to the handler below.
    TimerHandle limit = clock_->after(kUploadLimitMs, reply, [reply, timedOut] {
      *timedOut = true;
      reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, promise, timedOut, limit]() mutable {
      limit.cancel();
      reply->deleteLater();
      const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      try {
        // The time-out is tested first, because an aborted request may have no HTTP status and
        // would then be reported as a failed connection. Whatever is thrown here is caught below
        // and passed on through the promise.
        if (*timedOut) throw Failure(QStringLiteral("La subida no terminó en 60 s."));
        if (!status.isValid())
          throw Failure(QStringLiteral("No se pudo conectar con el servicio de imágenes."), 0, reply->errorString());
        if (status.toInt() != 200)
          throw Failure(QStringLiteral("Upload failed (") + QString::number(status.toInt()) + QStringLiteral("): ") +
                        shownBody(body));
        promise->addResult(storedPathOf(body));
      } catch (...) {
        promise->setException(std::current_exception());
      }
      promise->finish();
    });
    return result;
  });
}

}  // namespace morvia
