/*
 * Downloads one package into a partial file and gives it its final name once its hash matches.
 * start wires the network reply to three handlers: one feeds each chunk to the hash and the file,
 * one reports percentages, and the last settles the result. Outcomes go through finish, which lets
 * only the first one out. start must be called on the thread that is to do the work.
 */
#include "features/updates/data/package_download.h"

#include "core/security/crypto.h"

#include <QtCore/QFile>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace morvia {

PackageDownload::PackageDownload(QUrl url, QString targetPath, QString expectedSha256, qint64 stallLimitMs)
    : url_(std::move(url)),
      target_(std::move(targetPath)),
      expectedSha_(expectedSha256.toLower()),
      stallLimitMs_(stallLimitMs) {}

PackageDownload::~PackageDownload() = default;

void PackageDownload::start() {
  if (QFile::exists(target_) && crypto::sha256HexOfFile(target_) == expectedSha_) {
    Q_EMIT progress(100);
    finish({});
    return;
  }
  file_ = std::make_unique<QFile>(target_ + QStringLiteral(".partial"));
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    finish(QStringLiteral("no se pudo escribir el paquete en ") + file_->fileName(), file_->errorString());
    return;
  }
  hash_ = std::make_unique<crypto::Sha256>();
  // Created here and not in the constructor, so that it belongs to the thread start runs on, after
  // the object was moved there.
  manager_ = new QNetworkAccessManager(this);
  QNetworkRequest request(url_);
  // Counts the time without any data: arriving bytes restart it, so a slow but steady download may
  // take much longer than this.
  request.setTransferTimeout(static_cast<int>(stallLimitMs_));
  QNetworkReply* reply = manager_->get(request);
  reply_ = reply;
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The body of an error page must reach neither the hash nor the file.
    if (status.isValid() && status.toInt() != 200) return;  // reported when finished
    const QByteArray chunk = reply->readAll();
    hash_->add(chunk);
    if (file_->write(chunk) != chunk.size()) {
      reply->abort();
      finish(QStringLiteral("no se pudo escribir el paquete en ") + file_->fileName(), file_->errorString());
    }
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    // The total is -1 when the server announces no length; no percentage can be given then.
    if (total <= 0) return;
    // 512 of 2048 bytes give 512 * 100 / 2048 = 25. The many reports within one percent are
    // dropped by the next test.
    const int percent = static_cast<int>(received * 100 / total);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    Q_EMIT progress(percent);
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    // Cleared first, so that a later abort does not touch a reply about to be deleted.
    reply_ = nullptr;
    reply->deleteLater();
    if (done_) return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
      finish(url_.toString() + QStringLiteral(" respondio ") + QString::number(status.toInt()));
      return;
    }
    if (reply->error() != QNetworkReply::NoError) {
      finish(url_.toString() + QStringLiteral(": no se pudo descargar"), reply->errorString());
      return;
    }
    // Bytes not yet taken by the readyRead handler must enter the hash and the file before the
    // digest is made.
    const QByteArray rest = reply->readAll();
    hash_->add(rest);
    if (file_->write(rest) != rest.size() || !file_->flush()) {
      finish(QStringLiteral("no se pudo escribir el paquete en ") + file_->fileName(), file_->errorString());
      return;
    }
    file_->close();
    const QString got = hash_->hexDigest();
    if (got != expectedSha_) {
      finish(QStringLiteral("el paquete descargado no coincide con el sha256 del canal"),
             QStringLiteral("expected %1, got %2").arg(expectedSha_, got));
      return;
    }
    // QFile::rename does not overwrite, so an old file with another hash has to go first.
    QFile::remove(target_);
    if (!QFile::rename(file_->fileName(), target_)) {
      finish(QStringLiteral("no se pudo guardar el paquete en ") + target_);
      return;
    }
    // Without an announced length lastPercent_ is still -1, and the listener gets its 100 here.
    if (lastPercent_ != 100) Q_EMIT progress(100);
    finish({});
  });
}

void PackageDownload::abort() {
  if (reply_) reply_->abort();
}

void PackageDownload::finish(const QString& error, const QString& detail) {
  if (done_) return;
  done_ = true;
  // A failed download leaves no partial file behind. On success the file has already been renamed,
  // or was never opened.
  if (file_ && !error.isEmpty()) {
    file_->close();
    file_->remove();
  }
  Q_EMIT finished(error, detail);
}

}  // namespace morvia
