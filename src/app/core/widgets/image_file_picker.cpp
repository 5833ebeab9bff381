/*
 * Provides the picture picker as a function held by a provider, so callers need not know about
 * QFileDialog; the start folder is worked out again on each call.
 */
#include "core/widgets/image_file_picker.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>

namespace morvia {

const Provider<ImageFilePicker> imageFilePickerProvider{
    [](Scope&) {
      return std::make_shared<ImageFilePicker>([](QWidget* parent) -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            parent, QStringLiteral("Elegir imagen"), imagePickerStartFolder(),
            QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.webp *.gif)"));
        if (path.isEmpty()) return std::nullopt;
        return path;
      });
    },
    "imageFilePickerProvider"};

QString imagePickerStartFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The empty check must come first: QDir of an empty path means the current directory, which
  // exists, so the program's own folder would be accepted.
  if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
  return QDir::homePath();
}

}  // namespace morvia
