/*
 * Builds the form for a factura typed by hand and turns it into a FacturaDraft. Choosing a
 * customer fills the receptor fields, which stay editable, and the draft takes their texts as they
 * then stand. Detail lines and references are row widgets kept in two lists, and each change to a
 * list goes through renumber(), which also rebuilds the Tab order. The city list arrives later
 * than the form, so the chosen city is held as a code and matched whenever either side changes.
 * confirm() checks everything, then emits the draft; the dialog set up at the end closes with it.
 */
#include "features/dte/presentation/widgets/manual_invoice_modal.h"
#include "core/widgets/server_text.h"

#include <QtGui/QKeyEvent>

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/widgets/focus_rules.h"
#include "core/theme/app_theme.h"
#include "core/utils/rut.h"
#include "core/widgets/app_calendar.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_row.h"
#include "core/widgets/overlays.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/small_views.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/once_per_intent.h"
#include "features/customers/data/city_list.h"
#include "features/dte/domain/entities/sii_document_type.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"
#include "features/dte/presentation/widgets/waiting_facturas_panel.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

constexpr int kManualInvoiceMaxWidth = 720;
constexpr double kManualInvoiceHeightShare = 0.9;

// The order must match the enum below, because the constructor creates the fields from this list
// and the rest of the code picks them by index. The texts also serve as the keys that field()
// looks for.
const char* const kManualInvoiceFieldLabels[] = {"RUT *", "Razón social *", "Giro *", "Comuna", "Dirección"};
enum ManualInvoiceFieldIndex { kRutField, kRazonField, kGiroField, kComunaField, kDireccionField };

// Required, and a RUT whose check character fits its body: the tax authority refuses a
// factura to any other, after a folio has been spent on it.
std::optional<QString> receptorRutError(const QString& text) {
  // The missing or malformed message comes first; the check character is tested only when
  // manualRutError has nothing to report, so the field shows one message at a time.
  if (auto missing = manualRutError(text)) return missing;
  return rutCheckError(text);
}

QPushButton* manualInvoiceButton(const QString& text, const char* variant, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", variant);
  // A Qt push button answers Enter only when it is default or auto-default. With this off, Enter
  // on a focused button passes up to the modal's keyPressEvent, which means "Continuar" for the
  // whole form.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QPushButton* manualInvoiceRemoveIcon(const QString& tooltip, QWidget* parent) {
  static const QString kTrash = QStringLiteral(
      R"(<path d="M4.5 6.5h15M9.5 6.5V4h5v2.5M6.5 6.5l1 13.5h9l1-13.5M10.5 10.5v6M13.5 10.5v6"/>)");
  auto* b = new QPushButton(parent);
  b->setObjectName(QStringLiteral("ManualInvoiceRemove"));
  b->setFlat(true);
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  b->setToolTip(tooltip);
  // The button has no text, so the tooltip is also the name a screen reader gets.
  b->setAccessibleName(tooltip);
  // The icon is drawn once, at the pixel ratio the parent has at that moment, or 1.0 without a
  // parent.
  b->setIcon(QIcon(lineIconPixmap(kTrash, siiErrorColor(parent), 20, parent ? parent->devicePixelRatioF() : 1.0)));
  b->setFixedSize(32, 32);
  return b;
}

// A panel around a row: the theme's card look, tighter inside.
QVBoxLayout* manualInvoicePanel(QFrame* frame) {
  frame->setProperty("card", true);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  return column;
}

QHBoxLayout* manualInvoiceHeading(QLabel* title, QPushButton* trailing) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(title, 1);
  row->addWidget(trailing);
  return row;
}

}  // namespace

// ---- line row ----

ManualInvoiceLineRow::ManualInvoiceLineRow(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ManualInvoiceLine"));
  auto* column = manualInvoicePanel(this);
  heading_ = makeSiiLabel(QString(), AppTextStyles::productName(), this);
  remove_ = manualInvoiceRemoveIcon(QStringLiteral("Eliminar línea"), this);
  markDestructive(remove_);
  column->addLayout(manualInvoiceHeading(heading_, remove_));
  name_ = new FormTextField(QStringLiteral("Nombre *"), {}, 1, this);
  column->addWidget(name_);

  auto* figures = new QHBoxLayout;
  figures->setSpacing(12);
  quantity_ = new FormTextField(QStringLiteral("Cantidad *"), {}, 1, this);
  quantity_->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Most lines are for one unit, so this required field starts filled.
  quantity_->setText(QStringLiteral("1"));
  figures->addWidget(quantity_, 2, Qt::AlignTop);
  ClpPriceField::Options price;
  price.label = QStringLiteral("Precio unit. *");
  // This check runs inside price_->validate(), which is why validate() below calls that instead of
  // passing an error to the field as it does for the name and quantity.
  price.validator = [](const QString& text) { return manualUnitPriceError(text); };
  price_ = new ClpPriceField(price, this);
  price_->lineEdit()->setAccessibleName(QStringLiteral("Precio unit. *"));
  figures->addWidget(price_, 3, Qt::AlignTop);
  discount_ = new FormTextField(QStringLiteral("% Dcto."), {}, 1, this);
  discount_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  figures->addWidget(discount_, 2, Qt::AlignTop);
  column->addLayout(figures);
  exempt_ = new QCheckBox(QStringLiteral("Exento de IVA"), this);
  column->addWidget(exempt_);
  // The row only asks to be removed. The modal owns the list and decides, since it must keep at
  // least one line and number the others again.
  connect(remove_, &QPushButton::clicked, this, &ManualInvoiceLineRow::removeRequested);
}

// `position` counts from 1 and is only a heading. `removable` is false for a sole line, which
// hides its trash icon.
void ManualInvoiceLineRow::setPosition(int position, bool removable) {
  heading_->setText(QStringLiteral("Línea ") + QString::number(position));
  remove_->setVisible(removable);
}

ManualLineText ManualInvoiceLineRow::text() const {
  return ManualLineText{name_->text(), quantity_->text(), price_->lineEdit()->text(), discount_->text(),
                        exempt_->isChecked()};
}

bool ManualInvoiceLineRow::validate() {
  bool valid = name_->showError(manualLineNameError(name_->text()));
  // `&=` on purpose: `&&` would stop at the first failure, and with both name and quantity empty
  // only the name would show its message.
  valid &= quantity_->showError(manualQuantityError(quantity_->text()));
  valid &= price_->validate();
  return valid;
}

// ---- reference row ----

ManualInvoiceReferenceRow::ManualInvoiceReferenceRow(QDate today, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ManualInvoiceReference"));
  auto* column = manualInvoicePanel(this);
  heading_ = makeSiiLabel(QString(), AppTextStyles::productName(), this);
  remove_ = manualInvoiceRemoveIcon(QStringLiteral("Eliminar referencia"), this);
  markDestructive(remove_);
  column->addLayout(manualInvoiceHeading(heading_, remove_));

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  auto* typeColumn = new QVBoxLayout;
  typeColumn->setSpacing(4);
  typeColumn->addWidget(makeFieldLabel(QStringLiteral("Tipo doc."), this));
  type_ = new QComboBox(this);
  type_->setAccessibleName(QStringLiteral("Tipo doc."));
  // Long names are cut with an ellipsis rather than widening the form.
  type_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  type_->setMinimumContentsLength(16);
  type_->view()->setTextElideMode(Qt::ElideRight);
  for (const SiiDocumentType& t : siiDocumentTypes()) {
    const QString code = QString::fromLatin1(t.code);
    // The visible text is for reading only; the bare code travels as the item's data, and text()
    // takes it from there.
    type_->addItem(QStringLiteral("(") + code + QStringLiteral(") ") + QString::fromUtf8(t.name), code);
  }
  // A combo box selects its first item as soon as one is added. Clearing that keeps a type nobody
  // chose out of the reference.
  type_->setCurrentIndex(-1);
  typeColumn->addWidget(type_);
  typeColumn->addStretch(1);
  top->addLayout(typeColumn, 3);
  folio_ = new FormTextField(QStringLiteral("Folio"), {}, 1, this);
  folio_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  top->addWidget(folio_, 1, Qt::AlignTop);
  auto* dateColumn = new QVBoxLayout;
  dateColumn->setSpacing(4);
  dateColumn->addWidget(makeFieldLabel(QStringLiteral("Fecha"), this));
  date_ = new DateField(today, QDate(2000, 1, 1), today, this);
  date_->edit()->setAccessibleName(QStringLiteral("Fecha"));
  date_->setPickerTitle(QStringLiteral("Fecha"));
  // Takes the height of the folio field's frame, so the two line up in the row.
  date_->edit()->setMinimumHeight(folio_->frame()->sizeHint().height());
  dateColumn->addWidget(date_);
  dateColumn->addStretch(1);
  top->addLayout(dateColumn, 1);
  column->addLayout(top);
  reason_ = new FormTextField(QStringLiteral("Razón"), {}, 1, this);
  column->addWidget(reason_);
  connect(remove_, &QPushButton::clicked, this, &ManualInvoiceReferenceRow::removeRequested);
}

QDateEdit* ManualInvoiceReferenceRow::dateEdit() const { return date_->edit(); }

void ManualInvoiceReferenceRow::setPosition(int position) {
  heading_->setText(QStringLiteral("Referencia ") + QString::number(position));
}

ManualReferenceText ManualInvoiceReferenceRow::text() const {
  ManualReferenceText t;
  // With nothing chosen, typeCode keeps its default and the reader can tell that from a real code.
  if (type_->currentIndex() >= 0) t.typeCode = type_->currentData().toString();
  t.folio = folio_->text();
  t.reason = reason_->text();
  t.date = date_->date();
  return t;
}

// ---- the modal ----

ManualInvoiceModal::ManualInvoiceModal(Scope& scope, QString orgId, QWidget* parent)
    : QWidget(parent), orgId_(std::move(orgId)), today_(scope.read(clockProvider)->now().date()) {
  setObjectName(QStringLiteral("ManualInvoiceModal"));
  // 720 - 200 = 520 pixels: the form may shrink this far in a narrow window, while 720 itself is
  // passed to the dialog as its maximum width.
  setMinimumWidth(kManualInvoiceMaxWidth - 200);
  const AppTheme theme = AppTheme::of(parent);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  close_ = addSiiModalHeader(outer, QStringLiteral("Factura Manual"), QStringLiteral("ManualInvoiceClose"), this);
  connect(close_, &QPushButton::clicked, this, &ManualInvoiceModal::closeRequested);

  auto* scroll = makeSiiModalScroll(QStringLiteral("ManualInvoiceScroll"), this);
  scroll_ = scroll;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 8, 24, 16);
  column->setSpacing(8);

  // Receptor. The customer field is made before the text fields, so Tab reaches it first
  // as it stands first.
  column->addWidget(new SectionLabel(QStringLiteral("Receptor")));
  customer_ = new CustomerPickerField(scope, orgId_, body);
  customer_->setObjectName(QStringLiteral("ManualInvoiceCustomer"));
  column->addWidget(customer_);
  customerError_ = makeSiiErrorLine(body);
  customerError_->setObjectName(QStringLiteral("ManualInvoiceCustomerError"));
  column->addWidget(customerError_);
  // Created in label order, which is what makes `fields_[kRutField]` and the other indexes valid.
  for (const char* label : kManualInvoiceFieldLabels) fields_ << new FormTextField(QString::fromUtf8(label), {}, 1, body);
  auto* ids = new QHBoxLayout;
  ids->setSpacing(12);
  ids->addWidget(fields_[kRutField], 2, Qt::AlignTop);
  ids->addWidget(fields_[kRazonField], 3, Qt::AlignTop);
  column->addLayout(ids);
  column->addWidget(fields_[kGiroField]);

  // Dirección.
  column->addSpacing(4);
  column->addWidget(new SectionLabel(QStringLiteral("Dirección")));
  auto* place = new QHBoxLayout;
  place->setSpacing(12);
  // Label, drop-down and progress bar share one block so that showCities() can hide them together,
  // leaving the row to Comuna.
  cityBlock_ = new QWidget(body);
  auto* cityColumn = new QVBoxLayout(cityBlock_);
  cityColumn->setContentsMargins(0, 0, 0, 0);
  cityColumn->setSpacing(4);
  auto* cityLabel = makeFieldLabel(QStringLiteral("Ciudad"), cityBlock_);
  cityColumn->addWidget(cityLabel);
  city_ = new QComboBox(cityBlock_);
  city_->setObjectName(QStringLiteral("ManualInvoiceCity"));
  city_->setAccessibleName(QStringLiteral("Ciudad"));
  fitServerChoices(city_, 12);
  cityColumn->addWidget(city_);
  cityProgress_ = new QProgressBar(cityBlock_);
  cityProgress_->setObjectName(QStringLiteral("ManualInvoiceCityProgress"));
  // A range of 0 to 0 is Qt's busy indicator, as there is no progress to measure while the list
  // loads.
  cityProgress_->setRange(0, 0);
  cityProgress_->setTextVisible(false);
  cityProgress_->setFixedHeight(4);
  cityColumn->addWidget(cityProgress_);
  cityColumn->addStretch(1);
  place->addWidget(cityBlock_, 1);
  place->addWidget(fields_[kComunaField], 1, Qt::AlignTop);
  column->addLayout(place);
  column->addWidget(fields_[kDireccionField]);

  // Tipo de factura and forma de pago.
  column->addSpacing(4);
  column->addWidget(new SectionLabel(QStringLiteral("Tipo de Factura")));
  // The item values go into the draft's tipoDte unchanged, so choosing "Factura Exenta" sends 34.
  // The form opens on 33.
  tipo_ = new PillSegmentedControl({PillItem{33, QStringLiteral("Factura Afecta"), std::nullopt},
                                    PillItem{34, QStringLiteral("Factura Exenta"), std::nullopt}},
                                   33, body);
  tipo_->setObjectName(QStringLiteral("ManualInvoiceType"));
  column->addWidget(tipo_, 0, Qt::AlignLeft);
  // The choice is fed back to the control as its selection, which confirm() later reads through
  // selected().
  connect(tipo_, &PillSegmentedControl::changed, tipo_, &PillSegmentedControl::setSelected);
  column->addSpacing(4);
  column->addWidget(new SectionLabel(QStringLiteral("Forma de pago")));
  // These values become the draft's fmaPago in the same way: "Crédito" gives 2, and the form opens
  // on 1.
  payment_ = new PillSegmentedControl({PillItem{1, QStringLiteral("Contado"), std::nullopt},
                                       PillItem{2, QStringLiteral("Crédito"), std::nullopt},
                                       PillItem{3, QStringLiteral("Sin costo"), std::nullopt}},
                                      1, body);
  payment_->setObjectName(QStringLiteral("ManualInvoicePayment"));
  column->addWidget(payment_, 0, Qt::AlignLeft);
  connect(payment_, &PillSegmentedControl::changed, payment_, &PillSegmentedControl::setSelected);

  // Detalle.
  column->addSpacing(4);
  auto* detailHead = new QHBoxLayout;
  detailHead->addWidget(new SectionLabel(QStringLiteral("Detalle")), 1, Qt::AlignVCenter);
  // Kept as a member because renumber() starts its Tab chain at this button.
  addLineButton_ = manualInvoiceButton(QStringLiteral("Agregar línea"), "text", body);
  auto* addLineButton = addLineButton_;
  addLineButton->setObjectName(QStringLiteral("ManualInvoiceAddLine"));
  addLineButton->setIcon(appIcon(AppIcon::add, theme.colors.primary, 18));
  detailHead->addWidget(addLineButton);
  column->addLayout(detailHead);
  linesLayout_ = new QVBoxLayout;
  linesLayout_->setSpacing(8);
  column->addLayout(linesLayout_);
  connect(addLineButton, &QPushButton::clicked, this, &ManualInvoiceModal::addLine);

  // Referencias.
  column->addSpacing(4);
  auto* referencesHead = new QHBoxLayout;
  referencesHead->addWidget(new SectionLabel(QStringLiteral("Referencias (opcional)")), 1, Qt::AlignVCenter);
  addReferenceButton_ = manualInvoiceButton(QStringLiteral("Agregar"), "text", body);
  auto* addReferenceButton = addReferenceButton_;
  addReferenceButton->setObjectName(QStringLiteral("ManualInvoiceAddReference"));
  addReferenceButton->setIcon(appIcon(AppIcon::add, theme.colors.primary, 18));
  referencesHead->addWidget(addReferenceButton);
  column->addLayout(referencesHead);
  referencesLayout_ = new QVBoxLayout;
  referencesLayout_->setSpacing(8);
  column->addLayout(referencesLayout_);
  connect(addReferenceButton, &QPushButton::clicked, this, &ManualInvoiceModal::addReference);
  column->addStretch(1);
  holdInSiiModalScroll(scroll, body);
  outer->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(24, 12, 24, 20);
  footer->addStretch(1);
  cancel_ = manualInvoiceButton(QStringLiteral("Cancelar"), "text", this);
  cancel_->setObjectName(QStringLiteral("ManualInvoiceCancel"));
  continue_ = manualInvoiceButton(QStringLiteral("Continuar"), "filled", this);
  continue_->setObjectName(QStringLiteral("ManualInvoiceContinue"));
  // The preview that follows opens with "Enviar" where this was: a double click sends nothing.
  markOncePerIntent(continue_);
  footer->addWidget(cancel_);
  footer->addWidget(continue_);
  outer->addLayout(footer);
  // "Cancelar" and the header's close button emit the same signal, so both leave without a draft.
  connect(cancel_, &QPushButton::clicked, this, &ManualInvoiceModal::closeRequested);
  connect(continue_, &QPushButton::clicked, this, &ManualInvoiceModal::confirm);
  // Above the form, where the cashier looks first; made last, so Tab runs through the
  // form before it.
  waiting_ = new WaitingFacturasPanel(scope, WaitingFacturasPlace::form, body);
  column->insertWidget(0, waiting_);

  connect(customer_, &CustomerPickerField::customerChosen, this, [this](const CustomerEntity& customer) {
    // Fills the form first, then moves the keyboard to the first line whose name is blank. If each
    // line already has a name, the focus is not moved here.
    onCustomerSelected(customer);
    // The customer fills the receptor: the cashier types the detail next. The form is
    // not the active window yet (the search closes over it), so the keyboard's arrival
    // is not seen by the kit: the field is scrolled into view here, the kit's way.
    for (ManualInvoiceLineRow* row : lines_) {
      if (!row->nameField()->text().trimmed().isEmpty()) continue;
      row->nameField()->lineEdit()->setFocus(Qt::OtherFocusReason);
      scrollIntoView(row->nameField());
      break;
    }
  });
  connect(customer_, &PickerField::clearRequested, this, &ManualInvoiceModal::onCustomerCleared);
  // `activated` fires for the user's choice only. `currentIndexChanged` would also fire while
  // showCities() clears and refills the list, and would overwrite the code being restored.
  connect(city_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) cityCode_ = city_->itemData(index).toString();
  });

  // The first line, which keeps the rule that a factura has at least one. It must come after the
  // footer and both row layouts are made, because renumber() links the Tab order through all of
  // them.
  addLine();
  showCities();
  showCustomerError();

  // The receiver's city comes from the same process-wide list as customer addresses.
  QFuture<QList<CityEntity>> cities;
  // A provider that throws at once is turned into a failed future, so both kinds of failure end in
  // the one handler below and the form still opens.
  try {
    cities = scope.read(citiesProvider)->cities();
  } catch (...) {
    cities = failedFuture<QList<CityEntity>>(std::current_exception());
  }
  onUi(
      cities, this,
      [this](const QList<CityEntity>& loaded) {
        // The customer may have been chosen before this arrives; showCities() then selects the
        // city whose code was kept.
        cities_ = loaded;
        citiesState_ = CitiesState::loaded;
        showCities();
      },
      [this](const Failure&) {
        // Without the list the city is simply left out: its block disappears, and confirm() looks
        // for a city name only in the loaded state.
        citiesState_ = CitiesState::failed;
        showCities();
      });
  customer_->setFocus();
}

// The width comes from the layout, but the height is replaced and not merely capped: in a window
// 1000 pixels high the form asks for 900, even when it is short. Without a parent the layout's own
// height stands.
QSize ManualInvoiceModal::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  // Tall forms scroll inside 90 % of the window rather than running off it.
  if (const QWidget* top = parentWidget() ? parentWidget()->window() : nullptr)
    hint.setHeight(static_cast<int>(top->height() * kManualInvoiceHeightShare));
  return hint;
}

// Matches the accessible name exactly, so a required field needs its asterisk, as in "Giro *".
// Returns null when nothing matches.
FormTextField* ManualInvoiceModal::field(const QString& label) const {
  for (FormTextField* f : fields_)
    if (f->lineEdit()->accessibleName() == label) return f;
  return nullptr;
}

// Rebuilds the drop-down from the list, the kept code and the loading state, so it can be called
// in any order as these change. An unknown code makes findData return -1: nothing is shown as
// selected, though the code itself is kept.
void ManualInvoiceModal::showCities() {
  city_->clear();
  for (const CityEntity& c : cities_) city_->addItem(serverChoice(c.name), c.code);
  city_->setCurrentIndex(cityCode_ ? city_->findData(*cityCode_) : -1);
  city_->setVisible(citiesState_ == CitiesState::loaded);
  cityProgress_->setVisible(citiesState_ == CitiesState::loading);
  cityBlock_->setVisible(citiesState_ != CitiesState::failed);
}

void ManualInvoiceModal::showCustomerError() {
  // The message waits until there has been an attempt, so a newly opened form doesn't start with
  // an error.
  setSiiErrorLine(customerError_, attempted_ && !selected_ ? std::optional<QString>(QStringLiteral("Selecciona un cliente"))
                                                           : std::nullopt);
}

void ManualInvoiceModal::onCustomerSelected(const CustomerEntity& customer) {
  selected_ = customer;
  // Choosing a customer counts as an attempt, so clearing it again shows "Selecciona un cliente"
  // at once.
  attempted_ = true;
  customer_->setCustomer(customer);
  fields_[kRutField]->setText(customer.rut);
  fields_[kRazonField]->setText(customer.name);
  // An absent value becomes an empty text and overwrites the field, so nothing from the previous
  // customer is left behind.
  fields_[kGiroField]->setText(customer.giro.value_or(QString()));
  fields_[kDireccionField]->setText(customer.streetAddress.value_or(QString()));
  fields_[kComunaField]->setText(customer.commune.value_or(QString()));
  // Set before showCities(), which selects the entry by this code. If the list is still loading,
  // the code waits for it.
  cityCode_ = customer.cityCode;
  showCities();
  showCustomerError();
  // The fields the customer filled are checked again: a refused Continuar left their
  // "obligatorio" messages, which no longer hold.
  fields_[kRutField]->showError(receptorRutError(fields_[kRutField]->text()));
  fields_[kRazonField]->showError(manualRazonSocialError(fields_[kRazonField]->text()));
  fields_[kGiroField]->showError(manualGiroError(fields_[kGiroField]->text()));
}

void ManualInvoiceModal::onCustomerCleared() {
  selected_.reset();
  customer_->setCustomer(std::nullopt);
  // Clears all five texts, including any typed by hand. The city code goes separately because it
  // isn't one of these fields.
  for (FormTextField* f : fields_) f->setText(QString());
  cityCode_.reset();
  showCities();
  showCustomerError();
}

void ManualInvoiceModal::addLine() {
  auto* row = new ManualInvoiceLineRow(linesLayout_->parentWidget());
  lines_.append(row);
  linesLayout_->addWidget(row);
  connect(row, &ManualInvoiceLineRow::removeRequested, this, [this, row] { removeLine(row); });
  renumber();
  // The first line is added by the constructor, where the keyboard belongs on the customer; only
  // lines added later take the focus.
  if (lines_.size() > 1) row->nameField()->lineEdit()->setFocus();
}

void ManualInvoiceModal::removeLine(ManualInvoiceLineRow* row) {
  // The last line stays: a factura has at least one.
  if (lines_.size() <= 1 || !lines_.removeOne(row)) return;
  linesLayout_->removeWidget(row);
  row->hide();
  // The request comes from a signal of this very row, so deleting it here would destroy the sender
  // during its own call. It is hidden because it lives on until the event loop runs.
  row->deleteLater();
  renumber();
}

void ManualInvoiceModal::addReference() {
  // The date was read from the clock once, when the modal was built, so rows added after midnight
  // still agree with the earlier ones.
  auto* row = new ManualInvoiceReferenceRow(today_, referencesLayout_->parentWidget());
  references_.append(row);
  referencesLayout_->addWidget(row);
  connect(row, &ManualInvoiceReferenceRow::removeRequested, this, [this, row] { removeReference(row); });
  renumber();
  row->typeBox()->setFocus();
}

void ManualInvoiceModal::removeReference(ManualInvoiceReferenceRow* row) {
  // References are optional, so unlike the lines the last one may go too.
  if (!references_.removeOne(row)) return;
  referencesLayout_->removeWidget(row);
  row->hide();
  row->deleteLater();
  renumber();
}

// Finds messages by their "error" role, so a field's message is reached without knowing the field.
// findChildren follows the object tree and not the screen, so positions are compared: of messages
// at 420 and 96, the one at 96 wins.
void ManualInvoiceModal::scrollToFirstError() {
  QWidget* body = scroll_->widget();
  QLabel* first = nullptr;
  int firstY = 0;
  for (QLabel* label : body->findChildren<QLabel*>()) {
    if (label->property("role").toString() != QLatin1String("error") || label->text().isEmpty() ||
        !label->isVisibleTo(body))
      continue;
    const int y = label->mapTo(body, QPoint(0, 0)).y();
    if (!first || y < firstY) {
      first = label;
      firstY = y;
    }
  }
  // Room above the message for the field it belongs to.
  if (first) scroll_->ensureWidgetVisible(first, 0, 96);
}

namespace {

// The parts of a row that Tab stops at, in the order they were made.
QList<QWidget*> manualInvoiceTabStops(QWidget* row) {
  // A widget with a focus proxy passes the focus on to another widget, so only the proxy's target
  // counts as a stop.
  QList<QWidget*> stops;
  // A drop-down's list is a window of its own: Tab never goes there.
  for (QWidget* w : row->findChildren<QWidget*>())
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->window() == row->window()) stops << w;
  return stops;
}

}  // namespace

// Call after each change to either list. With two lines both can be removed; when one goes, the
// other becomes "Línea 1" and loses its trash icon.
void ManualInvoiceModal::renumber() {
  for (int i = 0; i < lines_.size(); ++i) lines_[i]->setPosition(i + 1, lines_.size() > 1);
  for (int i = 0; i < references_.size(); ++i) references_[i]->setPosition(i + 1);
  // Rows are made after the footer: Tab visits them where they stand, and the footer last.
  QWidget* previous = addLineButton_;
  // setTabOrder links just one pair, so each call must start from the widget the last one ended
  // on. With one line and no references the chain is "Agregar línea", that line's fields,
  // "Agregar", "Cancelar", "Continuar".
  auto follow = [&previous](QWidget* next) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  };
  for (ManualInvoiceLineRow* row : lines_)
    for (QWidget* stop : manualInvoiceTabStops(row)) follow(stop);
  follow(addReferenceButton_);
  for (ManualInvoiceReferenceRow* row : references_)
    for (QWidget* stop : manualInvoiceTabStops(row)) follow(stop);
  follow(cancel_);
  follow(continue_);
}

void ManualInvoiceModal::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each time the form is shown, the keyboard goes back to the customer field.
  customer_->setFocus(Qt::TabFocusReason);
}

void ManualInvoiceModal::keyPressEvent(QKeyEvent* event) {
  // Enter continues (checking the form); it never cancels what was typed.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    confirm();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ManualInvoiceModal::confirm() {
  attempted_ = true;
  showCustomerError();
  // Each check runs before the decision below, for the same reason as in a line's validate(): one
  // press of "Continuar" marks all the fields that need attention.
  bool valid = fields_[kRutField]->showError(receptorRutError(fields_[kRutField]->text()));
  valid &= fields_[kRazonField]->showError(manualRazonSocialError(fields_[kRazonField]->text()));
  valid &= fields_[kGiroField]->showError(manualGiroError(fields_[kGiroField]->text()));
  for (ManualInvoiceLineRow* row : lines_) valid &= row->validate();
  // Receptor fields typed by hand are not enough: a customer must be selected as well, because the
  // draft carries one.
  if (!valid || !selected_) {
    scrollToFirstError();
    return;
  }

  FacturaDraft draft;
  // The form holds a code but the draft wants the name. If the list isn't loaded or lacks the
  // code, ciudad stays unset and the draft goes on without it.
  if (cityCode_ && citiesState_ == CitiesState::loaded) {
    const auto found = std::find_if(cities_.cbegin(), cities_.cend(),
                                    [this](const CityEntity& c) { return c.code == *cityCode_; });
    if (found != cities_.cend()) draft.ciudad = found->name;
  }
  draft.comuna = fields_[kComunaField]->text().trimmed();
  // The customer goes in as chosen, while rut, razonSocial, giro and the address come from the
  // fields, so an edit made here affects this draft and not the customer.
  draft.customer = *selected_;
  for (ManualInvoiceLineRow* row : lines_) {
    draft.detalle.append(row->toDetalle());
    // One entry for each detalle line keeps the two lists the same length, so an index means the
    // same line in both.
    draft.detalleProductIds.append(QString());
  }
  draft.direccion = fields_[kDireccionField]->text().trimmed();
  draft.fmaPago = payment_->selected().toInt();
  draft.giro = fields_[kGiroField]->text().trimmed();
  draft.razonSocial = fields_[kRazonField]->text().trimmed();
  for (ManualInvoiceReferenceRow* row : references_) draft.referencias.append(row->toReferencia());
  // Normalized only here, after the check has accepted it; the field keeps the text as typed.
  draft.rut = normalizeRut(fields_[kRutField]->text().trimmed());
  draft.tipoDte = tipo_->selected().toInt();
  // Emitting doesn't close the form; whoever receives the draft does that.
  Q_EMIT confirmed(draft);
}

// The dialog ends in one of two ways: closeRequested dismisses it without a draft, and confirmed
// finishes it with the draft in a QVariant. The type stored there must be the one presentForResult
// asks for, or the result could not be read back.
Future<std::optional<FacturaDraft>> showManualInvoiceModal(QWidget* context, Scope& scope, const QString& orgId) {
  auto* modal = new ManualInvoiceModal(scope, orgId, context);
  auto* dialog = new AppDialog(context, modal, kManualInvoiceMaxWidth);
  dialog->setObjectName(QStringLiteral("ManualInvoiceDialog"));
  QObject::connect(modal, &ManualInvoiceModal::closeRequested, dialog, [dialog] { dialog->dismiss(); });
  QObject::connect(modal, &ManualInvoiceModal::confirmed, dialog,
                   [dialog](const FacturaDraft& draft) { dialog->finishWith(QVariant::fromValue(draft)); });
  return presentForResult<FacturaDraft>(dialog);
}

}  // namespace morvia
