#pragma once
// The product form's picture: a 200-high area that shows the stored image fitted inside
// (read through the product image cache), or an invitation to add one. A click on it,
// Enter or Space while it has the keyboard (it is a stop of the form's Tab order, with a
// focus ring), or "Cambiar" picks a file and uploads it; "Quitar" forgets the path.
// During an upload a veil with a progress indicator covers it. Picker and upload
// failures show in a snack bar; the form keeps the image it had.
#include "core/providers/scope.h"
#include "core/widgets/image_file_picker.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace morvia {

class BusyIndicator;
class ImageUploadNotifier;
class ProductImageSource;

// Asks the user for a picture file: its path, or none when cancelled or when the picker
// could not open (said in a snack bar on `context`: "No se pudo abrir el selector de
// imágenes: " and why).
std::optional<QString> pickImageFile(QWidget* context, const ImageFilePicker& picker);
// The add-photo sign of an empty picture (a line drawing for lineIconPixmap).
const QString& addPhotoIconSvg();

class ProductImageArea : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 200;
  static constexpr int kBucket = 800;
  enum class Shown { placeholder, loading, picture, broken };

  ProductImageArea(std::shared_ptr<ImageUploadNotifier> upload, std::shared_ptr<ProductImageSource> images,
                   ImageFilePicker picker, QWidget* parent = nullptr);

  std::optional<QString> path() const;
  Shown shown() const { return shown_; }
  bool uploading() const;
  QPushButton* changeButton() const { return change_; }
  QPushButton* removeButton() const { return remove_; }
  // Picks a file and uploads it (nothing while disabled, read-only or uploading).
  void pick();
  // Shows the picture without offering to add, change or remove it.
  void setReadOnly(bool readOnly);
  // What the area says while it has no picture.
  QString placeholderText() const;

 private:
  class Box;
  void render();
  void loadPicture(const QString& path);
  void paintBox(QWidget* box);

  std::shared_ptr<ImageUploadNotifier> upload_;
  std::shared_ptr<ProductImageSource> images_;
  ImageFilePicker picker_;
  Box* box_ = nullptr;
  BusyIndicator* loadingIndicator_ = nullptr;
  BusyIndicator* uploadIndicator_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* remove_ = nullptr;
  Shown shown_ = Shown::placeholder;
  QImage image_;
  std::optional<QString> loadedPath_;
  QString lastError_;
  bool refocusAfterUpload_ = false;
  bool readOnly_ = false;
  QPointer<QWidget> focusDuringUpload_;
  int generation_ = 0;
};

}  // namespace morvia
