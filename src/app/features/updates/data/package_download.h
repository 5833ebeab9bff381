#pragma once
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace morvia::crypto {
class Sha256;
}

namespace morvia {

// One package download, run on its own thread so that writing the file never touches
// the UI thread. Streams the body into "<target>.partial" while hashing it, and only a
// complete body with the expected SHA-256 becomes the target file. A target that is
// already there with that hash is not downloaded again.
class PackageDownload : public QObject {
  Q_OBJECT
 public:
  PackageDownload(QUrl url, QString targetPath, QString expectedSha256, qint64 stallLimitMs);
  ~PackageDownload() override;

 public Q_SLOTS:
  void start();
  // Gives up a download no one waits for any more; reported as a failed download.
  void abort();

 Q_SIGNALS:
  void progress(int percent);
  // An empty `error` means the package is in place.
  void finished(const QString& error, const QString& detail);

 private:
  void finish(const QString& error, const QString& detail = {});

  QUrl url_;
  QString target_;
  QString expectedSha_;
  qint64 stallLimitMs_;
  int lastPercent_ = -1;
  bool done_ = false;
  QNetworkAccessManager* manager_ = nullptr;
  QNetworkReply* reply_ = nullptr;
  std::unique_ptr<QFile> file_;
  std::unique_ptr<crypto::Sha256> hash_;
};

}  // namespace morvia
