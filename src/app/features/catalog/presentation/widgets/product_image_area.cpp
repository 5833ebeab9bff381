/*
 * Shows one product picture and drives its upload, with the notifier's state as the source and a
 * render pass that turns it into widgets. A click, a key or a button leads to the picker, whose
 * file goes to the notifier; the notifier's change signal then runs the render pass, which updates
 * the buttons, indicators and focus and starts a load when the path differs from the last one
 * handled. A finished load stores the picture or marks it broken and renders again. The inner box
 * handles input but hands its painting back to the area, which draws from the stored display
 * state.
 */
#include "features/catalog/presentation/widgets/product_image_area.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "domain/lookup_sources.h"
#include "features/catalog/presentation/providers/image_upload_notifier.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

const QString kAddPhoto = QStringLiteral(
    "<rect x='3' y='5' width='18' height='14' rx='2' stroke='C' fill='none'/><circle cx='9' cy='11' r='2' stroke='C' "
    "fill='none'/><path d='M21 16l-5-5-6 6M18 2v6M15 5h6' stroke='C' fill='none' stroke-linecap='round'/>");
const QString kBrokenImage = QStringLiteral(
    "<path d='M3 5h18v14H3zM3 15l5-5 4 4M14 12l2-2 5 5M10 5l3 6-3 3 2 5' stroke='C' fill='none' "
    "stroke-linejoin='round'/>");

}  // namespace

const QString& addPhotoIconSvg() { return kAddPhoto; }

// A cancelled picker and one that threw give the caller the same empty result, so callers have
// nothing to report themselves. Only exceptions derived from std::exception are caught here.
std::optional<QString> pickImageFile(QWidget* context, const ImageFilePicker& picker) {
  try {
    return picker(context);
  } catch (const std::exception& e) {
    SnackBar::show(context, QStringLiteral("No se pudo abrir el selector de imágenes: ") + QString::fromUtf8(e.what()),
                   SnackBarKind::error);
    return std::nullopt;
  }
}

// The picture itself, a stop of the form's Tab order: a click, Enter or Space picks a
// file. The area paints it.
class ProductImageArea::Box : public QWidget {
 public:
  explicit Box(ProductImageArea* area) : QWidget(area), area_(area) {
    setObjectName(QStringLiteral("ProductImageBox"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override { area_->paintBox(this); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) area_->pick();
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    // Auto-repeat is left out so that a held key does not ask for the picker again and again.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat()) {
      event->accept();
      area_->pick();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }
  void resizeEvent(QResizeEvent*) override {
    // Centres whatever indicators are children of the box: in a box 400 by 200, one of 32 by 32
    // goes to (184, 84).
    for (auto* indicator : findChildren<BusyIndicator*>())
      indicator->move((width() - indicator->width()) / 2, (height() - indicator->height()) / 2);
  }

 private:
  ProductImageArea* area_;
};

ProductImageArea::ProductImageArea(std::shared_ptr<ImageUploadNotifier> upload,
                                   std::shared_ptr<ProductImageSource> images, ImageFilePicker picker, QWidget* parent)
    : QWidget(parent), upload_(std::move(upload)), images_(std::move(images)), picker_(std::move(picker)) {
  setObjectName(QStringLiteral("ProductImageArea"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  box_ = new Box(this);
  column->addWidget(box_);
  // Both indicators must be children of the box, since its resize handler finds them there to
  // centre them.
  loadingIndicator_ = new BusyIndicator(20, 2, box_);
  uploadIndicator_ = new BusyIndicator(32, 3, box_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  change_ = new QPushButton(QStringLiteral("Cambiar"), this);
  change_->setObjectName(QStringLiteral("ChangeImage"));
  remove_ = new QPushButton(QStringLiteral("Quitar"), this);
  remove_->setObjectName(QStringLiteral("RemoveImage"));
  markDestructive(remove_);
  for (auto* b : {change_, remove_}) {
    b->setProperty("variant", QStringLiteral("text"));
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  column->addLayout(buttons);
  connect(change_, &QPushButton::clicked, this, &ProductImageArea::pick);
  connect(remove_, &QPushButton::clicked, this, [this] {
    // The button goes with the picture; the keyboard stays on the area, not on the next field.
    const bool hadFocus = window()->focusWidget() == remove_;
    // Clearing can run the render pass, which hides this button and moves the focus, so the focus
    // is read before this call.
    upload_->clear();
    if (hadFocus) box_->setFocus(Qt::OtherFocusReason);
  });
  connect(upload_.get(), &NotifierBase::changed, this, &ProductImageArea::render);
  // The signal reports only later changes; this first pass shows the state the notifier already
  // has.
  render();
}

std::optional<QString> ProductImageArea::path() const { return upload_->state().path; }

bool ProductImageArea::uploading() const { return upload_->state().uploading; }

void ProductImageArea::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  box_->setCursor(readOnly ? Qt::ArrowCursor : Qt::PointingHandCursor);
  box_->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
  render();
}

QString ProductImageArea::placeholderText() const {
  return readOnly_ ? QStringLiteral("Sin imagen") : QStringLiteral("Toca para agregar una imagen");
}

void ProductImageArea::pick() {
  // The box and "Cambiar" both end here, so this one check covers mouse, keyboard and button.
  if (!isEnabled() || readOnly_ || uploading()) return;
  if (const auto file = pickImageFile(this, picker_)) upload_->upload(*file);
}

void ProductImageArea::render() {
  const ImageUploadState& state = upload_->state();
  // Render runs for many reasons besides an error, so a message is shown only when it differs from
  // the one seen last. An empty error resets this, and the same text can then be shown again.
  if (!state.error.isEmpty() && state.error != lastError_) SnackBar::show(this, state.error, SnackBarKind::error);
  lastError_ = state.error;
  if (state.path != loadedPath_) {
    // Recorded before loading, because a load can finish at once and render again from inside this
    // call; that inner pass must find the path unchanged or it would start another load.
    loadedPath_ = state.path;
    if (state.path)
      loadPicture(*state.path);
    else
      shown_ = Shown::placeholder;
  }
  loadingIndicator_->setVisible(shown_ == Shown::loading);
  uploadIndicator_->setVisible(state.uploading);
  change_->setVisible(state.path.has_value() && !readOnly_);
  remove_->setVisible(state.path.has_value() && !readOnly_);
  // Disabling the focused area for the upload sends the keyboard on to the next field;
  // unless the user moves it on from there, it comes back once the upload is over.
  QWidget* focused = window()->focusWidget();
  const bool hadFocus = focused && (focused == box_ || focused == change_ || focused == remove_);
  change_->setEnabled(!state.uploading);
  remove_->setEnabled(!state.uploading);
  box_->setEnabled(!state.uploading);
  if (state.uploading && hadFocus) {
    refocusAfterUpload_ = true;
    // Read after the disabling above, so this is where the focus landed. If it is still there when
    // the upload ends, the user has not moved on and the box takes it back.
    focusDuringUpload_ = window()->focusWidget();
  } else if (!state.uploading && refocusAfterUpload_) {
    refocusAfterUpload_ = false;
    if (window()->focusWidget() == focusDuringUpload_) box_->setFocus(Qt::OtherFocusReason);
  }
  box_->update();
}

void ProductImageArea::loadPicture(const QString& path) {
  shown_ = Shown::loading;
  // Numbers each load so that a late result cannot replace a newer one: if load 1 ends after load
  // 2 has begun, 1 differs from 2 and its result is dropped.
  const int generation = ++generation_;
  const auto done = [this, generation](std::optional<QImage> image) {
    if (generation != generation_) return;
    // A failed load and a null image both end as an empty picture here, and so are shown as
    // broken.
    image_ = image.value_or(QImage());
    shown_ = image_.isNull() ? Shown::broken : Shown::picture;
    render();
  };
  // Without an image source the load ends immediately as broken, before this call returns.
  if (!images_) return done(std::nullopt);
  onUi(
      attempt([&] { return images_->load(path, kBucket); }), this, [done](const QImage& image) { done(image); },
      [done](const Failure&) { done(std::nullopt); });
}

void ProductImageArea::paintBox(QWidget* box) {
  const auto colors = AppTheme::of(this).colors;
  QPainter p(box);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-wide outline on whole pixels: in a box 400 wide the path runs
  // from 0.5 to 399.5 and the pen covers 0 to 400.
  const QRectF r = QRectF(box->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(r, 12, 12);
  p.setClipPath(shape);
  QColor fill = colors.outlineVariant;
  fill.setAlphaF(0.35);
  p.fillPath(shape, fill);
  const auto iconAndText = [&](const QString& icon, const QString& text) {
    const QPixmap pix = lineIconPixmap(icon, colors.onSurfaceVariant, 40, box->devicePixelRatioF());
    const QPointF centre = r.center();
    // Icon and text are centred as one block, from 36 above the centre to 36 below. In the
    // 200-high box the icon spans 64 to 104 and the text 112 to 136.
    p.drawPixmap(QPointF(centre.x() - 20, centre.y() - 36), pix);
    p.setPen(colors.onSurfaceVariant);
    p.setFont(AppTextStyles::bodyMedium().font());
    p.drawText(QRectF(r.left(), centre.y() + 12, r.width(), 24), Qt::AlignCenter, text);
  };
  switch (shown_) {
    case Shown::placeholder:
      iconAndText(kAddPhoto, placeholderText());
      break;
    case Shown::broken:
      iconAndText(kBrokenImage, QStringLiteral("No se pudo cargar la imagen"));
      break;
    case Shown::picture: {
      // Fits the whole picture without cropping and enlarges small ones too. An 800 by 400 picture
      // in an area of 399 by 199 becomes 398 by 199.
      const QSizeF fitted = QSizeF(image_.size()).scaled(r.size(), Qt::KeepAspectRatio);
      const QRectF target(r.center().x() - fitted.width() / 2, r.center().y() - fitted.height() / 2, fitted.width(),
                          fitted.height());
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(target, image_);
      break;
    }
    case Shown::loading:
      break;
  }
  // Painted after the content so that it darkens whatever is shown, at 102 of 255, or 40 percent
  // black.
  if (uploading()) p.fillPath(shape, QColor(0, 0, 0, 102));
  // The outline's pen is centred on the clip's edge, so clipping would cut off its outer half.
  p.setClipping(false);
  p.setBrush(Qt::NoBrush);
  if (box->hasFocus()) {
    // The same ring as the form's buttons, drawn inside the outline so nothing clips it.
    p.setPen(QPen(colors.accent, 2));
    // Inset by 1, half the pen's width, so the ring fills the outermost two pixels.
    p.drawRoundedRect(QRectF(box->rect()).adjusted(1, 1, -1, -1), 12, 12);
  } else {
    // The fields' edge: the dividers' colour all but vanishes on the dark dialog.
    p.setPen(QPen(AppTheme::of(box).textFieldBorder(), 1));
    p.drawPath(shape);
  }
}

}  // namespace morvia
