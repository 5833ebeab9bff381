#pragma once
// The brand picker (search, choose, "Sin marca", create a missing brand) and the sheet
// that creates a brand.
#include "features/catalog/domain/catalog_records.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class BrandPickerSearch;
class BusyIndicator;
class ImageUploadNotifier;
class ProductImageSource;
class Scope;
class PagedRowList;
class SearchTextField;
class TappableCard;

// A brand's picture in the picker's rows: the image as a 44-point thumbnail, or a tag
// sign when it has none.
QWidget* makeBrandThumbnail(const BrandEntity& brand, std::shared_ptr<ProductImageSource> images, QWidget* parent);

class BrandPickerBody : public QWidget {
  Q_OBJECT
 public:
  explicit BrandPickerBody(Scope& scope, QWidget* parent = nullptr);
  SearchTextField* searchField() const { return search_; }
  // The rows shown, a page at a time.
  PagedRowList* list() const { return list_; }
  QStackedWidget* body() const { return body_; }
  void startCreate();

 Q_SIGNALS:
  void chosen(const morvia::BrandPickerResult& result);

 private:
  void render();
  Scope& scope_;
  std::shared_ptr<BrandPickerSearch> search_state_;
  SearchTextField* search_ = nullptr;
  QStackedWidget* body_ = nullptr;
  PagedRowList* list_ = nullptr;
};

// "Nueva marca": the picture tile (a click, Enter or Space picks a file, uploaded to the
// media service's "brand_images"), the name, "Quitar imagen" while a picture is set, and
// "Guardar". While the picture uploads or the brand is saved, none of them acts.
class BrandCreateForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTileSize = 88;
  BrandCreateForm(Scope& scope, const QString& initialName, QWidget* parent = nullptr);
  QLineEdit* nameField() const { return name_; }
  QPushButton* saveButton() const { return save_; }
  QWidget* imageTile() const;
  QPushButton* removeImageButton() const { return removeImage_; }
  std::optional<QString> imagePath() const;
  bool uploading() const;
  void pickImage();
  void save();

 Q_SIGNALS:
  void created(const morvia::BrandEntity& brand);

 private:
  void render();
  bool busy() const { return saving_ || uploading(); }

  Scope& scope_;
  std::shared_ptr<ImageUploadNotifier> image_;
  std::shared_ptr<ProductImageSource> images_;
  TappableCard* tile_ = nullptr;
  QWidget* thumbnail_ = nullptr;
  BusyIndicator* uploadIndicator_ = nullptr;
  std::optional<QString> shownPath_;
  QString lastError_;
  QLineEdit* name_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* removeImage_ = nullptr;
  QPushButton* save_ = nullptr;
  bool saving_ = false;
  bool rendered_ = false;
};

// `done` gets the choice (a brand, or a result without one for "Sin marca"), or none
// when the sheet was closed without a choice.
void showBrandPicker(Scope& scope, QWidget* context, std::function<void(std::optional<BrandPickerResult>)> done);
void openBrandCreateSheet(Scope& scope, QWidget* context, const QString& initialName,
                          std::function<void(std::optional<BrandEntity>)> done);

}  // namespace morvia
