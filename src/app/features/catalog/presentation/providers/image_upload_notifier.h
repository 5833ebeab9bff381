#pragma once
// The image of a form being edited (a product's or a brand's): the stored path it has,
// and the upload of a newly picked file. The path changes only when an upload
// succeeds; a failed or refused one leaves the image the form had and says why.
#include "core/providers/notifier.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

class MediaStorageService;

struct ImageUploadState {
  std::optional<QString> path;  // the image the form saves with
  bool uploading = false;
  QString error;  // "Error al subir imagen: " and why, after a failed upload
  friend bool operator==(const ImageUploadState&, const ImageUploadState&) = default;
};

class ImageUploadNotifier : public Notifier<ImageUploadState> {
 public:
  ImageUploadNotifier(std::shared_ptr<MediaStorageService> media, QString folder,
                      std::optional<QString> initialPath = std::nullopt);

  // Nothing while an upload runs.
  void upload(const QString& filePath);
  // Forgets the path (nothing is deleted from the media service).
  void clear();

 private:
  std::shared_ptr<MediaStorageService> media_;
  QString folder_;
};

}  // namespace morvia
