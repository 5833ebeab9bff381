/*
 * Builds the product form, fills it from an existing product or leaves it blank, and turns it back
 * into a product to save. Edits go through the setters, which update the page's own fields and
 * then call refreshVisibility to bring the widgets in line with them. On submit, collect checks
 * the inputs and builds the entity, and the form notifier saves it; its state changes come back
 * through render, which locks the inputs, closes the page or shows the failure. Category label,
 * pack components and tax rate can arrive or change after the page is built, so their handlers
 * must cope with edits made meanwhile.
 */
#include "features/catalog/presentation/pages/product_form_page.h"
#include "core/utils/number_text.h"

#include "core/permissions/module_permissions_provider.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/session/session_provider.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/utils/peso_input.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/form_row.h"
#include "core/widgets/number_field.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/overlays.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/price_notes.h"
#include "core/widgets/search_sheets.h"
#include "core/widgets/snack_bar.h"
#include "domain/lookup_sources.h"
#include "features/catalog/data/catalog_grpc_datasources.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/product_form_notifier.h"
#include "features/catalog/presentation/providers/product_lookups.h"
#include "features/catalog/presentation/widgets/brand_sheets.h"
#include "features/catalog/presentation/widgets/catalog_form_parts.h"
#include "features/catalog/presentation/widgets/category_picker.h"
#include "features/catalog/presentation/widgets/product_image_area.h"
#include "features/catalog/presentation/providers/image_upload_notifier.h"
#include "features/price_lists/presentation/widgets/item_prices_tab.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"

#include <QtCore/QPointer>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace morvia {

namespace {

// One way of selling a product. The price is per priceUnit, while units lists what the minimum
// quantity may be typed in; its first entry is the default. An empty list means the product is
// sold by the piece and has no unit to choose.
struct SaleTypeInfo {
  QString code, segment, priceLabel, priceUnit, stockUnit;
  QList<std::pair<QString, QString>> units;  // code, label
};

// The order matters twice: the segments appear in it, and the first entry is what saleTypeInfo
// returns for an unknown code. The list is static, so references into it stay valid after the
// call.
const QList<SaleTypeInfo>& saleTypes() {
  static const QList<SaleTypeInfo> types{
      {QStringLiteral("unit"), QStringLiteral("Unidad"), QStringLiteral("Precio (pesos) *"), QStringLiteral("unit"),
       QStringLiteral("unit"), {}},
      {QStringLiteral("weight"), QStringLiteral("Peso"), QStringLiteral("Precio por kg *"), QStringLiteral("kg"),
       QStringLiteral("g"), {{QStringLiteral("g"), QStringLiteral("Gramos")}, {QStringLiteral("kg"), QStringLiteral("Kilos")}}},
      {QStringLiteral("volume"), QStringLiteral("Volumen a granel"), QStringLiteral("Precio por litro *"),
       QStringLiteral("l"), QStringLiteral("ml"),
       {{QStringLiteral("ml"), QStringLiteral("Mililitros")}, {QStringLiteral("l"), QStringLiteral("Litros")}}},
  };
  return types;
}

// An unknown or empty code yields the "unit" entry rather than an error. Callers store the
// returned entry's code, not the one they passed in, so saleType_ holds a code from the table.
const SaleTypeInfo& saleTypeInfo(const QString& code) {
  for (const auto& t : saleTypes())
    if (t.code == code) return t;
  return saleTypes().first();
}

QLabel* muted(const QString& text, const char* name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  applyTextStyle(l, AppTextStyles::productSub());
  l->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(parent).colors.onSurfaceVariant.name()));
  l->setWordWrap(true);
  return l;
}

}  // namespace

// The order of the body matters: the widgets are built first, then the stored values go in, then
// the change signals are connected, and the loads start last because their answers write to those
// widgets.
ProductFormPage::ProductFormPage(Scope& scope, std::optional<ProductEntity> product, bool ownFrame, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      notifier_(scope.read(productFormNotifierProvider)),
      product_(std::move(product)),
      ownFrame_(ownFrame) {
  setObjectName(QStringLiteral("ProductFormPage"));
  // Without a session orgId_ keeps its default. It is used for the product picker and for new
  // products; an edited product keeps its own organisation.
  if (const auto s = scope.read(sessionProvider)->session()) orgId_ = s->orgId;
  std::optional<FormDeletion> deletion;
  // Deletion is offered only for an existing product in a framed page. The callback reads product_
  // when it runs, so product_ must stay set for the life of the page.
  if (product_ && ownFrame_)
    deletion = FormDeletion{QStringLiteral("producto"), product_->name,
                            QStringLiteral("El producto quedará inactivo y no aparecerá en el catálogo."),
                            QStringLiteral("ConfirmDeleteProduct"), [this] { notifier_->remove(product_->id); }};
  // Without its own frame (a tab of the product detail) there is no title bar.
  const QString title = !ownFrame_ ? QString()
                        : product_ ? QStringLiteral("Editar producto")
                                   : QStringLiteral("Nuevo producto");
  // delete_ is handed over to be filled in by the frame, and render tests it for null because a
  // form without a deletion has no such button.
  const FormColumn form = makeFormFrame(this, title, deletion, &delete_);
  QWidget* content = form.content;
  content_ = content;
  QVBoxLayout* column = form.column;

  auto name = makeFormTextField(QStringLiteral("Nombre *"), {}, "ProductName", content);
  name_ = name->lineEdit();
  nameRow_ = name;
  column->addWidget(name);

  std::optional<QString> imagePath;
  // An empty stored path counts as no image, so the image area sees one form of "none".
  if (product_ && product_->imagePath && !product_->imagePath->isEmpty()) imagePath = product_->imagePath;
  image_ = new ProductImageArea(
      std::make_shared<ImageUploadNotifier>(scope.read(mediaStorageServiceProvider), QStringLiteral("product_images"),
                                            imagePath),
      scope.read(productImageSourceProvider), *scope.read(imageFilePickerProvider), content);
  column->addWidget(image_);

  auto* ids = new QHBoxLayout;
  auto sku = makeFormTextField(QStringLiteral("SKU *"), {}, "ProductSku", content);
  sku_ = sku->lineEdit();
  skuRow_ = sku;
  ids->addWidget(sku, 1);
  auto barcode = makeFormTextField(QStringLiteral("Código de barras"), {}, "ProductBarcode", content);
  barcode_ = barcode->lineEdit();
  barcode_->setInputMethodHints(Qt::ImhDigitsOnly);
  ids->addWidget(barcode, 1);
  column->addLayout(ids);

  brand_ = new PickerField(QStringLiteral("Marca"), AppIcon::verified, QStringLiteral("Sin marca"), content);
  brand_->setObjectName(QStringLiteral("BrandField"));
  connect(brand_, &PickerField::activated, this, &ProductFormPage::openBrandPicker);
  connect(brand_, &PickerField::clearRequested, this, [this] { setBrand(std::nullopt, QString()); });
  column->addWidget(brand_);
  category_ = new PickerField(QStringLiteral("Categoría"), AppIcon::tune, QStringLiteral("Sin categoría"), content);
  category_->setObjectName(QStringLiteral("CategoryField"));
  connect(category_, &PickerField::activated, this, &ProductFormPage::openCategoryPicker);
  connect(category_, &PickerField::clearRequested, this, [this] { setCategory(std::nullopt, QString()); });
  column->addWidget(category_);

  column->addWidget(makeFieldLabel(QStringLiteral("Tipo de producto"), content));
  productType_ = new PillSegmentedControl({{false, QStringLiteral("Producto simple"), {}}, {true, QStringLiteral("Pack"), {}}},
                                          false, content);
  productType_->setObjectName(QStringLiteral("ProductType"));
  connect(productType_, &PillSegmentedControl::changed, this, [this](const QVariant& v) { setPack(v.toBool()); });
  column->addWidget(productType_, 0, Qt::AlignLeft);

  pack_ = new PackComponentsSection(
      [this](const QSet<QString>& exclude, std::function<void(std::optional<ProductEntity>)> done) {
        // A sheet that goes away without an answer chose nothing.
        onUi(
            openProductPicker(this, scope_, orgId_, exclude, true), this,
            [done](const std::optional<ProductEntity>& p) { done(p); },
            [done](const Failure&) { done(std::nullopt); });
      },
      [this](const QList<PackRow>& rows) { setPackRows(rows); }, content);
  if (product_) pack_->setPackId(product_->id);
  column->addWidget(pack_);

  simpleBox_ = new QWidget(content);
  auto* simple = new QVBoxLayout(simpleBox_);
  simple->setContentsMargins(0, 0, 0, 0);
  simple->addWidget(makeFieldLabel(QStringLiteral("Tipo de venta"), simpleBox_));
  QList<PillItem> typeItems;
  for (const auto& t : saleTypes()) typeItems.append({t.code, t.segment, {}});
  saleTypeControl_ = new PillSegmentedControl(typeItems, QStringLiteral("unit"), simpleBox_);
  saleTypeControl_->setObjectName(QStringLiteral("SaleType"));
  connect(saleTypeControl_, &PillSegmentedControl::changed, this, [this](const QVariant& v) { setSaleType(v.toString()); });
  simple->addWidget(saleTypeControl_, 0, Qt::AlignLeft);
  weighedBox_ = new QWidget(simpleBox_);
  auto* weighed = new QVBoxLayout(weighedBox_);
  weighed->setContentsMargins(0, 8, 0, 0);
  auto* unitRow = new QHBoxLayout;
  auto* unitColumn = new QVBoxLayout;
  unitColumn->addWidget(makeFieldLabel(QStringLiteral("Unidad de venta"), weighedBox_));
  saleUnit_ = new QComboBox(weighedBox_);
  saleUnit_->setObjectName(QStringLiteral("SaleUnit"));
  // activated fires for the user's choice and not for changes made in code. refreshVisibility
  // clears and refills this box, so a signal such as currentIndexChanged would lead back into
  // setSaleUnit.
  connect(saleUnit_, &QComboBox::activated, this, [this](int i) { setSaleUnit(saleUnit_->itemData(i).toString()); });
  unitColumn->addWidget(saleUnit_);
  unitColumn->addWidget(muted(QStringLiteral("En qué se pesa en caja"), "SaleUnitHelp", weighedBox_));
  unitRow->addLayout(unitColumn, 1);
  auto minQty = makeFormTextField(QStringLiteral("Venta mínima"), {}, "MinSaleQty", weighedBox_);
  minQty_ = minQty->lineEdit();
  minQtyRow_ = minQty;
  minQtyNumber_ = new NumberField(minQty_, NumberField::Kind::Quantity);
  unitRow->addWidget(minQty, 1);
  weighed->addLayout(unitRow);
  auto plu = makeFormTextField(QStringLiteral("Código de balanza (PLU)"),
                               QStringLiteral("El que tiene el producto en la balanza. Opcional"), "ScalePlu", weighedBox_);
  plu_ = plu->lineEdit();
  // Accepts zero to five digits, so the field can be emptied again. It limits typing only:
  // setText, used for the stored code, bypasses a validator.
  plu_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), plu_));
  weighed->addWidget(plu);
  simple->addWidget(weighedBox_);
  column->addWidget(simpleBox_);

  auto* switches = new QVBoxLayout;
  exempt_ = makeFormSwitch(QStringLiteral("Producto exento de IVA"), QStringLiteral("No se calcula IVA sobre este producto"),
                           "TaxExempt", switches, content);
  // Looked up by object name, so it is null if the label is not found under that name;
  // refreshVisibility checks for that before changing the text.
  exemptSubtitle_ = content->findChild<QLabel*>(QStringLiteral("TaxExemptSubtitle"));
  pinned_ = makeFormSwitch(QStringLiteral("Fijar en la pantalla de venta"),
                           QStringLiteral("Aparece primero en los productos de venta rápida del POS"), "Pinned", switches,
                           content);
  column->addLayout(switches);

  priceLabel_ = makeFieldLabel(QStringLiteral("Precio (pesos) *"), content);
  column->addWidget(priceLabel_);
  price_ = new ClpPriceField(ClpPriceField::Options{}, content);
  price_->setObjectName(QStringLiteral("PriceField"));
  column->addWidget(price_);
  priceError_ = makeFieldError(content);
  priceError_->setObjectName(QStringLiteral("PriceError"));
  column->addWidget(priceError_);
  netNote_ = new NetPriceNote(price_->lineEdit(), taxRate_, false, content);
  column->addWidget(netNote_);
  if (product_) column->addWidget(new ListPricesNote(scope, PriceItemRef::product(product_->id), content));
  packNote_ = new PackCompositionNote(price_->lineEdit(), 0, content);
  column->addWidget(packNote_);
  column->addWidget(makeFieldLabel(QStringLiteral("Costo (opcional)"), content));
  cost_ = new ClpPriceField(ClpPriceField::Options{}, content);
  cost_->setObjectName(QStringLiteral("CostField"));
  column->addWidget(cost_);
  marginNote_ = new MarginNote(cost_->lineEdit(), price_->lineEdit(), content);
  column->addWidget(marginNote_);
  missingCosts_ = muted(QString(), "MissingCosts", content);
  column->addWidget(missingCosts_);
  // active_ exists only when editing. On a new product it stays null and collect saves the product
  // as active.
  if (product_) {
    auto* activeBox = new QVBoxLayout;
    active_ = makeFormSwitch(QStringLiteral("Producto activo"),
                             QStringLiteral("Los productos inactivos no aparecen en el catálogo"), "Active", activeBox,
                             content);
    column->addLayout(activeBox);
  }
  submit_ = new QPushButton(product_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear producto"), content);
  submit_->setObjectName(QStringLiteral("SubmitProduct"));
  submit_->setProperty("variant", QStringLiteral("filled"));
  submit_->setAutoDefault(false);
  connect(submit_, &QPushButton::clicked, this, &ProductFormPage::submit);
  column->addWidget(submit_);
  column->addStretch(1);

  // Initial values.
  exempt_->setChecked(false);
  if (product_) {
    const ProductEntity& p = *product_;
    name_->setText(p.name);
    sku_->setText(p.sku);
    barcode_->setText(p.barcode.value_or(QString()));
    // The seed ties the shown pesos to the stored cents, so a price left untouched is saved
    // exactly as stored and not as the whole pesos on screen.
    priceSeed_ = SeededPesos(p.unitPriceCents);
    price_->lineEdit()->setText(priceSeed_.text());
    // A stored cost counts as entered by hand, so the pack rows that load later do not replace it
    // with their sum. A cost of zero means none was declared: the field stays empty and a pack may
    // still fill it.
    if (p.costCents >= 1) {
      costSeed_ = SeededPesos(p.costCents);
      fillingCost_ = true;
      cost_->lineEdit()->setText(costSeed_.text());
      fillingCost_ = false;
      costByHand_ = true;
    }
    exempt_->setChecked(p.isTaxExempt);
    pinned_->setChecked(p.isPinned);
    active_->setChecked(p.active);
    isPack_ = p.isPack;
    saleType_ = saleTypeInfo(p.saleType).code;
    saleUnitCode_ = QStringLiteral("unit");
    if (saleType_ != QLatin1String("unit")) {
      const auto& units = saleTypeInfo(saleType_).units;
      // Start from the type's first unit and move to the stored one only if the type offers it. A
      // weighed product stored with the unit "l" would open in grams.
      saleUnitCode_ = units.first().first;
      for (const auto& u : units)
        if (u.first == p.saleUnit) saleUnitCode_ = u.first;
    }
    plu_->setText(p.scalePlu.value_or(QString()));
    // The minimum is stored in price units and shown in the sale unit, so saleType_ and
    // saleUnitCode_ must be set before this line. For a product priced per kilo and sold in grams,
    // a stored 0.1 shows as 100.
    if (p.minSaleQty) minQtyNumber_->setValue(*p.minSaleQty * saleFactor());
    brandId_ = p.brandId;
    brandName_ = p.brand.value_or(QString());
    categoryId_ = p.categoryId;
    // The copy of its category kept with the product shows at once.
    if (p.category && p.categoryId && p.category->id == *p.categoryId) categoryLabel_ = p.category->path;
  }
  productType_->setSelected(isPack_);
  saleTypeControl_->setSelected(saleType_);
  // The page's own fields are passed back in to push them to the widgets. The setters also drop a
  // name or label that has no id, so a product with a brand name but no brand id shows no brand.
  setBrand(brandId_, brandName_);
  setCategory(categoryId_, categoryLabel_);

  // Connected after the initial values are in. From here a change of the text counts as the user's
  // own cost unless fillingCost_ is raised, and that stops syncCost for the rest of the page's
  // life.
  connect(cost_->lineEdit(), &QLineEdit::textChanged, this, [this] {
    if (!fillingCost_) costByHand_ = true;
  });
  connect(notifier_.get(), &NotifierBase::changed, this, &ProductFormPage::render);
  refreshVisibility();

  const auto settings = scope.read(orgSellingSettingsProvider);
  setTaxRate(settings->state().taxRatePct);
  // The lambda holds the shared pointer, which keeps the settings notifier alive as long as the
  // connection; the connection ends with the page.
  connect(settings.get(), &NotifierBase::changed, this, [this, settings] { setTaxRate(settings->state().taxRatePct); });
  loadCategoryLabel();
  loadPackRows();
}

// The notifier is read from the scope and not owned by the page alone, so it is invalidated here
// to keep this form's outcome from reaching the next one.
ProductFormPage::~ProductFormPage() { scope_.invalidate(productFormNotifierProvider); }

QLineEdit* ProductFormPage::priceField() const { return price_->lineEdit(); }
QLineEdit* ProductFormPage::costField() const { return cost_->lineEdit(); }

// How many sale units make one price unit: 1000 for grams on a price per kilo, 1 for kilos.
// Multiply to go from stored to typed, divide to go back. It depends on both saleType_ and
// saleUnitCode_, so a value must be converted with the factor in force when it was typed.
double ProductFormPage::saleFactor() const {
  if (saleType_ == QLatin1String("unit")) return 1;
  return weighEntryUnit(saleTypeInfo(saleType_).priceUnit, saleUnitCode_).factor;
}

void ProductFormPage::setTaxRate(double rate) {
  taxRate_ = rate;
  netNote_->setTaxRate(rate);
}

void ProductFormPage::setBrand(const std::optional<QString>& id, const QString& name) {
  brandId_ = id;
  brandName_ = id ? name : QString();
  brand_->setValueText(brandName_);
}

// The id and its label change together; without an id the label is dropped too. The label is for
// display, and collect saves only the id.
void ProductFormPage::setCategory(const std::optional<QString>& id, const QString& label) {
  categoryId_ = id;
  categoryLabel_ = id ? label : QString();
  // The clear button shows while an id is set, even before its path is known.
  category_->setValueText(id ? (label.isEmpty() ? QStringLiteral(" ") : label) : QString());
}

void ProductFormPage::openCategoryPicker() {
  // The picker can answer after the page is gone, so the callback holds a guarded pointer and not
  // this.
  QPointer<ProductFormPage> self(this);
  showCategoryPicker(scope_, this, [self](std::optional<CategoryPickerResult> r) {
    if (!self) return;
    // No choice (dismissed or "Sin categoría") leaves the product without a category.
    if (r)
      self->setCategory(r->id, r->path);
    else
      self->setCategory(std::nullopt, QString());
  });
}

void ProductFormPage::openBrandPicker() {
  QPointer<ProductFormPage> self(this);
  showBrandPicker(scope_, this, [self](std::optional<BrandPickerResult> r) {
    // Unlike the category picker, closing this one without an answer keeps the current brand. An
    // answer that carries no brand clears it.
    if (!self || !r) return;
    if (r->brand)
      self->setBrand(r->brand->id, r->brand->name);
    else
      self->setBrand(std::nullopt, QString());
  });
}

// Refreshes the category's path from the full list. If the list does not contain the id, the label
// stays as it was.
void ProductFormPage::loadCategoryLabel() {
  if (!categoryId_) return;
  // The categories are the catalogue's: a role without it (one that opens a product from
  // a report) keeps the copy the product carries and asks the server nothing.
  if (!scope_.read(modulePermissionsProvider)->state().allows(QStringLiteral("catalog"))) return;
  const QString id = *categoryId_;
  QPointer<ProductFormPage> self(this);
  auto source = scope_.read(categoryGrpcDatasourceProvider);
  onUi(
      attempt([&] { return source->listCategories(); }), this,
      [this, id](const QList<CategoryEntity>& all) {
        // The user may have picked or cleared the category while the list was loading; an answer
        // for the earlier id is then ignored.
        if (categoryId_ != id) return;
        for (const auto& c : all)
          if (c.id == id) setCategory(id, c.path);
      },
      [this, id](const Failure&) {
        if (categoryId_ == id) setCategory(id, id);
      });
}

// Reads the pack's components one by one and hands all the rows to setPackRows together, once the
// last answer is in. Until then rows_ is not touched, and collect refuses a pack while rows_ is
// empty, so an early submit cannot save the pack without its components.
void ProductFormPage::loadPackRows() {
  if (!product_ || !product_->isPack || product_->packItems.isEmpty()) return;
  const QList<PackComponentEntity> items = product_->packItems;
  auto repository = scope_.read(productRepositoryProvider);
  auto rows = std::make_shared<QList<PackRow>>();
  // Shared by the callbacks, which outlive this function. It starts at the number of components
  // and each answer, good or bad, takes one off.
  auto pending = std::make_shared<int>(static_cast<int>(items.size()));
  QPointer<ProductFormPage> self(this);
  // Every component keeps its row: one that cannot be read is kept with its id and
  // quantity, so saving the pack never drops it.
  for (int i = 0; i < items.size(); ++i) rows->append(PackRow::unavailable(items[i].productId, items[i].quantity));
  for (int i = 0; i < items.size(); ++i) {
    // Runs once per component on success and on failure alike; a path that skipped it would leave
    // the rows unset. With three components of which one fails, the count goes 3, 2, 1, 0 and
    // setPackRows runs once, with two rows available and one not. Rows are filled by index, so the
    // stored order holds whatever order the answers come in.
    auto finish = [self, rows, pending] {
      if (--*pending == 0 && self) self->setPackRows(*rows);
    };
    onUi(
        attempt([&] { return repository->getProduct(items[i].productId); }), this,
        [rows, i, finish](const ProductEntity& p) {
          (*rows)[i].product = p;
          (*rows)[i].available = true;
          finish();
        },
        [finish](const Failure&) { finish(); });
  }
}

// The typed minimum is cleared because its number belonged to the old unit. The unit then falls to
// the new type's first one: grams for weight, millilitres for volume, "unit" for pieces.
void ProductFormPage::setSaleType(const QString& saleType) {
  saleType_ = saleTypeInfo(saleType).code;
  minQty_->clear();
  const auto& units = saleTypeInfo(saleType_).units;
  saleUnitCode_ = units.isEmpty() ? QStringLiteral("unit") : units.first().first;
  saleTypeControl_->setSelected(saleType_);
  refreshVisibility();
}

void ProductFormPage::setSaleUnit(const QString& saleUnit) {
  const auto typed = minQtyNumber_->value();
  // Convert with the old factor before the unit changes, then write back with the new one. A typed
  // 500 in grams becomes 500 / 1000 = 0.5 and, on switching to kilos, shows as 0.5 * 1 = 0.5. An
  // empty or unreadable minimum is left alone.
  const double inPriceUnits = typed ? *typed / saleFactor() : 0;
  saleUnitCode_ = saleUnit;
  if (typed) minQtyNumber_->setValue(inPriceUnits * saleFactor());
  refreshVisibility();
}

// A pack is sold by the unit, so switching to it discards the sale type, unit and minimum.
// Switching back to a simple product discards the components, and syncCost then clears a cost that
// came from their sum.
void ProductFormPage::setPack(bool pack) {
  isPack_ = pack;
  if (pack) {
    saleType_ = QStringLiteral("unit");
    saleUnitCode_ = QStringLiteral("unit");
    minQty_->clear();
    saleTypeControl_->setSelected(saleType_);
  } else {
    rows_.clear();
    showPackErrors_ = false;
  }
  productType_->setSelected(pack);
  refreshVisibility();
  syncCost();
}

void ProductFormPage::setPackRows(const QList<PackRow>& rows) {
  rows_ = rows;
  // A pack takes its exemption from its components, which is why the switch is locked for packs.
  // Set it before refreshVisibility, which passes the switch's value on to the net price note.
  exempt_->setChecked(packIsTaxExempt(rows_));
  refreshVisibility();
  syncCost();
}

// Fills the cost of a pack from its components until the user types a cost. For a simple product,
// or a sum below one whole peso, the field is emptied.
void ProductFormPage::syncCost() {
  if (costByHand_) return;
  // The components' stored costs added up in cents: the field shows their whole pesos, and
  // a cost left as filled saves that sum as it is stored, not the pesos shown.
  int64_t sumCents = 0;
  // A component without a declared cost adds nothing, so the sum can be too low; refreshVisibility
  // shows the note that says so.
  for (const auto& r : rows_) sumCents += r.costCents().value_or(0);
  const bool filled = isPack_ && centsToPesos(sumCents) > 0;
  costSeed_ = filled ? SeededPesos(sumCents) : SeededPesos();
  // setText emits textChanged before it returns. Without the flag this fill would look like
  // typing, set costByHand_ and stop later changes to the rows from updating the cost.
  fillingCost_ = true;
  cost_->lineEdit()->setText(filled ? costSeed_.text() : QString());
  fillingCost_ = false;
}

// Brings the widgets in line with isPack_, saleType_, saleUnitCode_, rows_ and showPackErrors_. It
// changes none of these, so it can be called again at any time, but a setter must finish its own
// changes first.
void ProductFormPage::refreshVisibility() {
  pack_->setVisible(isPack_);
  pack_->setRows(rows_);
  pack_->setShowErrors(showPackErrors_);
  simpleBox_->setVisible(!isPack_);
  const auto& info = saleTypeInfo(saleType_);
  weighedBox_->setVisible(saleType_ != QLatin1String("unit"));
  saleUnit_->clear();
  for (const auto& u : info.units) saleUnit_->addItem(u.second, u.first);
  // findData gives -1 for a code that is not in the list, and max turns that into the first entry.
  saleUnit_->setCurrentIndex(std::max(0, saleUnit_->findData(saleUnitCode_)));
  minQty_->setPlaceholderText(saleUnitCode_ == QLatin1String("g") || saleUnitCode_ == QLatin1String("ml")
                                  ? QStringLiteral("ej: 100")
                                  : QStringLiteral("ej: 0,1"));
  // The unit the minimum is typed in ("g", "kg"), after the number.
  minQtyNumber_->setSuffix(saleUnitCode_ == QLatin1String("unit") ? QString() : saleUnitCode_);
  priceLabel_->setText(info.priceLabel);
  exempt_->setEnabled(!isPack_);
  if (exemptSubtitle_)
    exemptSubtitle_->setText(isPack_ ? QStringLiteral("Lo determinan los productos del pack")
                                     : QStringLiteral("No se calcula IVA sobre este producto"));
  netNote_->setExempt(exempt_->isChecked());
  int64_t subtotal = 0;
  int withoutCost = 0;
  for (const auto& r : rows_) {
    subtotal += r.subtotalPesos();
    // A missing cost is counted here, not a cost of zero; the two differ in costPesos, which is
    // empty only for the first.
    if (!r.costPesos()) ++withoutCost;
  }
  packNote_->setComponentsSum(subtotal);
  packNote_->setVisible(isPack_);
  if (isPack_ && withoutCost > 0) {
    missingCosts_->setText(countNumber(withoutCost) + QStringLiteral(" de ") + countNumber(rows_.size()) +
                           (withoutCost == 1 ? QStringLiteral(" producto no tiene") : QStringLiteral(" productos no tienen")) +
                           QStringLiteral(" costo declarado: el costo del pack queda incompleto"));
    missingCosts_->show();
  } else {
    missingCosts_->hide();
  }
}

// Reads the form into an entity, or returns nothing if an input is refused. The field checks all
// run before the first return, so the user sees every field error at once; ok only gathers the
// result.
std::optional<ProductEntity> ProductFormPage::collect() {
  bool ok = true;
  const QString name = name_->text().trimmed();
  const QString sku = sku_->text().trimmed();
  nameRow_->setError(name.isEmpty() ? QStringLiteral("El nombre es obligatorio") : QString());
  skuRow_->setError(sku.isEmpty() ? QStringLiteral("El SKU es obligatorio") : QString());
  ok = ok && !name.isEmpty() && !sku.isEmpty();
  // Amounts go through the one peso reader: what it cannot read (a sign, a letter, more
  // than fifteen digits) is refused here, its message under the field, instead of
  // wrapping on the way to cents.
  const QString priceText = price_->lineEdit()->text().trimmed();
  // An empty price is kept apart from an unreadable one: the first gets the "obligatorio" message
  // below, the second is left to the field's own validate. Both block the save.
  const std::optional<int64_t> priceCents = priceText.isEmpty() ? std::nullopt : priceSeed_.cents(priceText);
  price_->validate();
  setFieldError(priceError_, priceText.isEmpty() ? QStringLiteral("El precio de venta es obligatorio") : QString());
  ok = ok && priceCents.has_value();
  const QString costText = cost_->lineEdit()->text().trimmed();
  // An empty cost means none declared and becomes 0, while text that cannot be read still blocks
  // the save.
  std::optional<int64_t> costCents = costSeed_.cents(costText);
  if (!costCents && costText.isEmpty()) costCents = 0;  // no cost declared
  cost_->validate();
  ok = ok && costCents.has_value();
  // The minimum and the scale code belong to weighed and bulk products only. For a pack or a piece
  // product whatever is left in those hidden fields is neither checked nor saved.
  const bool weighed = !isPack_ && saleType_ != QLatin1String("unit");
  std::optional<double> minQty;
  QString minError;
  if (weighed && !minQty_->text().trimmed().isEmpty()) {
    minQty = minQtyNumber_->value();
    if (!minQty || *minQty <= 0) minError = QStringLiteral("Valor inválido");
  }
  minQtyRow_->setError(minError);
  ok = ok && minError.isEmpty();
  if (!ok) return std::nullopt;
  // Reached only once the fields above pass, so an empty pack is reported after them. From then on
  // the errors stay on until the user switches back to a simple product.
  if (isPack_) {
    showPackErrors_ = true;
    pack_->setShowErrors(true);
    if (rows_.isEmpty()) return std::nullopt;
  }

  // Start from the stored product so that whatever the form does not edit, the id included, is
  // carried over.
  ProductEntity p = product_.value_or(ProductEntity{});
  p.orgId = product_ ? product_->orgId : orgId_;
  p.name = name;
  p.sku = sku;
  const QString barcode = barcode_->text().trimmed();
  p.barcode = barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode);
  const bool exempt = exempt_->isChecked();
  p.unitPriceCents = *priceCents;
  // A price kept as stored keeps its stored net too while the exemption stays; a typed
  // price is whole pesos and its net is split in whole pesos.
  if (!(product_ && *priceCents == product_->unitPriceCents && exempt == product_->isTaxExempt)) {
    // Runs when the price or the exemption changed, or for a new product; a new tax rate alone
    // does not touch the stored net. A gross of 1190 at 19 percent splits into a net of 1000.
    const TaxSplit split = splitGrossPrice(centsToPesos(*priceCents), taxRate_, exempt);
    p.netPriceCents = *pesosToCents(split.net);  // net <= gross: fits as the gross did
  }
  p.costCents = *costCents;
  p.isTaxExempt = exempt;
  p.saleType = isPack_ ? QStringLiteral("unit") : saleType_;
  const auto& info = saleTypeInfo(p.saleType);
  p.priceUnit = info.priceUnit;
  p.stockUnit = info.stockUnit;
  p.saleUnit = p.saleType == QLatin1String("unit") ? QStringLiteral("unit") : saleUnitCode_;
  // Back to price units, the reverse of the constructor's conversion: 250 typed in grams is saved
  // as 250 / 1000 = 0.25 kilos.
  p.minSaleQty = weighed && minQty ? std::optional<double>(*minQty / saleFactor()) : std::nullopt;
  const QString pluText = plu_->text().trimmed();
  p.scalePlu = weighed && !pluText.isEmpty() ? std::optional<QString>(pluText) : std::nullopt;
  p.isPack = isPack_;
  // Rebuilt from the rows, so a removed component goes away. Rows that could not be read are
  // written back too, with the id and quantity they were created with.
  p.packItems.clear();
  if (isPack_)
    for (const auto& r : rows_) p.packItems.append(PackComponentEntity{r.product.id, r.quantity});
  p.brandId = brandId_;
  p.brand = brandId_ ? std::optional<QString>(brandName_) : std::nullopt;
  p.categoryId = categoryId_;
  p.imagePath = image_->path();
  p.isPinned = pinned_->isChecked();
  p.active = active_ ? active_->isChecked() : true;
  return p;
}

// The id tells the notifier to update; without one it creates. Nothing is returned here: the
// outcome arrives through render.
void ProductFormPage::submit() {
  const auto p = collect();
  if (!p) return;
  notifier_->save(*p, product_ ? std::optional<QString>(product_->id) : std::nullopt);
}

void ProductFormPage::setReadOnly() {
  // Disabling the container is enough for the inputs: Qt keeps children of a disabled parent
  // disabled, even when render later enables them one by one.
  content_->setEnabled(false);
  image_->setReadOnly(true);
  pack_->setReadOnly(true);
  submit_->hide();
}

void ProductFormPage::render() {
  const auto state = notifier_->state();
  const bool busy = state.kind == CatalogFormState::Kind::loading;
  // Finds the inputs by type among all descendants, so an input of one of these types added later
  // is locked during a save without more code here.
  for (auto* w : findChildren<QWidget*>()) {
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<PickerField*>(w) || qobject_cast<PillSegmentedControl*>(w))
      w->setEnabled(!busy);
  }
  // The loop has just enabled every check box, including the exemption, which must stay locked for
  // a pack.
  if (!busy) exempt_->setEnabled(!isPack_);
  submit_->setEnabled(!busy);
  image_->setEnabled(!busy);
  pack_->setEditable(!busy);
  if (delete_) delete_->setEnabled(!busy);
  submit_->setText(busy ? QStringLiteral("…")
                        : (product_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear producto")));
  // Without its own frame the page only locks and unlocks its inputs; it neither asks to close nor
  // reports a failure.
  if (!ownFrame_) return;
  if (state.kind == CatalogFormState::Kind::success || state.kind == CatalogFormState::Kind::deleted) {
    Q_EMIT closeRequested();
  } else if (state.kind == CatalogFormState::Kind::failure) {
    SnackBar::show(this, state.message, SnackBarKind::error);
    // Clears the failure once it has been shown, so that a later render does not show the same
    // message again.
    notifier_->reset();
  }
}

// Opens the form for a new product only, as no product is passed in.
void openProductFormDialog(Scope& scope, QWidget* context, std::function<void()> closed) {
  auto* form = new ProductFormPage(scope, std::nullopt, true);
  form->setMaximumHeight(760);
  auto* dialog = openFormDialog(context, form, 600, std::move(closed), QStringLiteral("ProductFormDialog"));
  // The keyboard starts in the name, where the typing starts (not on the scroll area the
  // dialog would give it to first).
  form->nameField()->setFocus(Qt::OtherFocusReason);
  // Both a save and a deletion end in closeRequested, and the dialog then finishes with true. The
  // dialog is the context object, so the connection goes away with it.
  QObject::connect(form, &ProductFormPage::closeRequested, dialog, [dialog] { dialog->finishWith(true); });
}

}  // namespace morvia
