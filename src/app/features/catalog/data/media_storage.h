#pragma once
// The media service that keeps product, brand and organisation images: uploads of a
// picked file, and the address of an image cropped to a size. The service is plain
// HTTP and separate from the gRPC server; its base address is a deployment setting.
#include "core/providers/clock.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QNetworkAccessManager;

namespace morvia {

class MediaStorageService : public QObject {
 public:
  // An upload that has not finished by then is abandoned.
  static constexpr qint64 kUploadLimitMs = 60000;

  // `baseUrl` is an address without a trailing slash (one is dropped if given).
  MediaStorageService(QString baseUrl, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
  ~MediaStorageService() override;

  // Sends the file to "<base>/upload" as the multipart part "file" under the folder
  // named by the "x-folder" header ("product_images", "brand_images", "org_avatars")
  // and gives the stored path the service answers with. Fails with the texts callers
  // put after "Error al subir imagen: ". Call on the UI thread.
  [[nodiscard]] Future<QString> upload(const QString& filePath, const QString& folder);

  // "<base>/image/<path>?width=<w>&height=<h>&mode=crop"; the stored path is escaped,
  // its "/" kept, so no text of it can add to the query.
  QString imageUrl(const QString& path, int width, int height) const;
  // The first of 96, 200, 400, 800 and 1200 pixels that is at least size x ratio.
  static int bucketFor(double logicalSize, double devicePixelRatio);
  // "image/" and the subtype the file name's extension gives ("jpeg" when unknown).
  static QString contentTypeFor(const QString& filePath);

 private:
  QString baseUrl_;
  std::shared_ptr<Clock> clock_;
  QNetworkAccessManager* network_;
};

}  // namespace morvia
