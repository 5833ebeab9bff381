/*
 * Builds the brand picker and the brand creation form, and shows each in a bottom sheet. Typing in
 * the picker starts a search, and each change of the search state rebuilds the rows; a tapped
 * brand, "Sin marca" or a newly created brand ends in the `chosen` signal. The form ends in
 * `created` once its save succeeds. The two functions that open the sheets keep the outcome in a
 * shared optional, finish the sheet, and pass the outcome to the caller when the sheet reports
 * that it has closed.
 */
#include "features/catalog/presentation/widgets/brand_sheets.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/session/session_provider.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/overlays.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/product_image.h"
#include "core/widgets/search_lead.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/server_text.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/presentation/providers/brand_picker_search.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/image_upload_notifier.h"
#include "features/catalog/presentation/widgets/catalog_form_parts.h"
#include "features/catalog/presentation/widgets/product_cards.h"
#include "features/catalog/presentation/widgets/product_image_area.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

const QString kBrandTag = QStringLiteral(
    "<path d='M20.6 13.4l-7.2 7.2a2 2 0 0 1-2.8 0L3 13V3h10l7.6 7.6a2 2 0 0 1 0 2.8z' stroke='C' fill='none' "
    "stroke-linejoin='round'/><circle cx='7.5' cy='7.5' r='1.5' fill='C'/>");

constexpr int kBrandThumbnail = 44;

// A square of `size` with a line sign in its middle, on the fields' muted fill.
QLabel* brandSignSquare(const QString& svg, int size, int iconSize, QWidget* parent) {
  // The style sheet takes the alpha as a number up to 255, so 0.35 becomes 89. The radius is a
  // whole-number fifth of the size: 8 for the 44 thumbnail, which matches the corners given to
  // real brand images, and 17 for the form's 88 tile.
  const auto colors = AppTheme::of(parent).colors;
  auto* sign = new QLabel(parent);
  sign->setFixedSize(size, size);
  sign->setAlignment(Qt::AlignCenter);
  QColor fill = colors.outlineVariant;
  fill.setAlphaF(0.35);
  sign->setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, %4); border-radius: %5px;")
                          .arg(fill.red())
                          .arg(fill.green())
                          .arg(fill.blue())
                          .arg(fill.alpha())
                          .arg(size / 5));
  sign->setPixmap(lineIconPixmap(svg, colors.onSurfaceVariant, iconSize, parent ? parent->devicePixelRatioF() : 1.0));
  return sign;
}

}  // namespace

QWidget* makeBrandThumbnail(const BrandEntity& brand, std::shared_ptr<ProductImageSource> images, QWidget* parent) {
  QWidget* thumbnail = nullptr;
  // An empty path counts as no image, so the tag sign is shown instead of an image request for
  // nothing.
  if (brand.imagePath && !brand.imagePath->isEmpty()) {
    ProductImage::Options options;
    options.imagePath = *brand.imagePath;
    options.size = kBrandThumbnail;
    options.borderRadius = CornerRadii::all(8);
    options.icon = AppIcon::image;
    thumbnail = new ProductImage(options, std::move(images), parent);
  } else {
    thumbnail = brandSignSquare(kBrandTag, kBrandThumbnail, 22, parent);
  }
  thumbnail->setObjectName(QStringLiteral("BrandThumbnail"));
  thumbnail->setFixedSize(kBrandThumbnail, kBrandThumbnail);
  return thumbnail;
}

// The scope is kept by reference and read again when rows are built or a brand is created, so it
// must outlive the picker.
BrandPickerBody::BrandPickerBody(Scope& scope, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      search_state_(std::make_shared<BrandPickerSearch>(scope.read(searchBrandsUseCaseProvider),
                                                        *scope.read(brandExistsUseCaseProvider),
                                                        scope.read(sessionProvider))) {
  setObjectName(QStringLiteral("BrandPicker"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Seleccionar marca"), this);
  applyTextStyle(title, AppTextStyles::headerTitle());
  header->addWidget(title, 1);
  auto* add = new QPushButton(QStringLiteral("+ Nueva"), this);
  add->setObjectName(QStringLiteral("NewBrand"));
  add->setProperty("variant", QStringLiteral("text"));
  // Inside a dialog, Return would press an auto-default button; here Return in the search field
  // has to pick a row.
  add->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, &BrandPickerBody::startCreate);
  header->addWidget(add);
  auto* none = new QPushButton(QStringLiteral("Sin marca"), this);
  none->setObjectName(QStringLiteral("NoBrand"));
  none->setProperty("variant", QStringLiteral("text"));
  none->setAutoDefault(false);
  // This sends a result without a brand, which is a choice; closing the sheet sends no result at
  // all, and the caller can tell the two apart.
  connect(none, &QPushButton::clicked, this, [this] { Q_EMIT chosen(BrandPickerResult{}); });
  header->addWidget(none);
  column->addLayout(header);
  search_ = new SearchTextField(QStringLiteral("Buscar o crear marca…"), true, this);
  search_->setObjectName(QStringLiteral("BrandSearch"));
  connect(search_, &SearchTextField::changed, this, [this](const QString& t) { search_state_->load(t); });
  column->addWidget(search_);
  body_ = new QStackedWidget(this);
  // The order of the pages matters: render() shows the loading page as index 0 and the list as
  // index 1.
  addLoadingPage(body_);
  list_ = new PagedRowList;
  list_->column()->setContentsMargins(0, 0, 0, 0);
  // Tab goes from the search straight to the first row: the list itself is no stop.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->column()->setSpacing(0);
  body_->addWidget(list_);
  column->addWidget(body_, 1);
  // Connected before the SearchLead below, since Qt calls slots in the order of connection: the
  // rows are rebuilt first, and only then is the lead told that they are shown.
  connect(search_state_.get(), &NotifierBase::changed, this, &BrandPickerBody::render);
  // Return picks the first row once it answers the text typed (the search runs after it).
  // "Crear «…»" comes first but is picked only when no brand is found.
  auto* lead = new SearchLead(
      search_, list_,
      [this] {
        // The text is trimmed before the comparison, so "Sol " typed with a space still matches
        // rows found for "Sol".
        const auto& state = search_state_->state();
        return !state.loading && state.query == search_->text().trimmed();
      },
      [](const QWidget* row) { return row->objectName() == QLatin1String("BrandRow"); });
  connect(search_state_.get(), &NotifierBase::changed, lead, [lead] { lead->rowsShown(); });
  // The first search, with empty text, starts only after the connections, so no change is missed.
  // The direct render() then shows a page whether or not the load has signalled one.
  search_state_->load(QString());
  render();
}

void BrandPickerBody::startCreate() {
  // The creation sheet answers later, when the picker may be gone, hence the guarded pointer. A
  // sheet closed without a brand leaves the picker open as it was.
  QPointer<BrandPickerBody> self(this);
  openBrandCreateSheet(scope_, this, search_->text().trimmed(), [self](std::optional<BrandEntity> brand) {
    if (self && brand) Q_EMIT self->chosen(BrandPickerResult{*brand});
  });
}

void BrandPickerBody::render() {
  const auto& state = search_state_->state();
  if (state.loading) {
    body_->setCurrentIndex(0);
    return;
  }
  // The rows: "Crear «…»" when the typed name is new, the message of an empty catalogue,
  // then the brands found, built a page at a time however many the catalogue holds.
  enum class Kind { create, empty, brand };
  struct Row {
    Kind kind;
    // Index into the brands found; -1 for the rows that stand for no brand.
    int brand = -1;
  };
  // For two brands found and a new name typed, the rows are create, brand 0, brand 1, so row 2
  // shows brand 1. The message row appears only when there is neither a brand nor a name to
  // create, so the list has at least one row.
  auto rows = std::make_shared<QList<Row>>();
  if (state.offerCreate) rows->append({Kind::create});
  if (state.brands.isEmpty() && !state.offerCreate) rows->append({Kind::empty});
  for (int i = 0; i < state.brands.size(); ++i) rows->append({Kind::brand, i});
  // The list calls this builder again for later pages, so it holds its own copies of the brands
  // and the query. Reading the search state there instead could mix rows of two searches.
  list_->setRows(int(rows->size()), [this, rows, brands = state.brands, query = state.query](int index) -> QWidget* {
    const Row& r = rows->at(index);
    QWidget* parent = list_->rowsWidget();
    if (r.kind == Kind::empty) {
      auto* empty = new QLabel(QStringLiteral("Aún no hay marcas. Escribe un nombre para crear la primera."), parent);
      empty->setObjectName(QStringLiteral("NoBrands"));
      empty->setWordWrap(true);
      return empty;
    }
    const AppTheme theme = AppTheme::of(this);
    const BrandEntity* brand = r.kind == Kind::brand ? &brands.at(r.brand) : nullptr;
    // The tap handler copies the brand because the pointer leads into the list held by the
    // builder, which the row must not depend on.
    auto* row = new TappableCard(
        brand ? std::function<void()>([this, b = *brand] { Q_EMIT chosen(BrandPickerResult{b}); })
              : std::function<void()>([this] { startCreate(); }),
        parent);
    row->setObjectName(brand ? QStringLiteral("BrandRow") : QStringLiteral("CreateBrandLine"));
    row->setProperty("card", false);
    if (brand) row->setProperty("brandId", brand->id);
    auto* h = new QHBoxLayout(row);
    // A brand row gets 6 above and below its 44 thumbnail, 56 in all; the create line has no
    // thumbnail and gets 10 around its text.
    h->setContentsMargins(8, brand ? 6 : 10, 8, brand ? 6 : 10);
    h->setSpacing(12);
    if (brand) h->addWidget(makeBrandThumbnail(*brand, scope_.read(productImageSourceProvider), row));
    // A brand's name (and a typed one) on one line, plain, cut to the sheet's width.
    QLabel* label = serverLine(brand ? brand->name : QStringLiteral("+  Crear «") + query + QStringLiteral("»"), row);
    label->setObjectName(QStringLiteral("BrandRowText"));
    applyTextStyle(label, AppTextStyles::bodyMedium());
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg((brand ? theme.colors.onSurface : theme.colors.primary).name()));
    h->addWidget(label, 1);
    return row;
  });
  body_->setCurrentIndex(1);
}

// As in the picker, the scope is kept by reference, for the file picker and the save, and must
// outlive the form.
BrandCreateForm::BrandCreateForm(Scope& scope, const QString& initialName, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      image_(std::make_shared<ImageUploadNotifier>(scope.read(mediaStorageServiceProvider), QStringLiteral("brand_images"))),
      images_(scope.read(productImageSourceProvider)) {
  setObjectName(QStringLiteral("BrandCreateForm"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 20);
  auto* title = new QLabel(QStringLiteral("Nueva marca"), this);
  applyTextStyle(title, AppTextStyles::headerTitle());
  column->addWidget(title);

  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  tile_ = new TappableCard([this] { pickImage(); }, this);
  tile_->setObjectName(QStringLiteral("BrandImageTile"));
  tile_->setProperty("card", false);
  tile_->setFixedSize(kTileSize, kTileSize);
  tile_->setToolTip(QStringLiteral("Imagen de la marca"));
  auto* tileLayout = new QVBoxLayout(tile_);
  tileLayout->setContentsMargins(0, 0, 0, 0);
  uploadIndicator_ = new BusyIndicator(24, 3, tile_);
  // Placed by hand, outside the tile's layout, so that it lies over the picture instead of taking
  // room beside it.
  uploadIndicator_->move((kTileSize - uploadIndicator_->width()) / 2, (kTileSize - uploadIndicator_->height()) / 2);
  row->addWidget(tile_, 0, Qt::AlignTop);
  auto* nameColumn = new QVBoxLayout;
  nameColumn->addWidget(makeFieldLabel(QStringLiteral("Nombre"), this));
  name_ = new QLineEdit(initialName, this);
  name_->setObjectName(QStringLiteral("BrandName"));
  connect(name_, &QLineEdit::returnPressed, this, &BrandCreateForm::save);
  nameColumn->addWidget(name_);
  error_ = makeFieldError(this);
  nameColumn->addWidget(error_);
  nameColumn->addStretch(1);
  row->addLayout(nameColumn, 1);
  column->addLayout(row);

  removeImage_ = new QPushButton(QStringLiteral("Quitar imagen"), this);
  removeImage_->setObjectName(QStringLiteral("RemoveBrandImage"));
  removeImage_->setProperty("variant", QStringLiteral("text"));
  removeImage_->setAutoDefault(false);
  markDestructive(removeImage_);
  connect(removeImage_, &QPushButton::clicked, this, [this] {
    if (busy()) return;
    image_->clear();
    // Clearing the path makes render() hide this button, so the focus is moved to the name field
    // rather than left to Qt.
    name_->setFocus(Qt::OtherFocusReason);
  });
  column->addWidget(removeImage_, 0, Qt::AlignLeft);

  save_ = new QPushButton(QStringLiteral("Guardar"), this);
  save_->setObjectName(QStringLiteral("SaveBrand"));
  save_->setProperty("variant", QStringLiteral("filled"));
  save_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, &BrandCreateForm::save);
  column->addWidget(save_);
  // Each step of the upload comes back through this signal; render() is the one place that brings
  // the widgets in line with the image state and `saving_`.
  connect(image_.get(), &NotifierBase::changed, this, &BrandCreateForm::render);
  render();
  name_->setFocus();
}

QWidget* BrandCreateForm::imageTile() const { return tile_; }

std::optional<QString> BrandCreateForm::imagePath() const { return image_->state().path; }

bool BrandCreateForm::uploading() const { return image_->state().uploading; }

void BrandCreateForm::pickImage() {
  // The tile stays enabled while busy and only its cursor changes, so the refusal has to be made
  // here. When no file is picked, the present image stays.
  if (busy()) return;
  const auto picker = scope_.read(imageFilePickerProvider);
  if (const auto file = pickImageFile(this, *picker)) image_->upload(*file);
}

void BrandCreateForm::render() {
  const ImageUploadState& state = image_->state();
  // render() also runs when a save starts or ends, with the last upload error still in the state.
  // Comparing with `lastError_` shows it once; a state without an error resets the memory, so the
  // same text can be shown again after a later failure.
  if (!state.error.isEmpty() && state.error != lastError_) SnackBar::show(this, state.error, SnackBarKind::error);
  lastError_ = state.error;
  // The picture is rebuilt only when the path changes, not at every busy change. `rendered_`
  // forces the first build, when both paths may be empty and so equal.
  if (!rendered_ || state.path != shownPath_) {
    rendered_ = true;
    shownPath_ = state.path;
    // Deleting the widget also takes it out of the tile's layout; on the first run the pointer is
    // null and nothing happens.
    delete thumbnail_;
    if (state.path) {
      ProductImage::Options options;
      options.imagePath = *state.path;
      options.size = kTileSize;
      options.icon = AppIcon::image;
      thumbnail_ = new ProductImage(options, images_, tile_);
    } else {
      thumbnail_ = brandSignSquare(addPhotoIconSvg(), kTileSize, 32, tile_);
    }
    thumbnail_->setObjectName(QStringLiteral("BrandImage"));
    // Clicks pass through the picture to the tile, which opens the file picker.
    thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile_->layout()->addWidget(thumbnail_);
    // A child added to a parent already on screen stays hidden until shown, and it is stacked
    // above its siblings, so the indicator is raised over it again.
    thumbnail_->show();
    uploadIndicator_->raise();
  }
  uploadIndicator_->setVisible(state.uploading);
  removeImage_->setVisible(state.path.has_value());
  const bool idle = !busy();
  removeImage_->setEnabled(idle);
  save_->setEnabled(idle);
  tile_->setCursor(idle ? Qt::PointingHandCursor : Qt::BusyCursor);
}

void BrandCreateForm::save() {
  // Return in the name field also leads here, so the disabled button alone would not stop a second
  // save or one during an upload.
  if (busy()) return;
  if (name_->text().trimmed().isEmpty()) {
    setFieldError(error_, QStringLiteral("Ingresa el nombre"));
    return;
  }
  setFieldError(error_, QString());
  // Set before render(), which reads it through busy() to lock the controls.
  saving_ = true;
  render();
  auto create = scope_.read(createBrandUseCaseProvider);
  const QString name = name_->text();
  // No upload is running at this point, so the path is settled: the picture uploaded last, or
  // none.
  const std::optional<QString> imagePath = image_->state().path;
  onUi(
      attempt([&] { return (*create)(imagePath, name); }), this,
      [this](const BrandEntity& brand) {
        // The form is unlocked before the signal goes out, because a receiver may close the sheet
        // in answer to it.
        saving_ = false;
        render();
        Q_EMIT created(brand);
      },
      [this](const Failure& failure) {
        // The name and picture stay in place, so the user can try again. Only a BrandException's
        // own message is shown; other failures get the general text.
        saving_ = false;
        render();
        SnackBar::show(this, failure.is<BrandException>() ? failure.message() : QStringLiteral("No se pudo crear la marca."),
                       SnackBarKind::error);
      });
}

void showBrandPicker(Scope& scope, QWidget* context, std::function<void(std::optional<BrandPickerResult>)> done) {
  auto* body = new BrandPickerBody(scope);
  auto* sheet = new BottomSheet(context, body, SheetExtent{0.7, 0.4, 0.95});
  sheet->setObjectName(QStringLiteral("BrandPickerSheet"));
  // Shared by both handlers below: empty until a choice is made, so a sheet closed without one
  // passes on an empty optional.
  auto result = std::make_shared<std::optional<BrandPickerResult>>();
  QObject::connect(body, &BrandPickerBody::chosen, sheet, [sheet, result](const BrandPickerResult& r) {
    *result = r;
    sheet->finishWith(true);
  });
  // The callback runs from the closing signal and ignores its arguments; what was chosen is read
  // from `result` alone.
  QObject::connect(sheet, &ModalOverlay::closedWith, sheet,
                   [result, fn = std::move(done)](const QVariant&, bool) { fn(*result); });
  sheet->present();
}

// Works like showBrandPicker, with a brand as the outcome. When the picker opens it, the trimmed
// search text becomes the initial name, and a created brand goes on to be the picker's choice, so
// both sheets finish.
void openBrandCreateSheet(Scope& scope, QWidget* context, const QString& initialName,
                          std::function<void(std::optional<BrandEntity>)> done) {
  auto* form = new BrandCreateForm(scope, initialName);
  auto* sheet = new BottomSheet(context, form, std::nullopt);
  sheet->setObjectName(QStringLiteral("BrandCreateSheet"));
  auto result = std::make_shared<std::optional<BrandEntity>>();
  QObject::connect(form, &BrandCreateForm::created, sheet, [sheet, result](const BrandEntity& b) {
    *result = b;
    sheet->finishWith(true);
  });
  QObject::connect(sheet, &ModalOverlay::closedWith, sheet,
                   [result, fn = std::move(done)](const QVariant&, bool) { fn(*result); });
  sheet->present();
}

}  // namespace morvia
