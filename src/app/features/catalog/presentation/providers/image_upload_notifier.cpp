/*
 * Uploads one image at a time and keeps the path the media service answers with. The uploading
 * flag in the state acts as the lock: upload and clear do nothing while it is set, and either
 * outcome lowers it.
 */
#include "features/catalog/presentation/providers/image_upload_notifier.h"

#include "core/providers/future_steps.h"
#include "features/catalog/data/media_storage.h"

namespace morvia {

ImageUploadNotifier::ImageUploadNotifier(std::shared_ptr<MediaStorageService> media, QString folder,
                                         std::optional<QString> initialPath)
    : Notifier<ImageUploadState>(ImageUploadState{std::move(initialPath), false, {}}),
      media_(std::move(media)),
      folder_(std::move(folder)) {}

void ImageUploadNotifier::upload(const QString& filePath) {
  if (state().uploading) return;
  setState(ImageUploadState{state().path, true, {}});
  onUi(
      attempt([&] { return media_->upload(filePath, folder_); }), this,
      [this](const QString& path) { setState(ImageUploadState{path, false, {}}); },
      [this](const Failure& failure) {
        // The path is carried over, so a failed replacement leaves the earlier image in place.
        setState(ImageUploadState{state().path, false, QStringLiteral("Error al subir imagen: ") + failure.message()});
      });
}

void ImageUploadNotifier::clear() {
  if (state().uploading) return;
  setState(ImageUploadState{});
}

}  // namespace morvia
