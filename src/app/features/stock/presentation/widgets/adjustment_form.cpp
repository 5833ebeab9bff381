/*
 * Builds the form for a manual stock adjustment, checks its input and sends it. Movement types and
 * store locations come from shared notifiers, and their boxes are rebuilt whenever those change;
 * the product arrives through the picker's signals into setProduct. submit checks product, type
 * and quantity, builds the request and sends it through the movements notifier. The form then
 * emits saved or shows the failure, and leaves closing and refreshing to its owner.
 */
#include "features/stock/presentation/widgets/adjustment_form.h"
#include "core/widgets/server_text.h"

#include "core/widgets/growing_text_box.h"
#include "core/widgets/field_frame.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/number_field.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/snack_bar.h"
#include "features/stock/presentation/providers/stock_lists.h"
#include "features/stock/presentation/providers/stock_providers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

QLabel* errorLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setProperty("role", QStringLiteral("error"));
  applyTextStyle(label, AppTextStyles::labelSmall());
  label->hide();
  return label;
}

// The kit's field message: a refusal also takes the keyboard to its field.
void showError(QLabel* label, const QString& text) { setFieldError(label, text); }

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, AppTextStyles::labelSmall());
  return label;
}

}  // namespace

// Accepts whole numbers from 1 up to what fitsStockWire allows, ignoring surrounding spaces: " 12
// " gives 12, while an empty text, "0", "-3" and "1.5" give nullopt. The quantity carries no
// direction, so a negative number is not a way to take stock out.
std::optional<int64_t> adjustmentQuantity(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok || value < 1 || !fitsStockWire(value)) return std::nullopt;
  return value;
}

AdjustmentForm::AdjustmentForm(Scope& scope, const QString& orgId, const QString& storeId,
                               QMap<QString, QString> stockUnits, QWidget* parent)
    : QWidget(parent),
      list_(scope.read(movementsListProvider)),
      types_(scope.read(movementTypesProvider)),
      locations_(scope.read(storeLocationsProvider, storeId)),
      storeId_(storeId),
      units_(std::move(stockUnits)) {
  setObjectName(QStringLiteral("AdjustmentForm"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(8);
  auto* head = new QHBoxLayout();
  auto* title = new QLabel(QStringLiteral("Ingresar ajuste"), this);
  applyTextStyle(title, AppTextStyles::headerTitle());
  head->addWidget(title, 1);
  auto* close = new QPushButton(QStringLiteral("✕"), this);
  close->setObjectName(QStringLiteral("AdjustmentClose"));
  close->setProperty("variant", QStringLiteral("text"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &AdjustmentForm::closeRequested);
  head->addWidget(close);
  column->addLayout(head);

  product_ = new ProductPickerField(scope, orgId, this);
  column->addWidget(product_);
  productError_ = errorLabel("ProductError", this);
  column->addWidget(productError_);
  connect(product_, &ProductPickerField::productChosen, this, [this](const ProductEntity& p) { setProduct(p); });
  // Clearing goes through setProduct as well, so the product id, the unit suffix and the error
  // message cannot drift apart from what the picker shows.
  connect(product_, &PickerField::clearRequested, this, [this] { setProduct(std::nullopt); });

  column->addWidget(caption(QStringLiteral("Tipo de ajuste *"), this));
  type_ = new QComboBox(this);
  type_->setObjectName(QStringLiteral("AdjustmentType"));
  column->addWidget(type_);
  typeState_ = new QLabel(this);
  typeState_->setObjectName(QStringLiteral("AdjustmentTypeState"));
  column->addWidget(typeState_);
  typeError_ = errorLabel("TypeError", this);
  column->addWidget(typeError_);

  column->addWidget(caption(QStringLiteral("Cantidad *"), this));
  quantity_ = new QLineEdit(this);
  quantity_->setObjectName(QStringLiteral("AdjustmentQuantity"));
  // Whole units of the product's stock unit, which the field shows after the number.
  quantityUnit_ = new NumberField(quantity_, NumberField::Kind::Quantity);
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(quantity_);
  quantityError_ = errorLabel("QuantityError", this);
  column->addWidget(quantityError_);

  locationBox_ = new QWidget(this);
  auto* locationColumn = new QVBoxLayout(locationBox_);
  locationColumn->setContentsMargins(0, 0, 0, 0);
  locationColumn->addWidget(caption(QStringLiteral("Ubicación (opcional)"), locationBox_));
  location_ = new QComboBox(locationBox_);
  location_->setObjectName(QStringLiteral("AdjustmentLocation"));
  fitServerChoices(location_);
  locationColumn->addWidget(location_);
  auto* hint = new QLabel(QStringLiteral("Sin elegir, el sistema la reparte solo"), locationBox_);
  hint->setProperty("muted", true);
  applyTextStyle(hint, AppTextStyles::labelSmall());
  locationColumn->addWidget(hint);
  column->addWidget(locationBox_);

  column->addWidget(caption(QStringLiteral("Notas (opcional)"), this));
  // Two lines at least, as tall as the notes: the sheet scrolls, not the box.
  notes_ = new GrowingTextBox(this);
  notes_->setObjectName(QStringLiteral("AdjustmentNotes"));
  column->addWidget(notes_);

  save_ = new QPushButton(QStringLiteral("Guardar ajuste"), this);
  save_->setObjectName(QStringLiteral("AdjustmentSave"));
  save_->setProperty("variant", QStringLiteral("filled"));
  save_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, &AdjustmentForm::submit);
  column->addWidget(save_);

  connect(types_.get(), &NotifierBase::changed, this, &AdjustmentForm::renderTypes);
  connect(locations_.get(), &NotifierBase::changed, this, &AdjustmentForm::renderLocations);
  // The notifiers are shared and may have finished loading before this form existed, in which case
  // no change signal would come. Rendering once by hand covers that, and the connections above
  // cover later answers.
  renderTypes();
  renderLocations();
}

void AdjustmentForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The sheet opens with the keyboard on the product, not on the close button above it.
  if (!shownOnce_) product_->setFocus(Qt::OtherFocusReason);
  shownOnce_ = true;
}

void AdjustmentForm::renderTypes() {
  const auto& state = types_->state();
  // Clearing also drops the user's choice, so any change of the types while the form is open means
  // choosing again.
  type_->clear();
  type_->setVisible(state.hasValue());
  typeState_->setVisible(!state.hasValue());
  if (state.hasError()) {
    typeState_->setText(QStringLiteral("Error al cargar tipos de movimiento"));
    typeState_->setProperty("role", QStringLiteral("error"));
    return;
  }
  if (!state.hasValue()) {
    typeState_->setText(QStringLiteral("…"));
    return;
  }
  for (const auto& t : state.value()) {
    // Types that need a reference are left out, as this form has no field to enter one.
    if (t.requiresRef) continue;
    type_->addItem((t.isEntry() ? QStringLiteral("⊕ ") : QStringLiteral("⊖ ")) + t.label, t.code);
  }
  // A combo box selects its first item by itself when it is filled from empty. Going back to -1
  // forces a deliberate choice and lets submit tell "nothing chosen" from the first type.
  type_->setCurrentIndex(-1);
}

void AdjustmentForm::renderLocations() {
  const auto& state = locations_->state();
  location_->clear();
  const bool any = state.hasValue() && !state.value().isEmpty();
  locationBox_->setVisible(any);
  if (!any) return;
  // Added first, so it is the entry selected by default. Its data is an empty id, which submit
  // sends on to leave the location to the server; the entries after it carry real ids.
  location_->addItem(QStringLiteral("Que la elija el sistema"), QString());
  for (const auto& l : state.value()) location_->addItem(serverChoice(l.name) + QStringLiteral(" · ") + serverChoice(l.code), l.id);
}

void AdjustmentForm::setProduct(const std::optional<ProductEntity>& chosen) {
  // Packs have no stock of their own: they are not adjusted.
  const std::optional<ProductEntity> product = chosen && !chosen->isPack ? chosen : std::nullopt;
  product_->setProduct(product);
  productId_ = product ? std::optional<QString>(product->id) : std::nullopt;
  productTouched_ = true;
  showError(productError_, productId_ ? QString() : QStringLiteral("Selecciona un producto"));
  // The unit from the local map comes first and the product's own stockUnit is the fallback. With
  // "g" in the map and "kg" on the product the field shows "g"; a unit that is not a weighed one
  // shows no suffix.
  const QString unit = product ? units_.value(product->id, product->stockUnit) : QString();
  quantityUnit_->setSuffix(isWeighedStockUnit(unit) ? unit : QString());
}

void AdjustmentForm::submit() {
  // saving_ stays set from sending until the answer, so a second click cannot send the adjustment
  // twice. Both callbacks must reset it and enable the button, or the form would stay locked.
  if (saving_) return;
  productTouched_ = true;
  showError(productError_, productId_ ? QString() : QStringLiteral("Selecciona un producto"));
  const bool typeChosen = type_->isVisible() && type_->currentIndex() >= 0;
  // While the types are loading or have failed, the box is hidden and typeState_ already explains
  // why. No second message is added then, but the submit still stops below.
  showError(typeError_, typeChosen || !type_->isVisible() ? QString() : QStringLiteral("Selecciona un tipo"));
  const auto quantity = adjustmentQuantity(quantity_->text());
  showError(quantityError_, quantity ? QString() : QStringLiteral("Ingresa una cantidad válida"));
  // Comes after all three checks, so one click marks every missing field instead of revealing them
  // one at a time.
  if (!productId_ || !typeChosen || !quantity) return;
  saving_ = true;
  save_->setEnabled(false);
  // The fields are filled by position and most are strings, so their order must follow
  // AdjustmentRequest. The quantity is at least 1; whether stock goes in or out depends on the
  // type code. A hidden location box gives an empty id, the same as letting the system choose.
  const AdjustmentRequest request{storeId_,
                                  *productId_,
                                  type_->currentData().toString(),
                                  *quantity,
                                  notes_->toPlainText().trimmed(),
                                  location_->isVisible() ? location_->currentData().toString() : QString()};
  onUi(
      list_->createAdjustment(request), this,
      [this](const StockMovementEntity&) {
        saving_ = false;
        save_->setEnabled(true);
        Q_EMIT saved();
      },
      [this](const Failure& failure) {
        // The fields are left as typed, so the user can correct them or send again.
        saving_ = false;
        save_->setEnabled(true);
        SnackBar::show(this, failure.message(), SnackBarKind::error);
      });
}

}  // namespace morvia
