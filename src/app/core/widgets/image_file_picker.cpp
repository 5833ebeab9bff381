#include "core/widgets/image_file_picker.h"

#include <QtWidgets/QFileDialog>

namespace morvia {

const Provider<ImageFilePicker> imageFilePickerProvider{
    [](Scope&) {
      return std::make_shared<ImageFilePicker>([](QWidget* parent) -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            parent, QStringLiteral("Elegir imagen"), QString(),
            QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.webp *.gif)"));
        if (path.isEmpty()) return std::nullopt;
        return path;
      });
    },
    "imageFilePickerProvider"};

}  // namespace morvia
